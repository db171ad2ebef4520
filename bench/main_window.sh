#!/bin/bash
# The main window's figures in one go: start to window mapped, resident memory
# and idle CPU of the X11 build (1001 rules matching nothing, 200 other
# windows on the screen, medians of several runs), then the stripped size of
# the Windows exe and its imports.
#   bench/main_window.sh [RUNS] [IDLE_SECONDS]
# Needs build/linux and build/windows built (./test does both).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
idle=${2:-60}
echo "== X11 build: start-up, memory, idle CPU ($runs runs, ${idle} s idle)"
bash "$root/bench/mainwindow_x11/startup_memory.sh" "$root/build/linux/quillfen" \
  "$(find "$root/build/linux" -name x11_launch_timed -type f | head -n 1)" "$runs" "$idle" \
  "$(find "$root/build/linux" -name quillfen_x11_target -type f | head -n 1)" 200
echo "== Windows build: size and imports"
bash "$root/bench/mainwindow_win32/exe_size.sh" "$root/build/windows/quillfen.exe"
