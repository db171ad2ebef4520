#!/bin/bash
# What the picker reads under Wine: the window under the cursor with its
# class and Chinese title through the A functions (code page 936), the recall
# keys held down, and the bare desktop, which reads as "#32769" and must never
# be sent a close request (under Wine that ends the desktop process and every
# window vanishes).
# usage: inspect_test.sh INSPECT_PROBE_EXE TARGET_EXE WORK_DIR
set -euo pipefail
probe_exe=$1 target_exe=$2 work=$3
# shellcheck source=wine_session.sh
source "$(dirname "$0")/wine_session.sh"

readonly title="请关闭我"

# inspect [ARGS]: runs the probe and leaves its answer in $run/seen.
inspect() { wine "$probe_exe" "$@" 2>/dev/null | tr -d '\r' >"$run/seen"; }
seen() { sed -n "s/^$1 //p" "$run/seen"; }
target_shown() { xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; }

start_display
start_wine
warm_up
start_target inspected --class QuillfenInspected --title "$title" --at 200,150,400,300
hwnd=$(grep -m1 '^ready ' "$run/inspected.log" | cut -d' ' -f2)
wait_for 20 "the target to be shown on X" target_shown

# Over the middle of the target's client area.
xdotool mousemove 400 320
points_at_target() {
  inspect
  [[ $(seen window) == "$hwnd QuillfenInspected" ]]
}
wait_for 10 "the probe to see the target under the cursor" points_at_target
[[ $(seen title) == "$title" ]] || fail "title read back as '$(seen title)'"
[[ $(seen keys) == "0000 0000 0000" ]] || fail "keys read as down: $(seen keys)"
echo "under the cursor: $(seen window), title $(seen title)"

# Held keys are seen while the X focus is on a window of this prefix.
xdotool search --onlyvisible --name "^$title\$" windowactivate --sync
xdotool keydown shift alt z
keys_down() {
  inspect
  [[ $(seen keys) =~ ^[89a-f][0-9a-f]{3}\ [89a-f][0-9a-f]{3}\ [89a-f][0-9a-f]{3}$ ]]
}
wait_for 10 "Shift, Alt and Z to read as down" keys_down
xdotool keyup z alt shift
echo "held keys read as $(seen keys)"

# Over the bare desktop: nothing of ours is at the bottom right corner.
xdotool mousemove 1270 790
points_at_desktop() {
  inspect
  [[ $(seen window) =~ ^[0-9]+\ \#32769$ ]]
}
wait_for 10 "the probe to see the bare desktop" points_at_desktop
[[ -z $(seen title) ]] || fail "the desktop reads with title '$(seen title)'"
desktop=$(seen window)
inspect --close
[[ $(seen window) == "$desktop" ]] || fail "the cursor left the desktop: $(seen window)"
[[ $(seen posted) == 0 ]] || fail "a close request was posted to the desktop window"
echo "over the bare desktop: $desktop, close refused"

# A desktop that had been asked to close would be a new one by now, with a
# new handle, once the next program opens a window.
start_target after --class QuillfenAfter --title "after" --at 700,150,200,120
wait_for 10 "the probe to see the bare desktop again" points_at_desktop
[[ $(seen window) == "$desktop" ]] || fail "the desktop was replaced: $(seen window)"
echo "PASS"
