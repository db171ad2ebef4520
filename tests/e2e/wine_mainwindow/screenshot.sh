#!/bin/bash
# Takes a picture of the Windows program's window, as it opens, under Wine on
# a private Xvfb (zh_CN, 96 dpi), frame included.
# usage: screenshot.sh QUILLFEN_EXE OUTPUT_PNG [WORK_DIR]
# e.g.   screenshot.sh build/windows/quillfen.exe docs/screenshots/windows.png
set -euo pipefail
quillfen_exe=$(realpath "$1") output=$(realpath -m "$2")
work=$(realpath -m "${3:-$(dirname "$quillfen_exe")/screenshot}")
source "$(dirname "$0")/../wine_sweep/wine_session.sh"

start_display
start_wine
mkdir -p "$run/app"
cp "$quillfen_exe" "$run/app/quillfen.exe"
wine "$run/app/quillfen.exe" >"$run/quillfen.out" 2>&1 &
shown() { xdotool search --onlyvisible --name '^Quillfen V1\.00$' >/dev/null 2>&1; }
wait_for 60 "the main window" shown
main=$(xdotool search --onlyvisible --name '^Quillfen V1\.00$' | head -n1)
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
# Active, so the title bar and Text1's caret look as a user sees them.
active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$main" ]]; }
wait_for 10 "the window to take the focus" active
# The frame window openbox put around the client window.
frame=$(xwininfo -id "$main" -children | awk '/Parent window id/ { print $4 }')
mkdir -p "$(dirname "$output")"
# Two grabs a poll apart must agree: the window has finished painting.
settled() {
  import -window "$frame" "$run/a.png"
  import -window "$frame" "$run/b.png"
  [[ $(compare -metric AE "$run/a.png" "$run/b.png" null: 2>&1 || true) == 0 ]]
}
wait_for 10 "the window to finish painting" settled
cp "$run/b.png" "$output"
echo "wrote $output"
