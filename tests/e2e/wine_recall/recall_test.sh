#!/bin/bash
# The Windows program's recall under Wine: a second start with the same
# rules file shows the hidden first copy and ends at once with 0; a copy with
# another rules file runs beside it; after kill -9 of the holder a new start
# runs, and is recalled in turn.
# usage: recall_test.sh QUILLFEN_EXE WORK_DIR
set -euo pipefail
quillfen_exe=$1 work=$2
# shellcheck source=../wine_sweep/wine_session.sh
source "$(dirname "$0")/../wine_sweep/wine_session.sh"

readonly title='^Quillfen V1\.00$'
shown_windows() { xdotool search --onlyvisible --name "$title" 2>/dev/null || true; }
count_is() { [[ $(shown_windows | grep -c .) -eq $1 ]]; }
# The Windows process of a copy (wine's launcher may stand between).
copy_pid() { pgrep -f "$run/$1/quillfen.exe" | head -n1; }
copy_gone() { [[ -z $(copy_pid "$1") ]]; }

is_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
activate() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  wait_for 5 "window $1 to take the focus" is_active "$1"
}

for copy in a b; do
  mkdir -p "$run/$copy"
  cp "$quillfen_exe" "$run/$copy/quillfen.exe"
done

start_display
start_wine

start_copy() {
  wine "$run/$1/quillfen.exe" >>"$run/$1.out" 2>&1 &
  wait_for 60 "copy $1's window" count_is "$2"
}

# second_start <copy>: must end at once with 0.
second_start() {
  local status=0
  timeout 60 wine "$run/$1/quillfen.exe" >>"$run/second.out" 2>&1 || status=$?
  [[ $status -eq 0 ]] || fail "the second start of $1 ended with status $status"
}

echo "--- a second start shows the hidden first copy and ends with 0"
start_copy a 1
main=$(shown_windows)
# Hide with Command4 (six Tabs from Text1); its first use shows the hint.
activate "$main"
eval "$(xwininfo -id "$main" | awk '/Absolute upper-left X/ { print "X=" $4 } /Absolute upper-left Y/ { print "Y=" $4 }')"
xdotool mousemove $((X + 168)) $((Y + 25)) click 1
xdotool key Tab Tab Tab Tab Tab Tab space
wait_for 10 "the hide hint" count_is 2
activate "$(shown_windows | grep -vx "$main" | head -n1)"
xdotool key Return
wait_for 10 "the window to hide" count_is 0
second_start a
wait_for 10 "the hidden copy to be shown" count_is 1

echo "--- a copy with another rules file runs beside it"
start_copy b 2

echo "--- after kill -9 of the holder a new start runs, and is recalled in turn"
kill -KILL "$(copy_pid a)"
wait_for 10 "the killed copy to go" copy_gone a
wait_for 10 "the killed copy's window to go" count_is 1
start_copy a 2
second_start a
count_is 2 || fail "a recall changed the windows shown"
echo "PASS"
