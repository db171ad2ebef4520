#!/bin/bash
# The extra sweep on appearance under Wine (Xvfb with openbox, code page 936),
# against Timer2's 500 ms tick in the same run: from the call that creates and
# shows a matching window to its WM_CLOSE arriving, median, 95th percentile
# and mean, for the sweeper helper with the tick only and with the tick and
# the appearance path (the program).
# Usage: bench/appearance/run-wine-bench.sh [windows build folder, default build/windows] [samples, default 60]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build/windows}" && pwd)
samples=${2:-60}
probe_exe=$build/bench/appearance/appearance_probe_wine.exe
sweeper_exe=$build/tests/helpers/win32/quillfen_sweeper.exe
target_exe=$build/tests/helpers/win32/quillfen_target.exe
work=$build/bench/appearance
# shellcheck source-path=SCRIPTDIR source=../../tests/e2e/wine_sweep/wine_session.sh
source "$repo/tests/e2e/wine_sweep/wine_session.sh"
# shellcheck source-path=SCRIPTDIR source=latency_stats.sh
source "$(dirname "$0")/latency_stats.sh"

readonly title="Appearing Bench Window"
printf '[Quillfen]\r\n0=,%s\r\n' "$title" >"$run/config.ini"

start_display
start_wine
warm_up

# latency <name> [sweeper options]: probe samples against a fresh sweeper.
latency() {
  local name=$1
  shift
  wine "$sweeper_exe" "$@" "$(win_path "$run/config.ini")" >"$run/sweeper-$name.out" 2>&1 &
  local sweeper=$!
  wait_for 30 "the sweeper to start" file_has "$run/sweeper-$name.out" '^ready '
  wine "$probe_exe" "$samples" "$title" 2>/dev/null | tr -d '\r' >"$run/$name.ms"
  kill "$sweeper"
  wait "$sweeper" 2>/dev/null || true
}
latency tick
latency appearance --appearance
summarize "create to WM_CLOSE, tick only     " "$run/tick.ms"
summarize "create to WM_CLOSE, with appearance" "$run/appearance.ms"
ratio_of_medians "$run/tick.ms" "$run/appearance.ms"
