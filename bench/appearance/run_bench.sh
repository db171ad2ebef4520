#!/usr/bin/env bash
# The extra sweep on appearance on X11 (Xvfb with openbox), against Timer2's
# 500 ms tick in the same run:
# - from a matching window being mapped to its close request arriving:
#   median, 95th percentile and mean, for a sweeper with the tick only and for
#   one with the tick and the appearance path (the program);
# - the CPU a sweeper uses while 100 windows a second come and go, with and
#   without the appearance path, for a short and a full (1001) rule list, and
#   how often a window that ignores close requests is asked meanwhile.
# Usage: bench/appearance/run_bench.sh <linux build folder> [samples, default 60] [churn seconds, default 20]
BUILD=$(cd "$1" && pwd)
SAMPLES=${2:-60}
CHURN_SECONDS=${3:-20}
HELPERS=$BUILD/tests/helpers/x11
PROBE=$BUILD/bench/appearance/appearance_probe_x11
# shellcheck source-path=SCRIPTDIR source=../../tests/e2e/x11_sweep/x11_session.sh
source "$(dirname "$0")/../../tests/e2e/x11_sweep/x11_session.sh"
# shellcheck source-path=SCRIPTDIR source=latency_stats.sh
source "$(dirname "$0")/latency_stats.sh"

readonly title="Appearing Bench Window"
write_rules "$WORK/latency.ini" ",$title"
short_rules=("NoSuchClass1," ",No such title" ",Stubborn Bench")
full_rules=()
for ((n = 0; n < 1000; n++)); do full_rules+=("NoSuchClass$n,No such title"); done
full_rules+=(",Stubborn Bench")
write_rules "$WORK/short.ini" "${short_rules[@]}"
write_rules "$WORK/full.ini" "${full_rules[@]}"

start_session managed
echo "display $DISPLAY with openbox"

# latency <name> [sweeper options]: probe samples against a fresh sweeper.
latency() {
  local name=$1
  shift
  start_sweeper "$WORK/latency.ini" "$@"
  "$PROBE" "$SAMPLES" "$title" >"$WORK/$name.ms" || fail "the probe failed"
  stop_sweeper
}
latency tick
latency appearance --appearance
summarize "map to close request, tick only     " "$WORK/tick.ms"
summarize "map to close request, with appearance" "$WORK/appearance.ms"
ratio_of_medians "$WORK/tick.ms" "$WORK/appearance.ms"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# churn <rules> <label> [sweeper options]
churn() {
  local rules=$1 label=$2
  shift 2
  : >"$WORK/stubborn.log"
  start_sweeper "$rules" "$@"
  local before started ended after
  before=$(cpu_ticks "$SWEEPER_PID")
  started=$(now_ms)
  "$HELPERS/quillfen_x11_churn" 100 "$CHURN_SECONDS" >"$WORK/churn.out" 2>&1 || fail "churn failed"
  ended=$(now_ms)
  after=$(cpu_ticks "$SWEEPER_PID")
  stop_sweeper
  awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v ms=$((ended - started)) \
    -v asked="$(wc -l <"$WORK/stubborn.log")" -v label="$label" 'BEGIN {
    printf "churn 100 windows/s, %s: %5.2f%% of a core; an ignoring window asked %.1f times/s\n",
      label, 100 * t / hz / (ms / 1000), asked / (ms / 1000) }'
}
start_target stubborn --title "Stubborn Bench" --ignore-close
churn "$WORK/short.ini" "3 rules,    tick only      "
churn "$WORK/short.ini" "3 rules,    with appearance" --appearance
churn "$WORK/full.ini" "1001 rules, tick only      "
churn "$WORK/full.ini" "1001 rules, with appearance" --appearance
