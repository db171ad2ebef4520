#!/bin/bash
# composed_tick.sh [build folder]
# One sweep tick of 1001 rules that match nothing through the Linux desktop
# composite on a headless GNOME Shell 43 with the window bridge extension:
# 200 native windows of our xdg-shell client and 200 X windows through
# XWayland; X11 asked first, then the extension's window table (which also
# lists the 200 X windows, passed over by the native lookups). Beside it, in
# the same session, the same benchmark with WAYLAND_DISPLAY unset: X11 alone,
# as on an X11 desktop. Prints the medians of 15 repetitions and the ratio.
# Run by hand, as the e2e suite runs (root is fine). About 2 minutes.
set -euo pipefail
build=$(realpath "${1:-$(dirname "$0")/../../build/linux}")
EXTENSION=$(realpath "$(dirname "$0")/../../gnome-extension/window-bridge@quillfen.org")
# shellcheck source=../../tests/e2e/gnome_shell/gnome_session.sh
source "$(dirname "$0")/../../tests/e2e/gnome_shell/gnome_session.sh"

prepare_session "$EXTENSION"
start_shell
start_sweeper "$build/tests/helpers/gnome/quillfen_gnome_sweeper" --wait-ms 60000
wait_until "the GNOME sweeper to find the extension" 30 sweeper_ready

env "$MARK" "$build/tests/helpers/x11/quillfen_x11_target" --count 200 --class bench,BenchTarget \
  --title "Bench window" --ignore-close >"$WORK/x_windows.out" 2>&1 7>&- &
started $!
env "$MARK" "$build/tests/helpers/wayland/quillfen_wl_client" --count 200 --size 64x32 \
  --app-id org.example.Bench --title "Bench toplevel" --ignore-close >"$WORK/native.out" 2>&1 7>&- &
started $!
wait_until "200 X windows" 120 grep -q '^ready' "$WORK/x_windows.out"
wait_until "200 native windows" 120 grep -q '^ready' "$WORK/native.out"
listed_at_least() {
  LISTED=$(window_list | grep -c '^window' || true)
  ((LISTED >= $1))
}
wait_until "400 windows in GNOME's list" 120 listed_at_least 400
echo "GNOME Shell: 200 X windows through XWayland, 200 native windows, $LISTED listed"

mkdir -p "$WORK/bench"
# run_bench <label> [env options]: the tick and the lookups alone, 15 times.
run_bench() {
  local label=$1
  shift
  env "$@" QUILLFEN_BENCH_DIR="$WORK/bench" "$build/bench/x11/bench_x11_sweep" \
    --benchmark_filter='BM_SweepTick1001Rules|BM_FindWindow1001Times' --benchmark_repetitions=15 \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$WORK/$label.json" 2>"$WORK/$label.err" 7>&- ||
    fail "benchmark $label failed"
}
# The probe: a run that did not list the native windows fails.
run_bench composed QUILLFEN_BENCH_PROBE=org.example.Bench
run_bench x11_alone -u WAYLAND_DISPLAY

python3 "$(dirname "$0")/../common/composed_figures.py" \
  "composed (X11, then GNOME)" "$WORK/composed.json" "X11 alone" "$WORK/x11_alone.json"

stop_session
