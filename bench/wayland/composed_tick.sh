#!/bin/bash
# composed_tick.sh [build folder]
# One sweep tick of 1001 rules that match nothing through the Linux desktop
# composite, on headless sway with 200 X windows (through XWayland) and 200
# native toplevels of our test client: X11 asked first, then the compositor's
# toplevel table (which also lists the 200 X windows' mirrors). Beside it, in
# the same session, the same benchmark with WAYLAND_DISPLAY unset: X11 alone,
# as on an X11 desktop. Prints the medians of 15 repetitions and the ratio.
# Run by hand (as root or a user; see the e2e session for what it starts).
set -euo pipefail
build=$(realpath "${1:-$(dirname "$0")/../../build/linux}")
# shellcheck source-path=SCRIPTDIR source=../../tests/e2e/wayland/wayland_session.sh
source "$(dirname "$0")/../../tests/e2e/wayland/wayland_session.sh" \
  "$build/tests/helpers/wayland" sway "$build/tests/helpers/x11/quillfen_x11_target" \
  "$build/tests/helpers/wayland/quillfen_reaper"

# Tabs: 400 windows side by side would be relaid out at each arrival.
SWAY_CONFIG_EXTRA='workspace_layout tabbed'
install_programs "$build/bench/x11/bench_x11_sweep"
start_compositor
# shellcheck disable=SC2119 # no rules: it only lists
start_sweeper

user_file "$WORK/x_windows.out"
spawn "$WORK/bin/quillfen_x11_target" --count 200 --class bench,BenchTarget --title "Bench window" \
  --ignore-close >"$WORK/x_windows.out" 2>&1
started $!
user_file "$WORK/native.out"
spawn "$WORK/bin/quillfen_wl_client" --count 200 --size 64x32 --app-id org.example.Bench \
  --title "Bench toplevel" --ignore-close >"$WORK/native.out" 2>&1
started $!
wait_until "200 X windows" 60 line_in x_windows.out '^ready'
wait_until "200 native toplevels" 60 line_in native.out '^ready'
listed_at_least() {
  ask list
  (($(grep -c '^toplevel' <<<"$ANSWER") >= $1))
}
wait_until "400 toplevels in the compositor's list" 60 listed_at_least 400
echo "sway: 200 X windows through XWayland, 200 native toplevels, $(grep -c '^toplevel' <<<"$ANSWER") listed"

mkdir -p "$WORK/bench"
[[ $(id -u) -ne 0 ]] || chown "$USER_ID:$USER_ID" "$WORK/bench"
# run_bench <label> [env options]: the tick and the lookups alone, 15 times.
run_bench() {
  local label=$1
  shift
  as_user env "$@" QUILLFEN_BENCH_DIR="$WORK/bench" "$WORK/bin/bench_x11_sweep" \
    --benchmark_filter='BM_SweepTick1001Rules|BM_FindWindow1001Times' --benchmark_repetitions=15 \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$WORK/$label.json" 2>"$WORK/$label.err" ||
    fail "benchmark $label failed"
}
run_bench composed
run_bench x11_alone -u WAYLAND_DISPLAY

python3 "$(dirname "$0")/../common/composed_figures.py" \
  "composed (X11, then Wayland)" "$WORK/composed.json" "X11 alone" "$WORK/x11_alone.json"

finish_suite "$SWEEPER_PID"
