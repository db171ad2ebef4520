#!/bin/bash
# Screenshot of the X11 main window with its frame, under Xvfb and openbox:
#   screenshot.sh QUILLFEN [OUT.png]   (default docs/screenshots/linux.png)
set -uo pipefail
QUILLFEN=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=${2:-$HERE/../../../docs/screenshots/linux.png}
WORK=$(mktemp -d)
source "$HERE/x_session.sh"
trap 'stop_x_session; rm -rf "$WORK"' EXIT

start_x_session || exit 1
cp "$QUILLFEN" "$WORK/quillfen"
(cd "$WORK" && exec ./quillfen) >/dev/null 2>&1 &
X_PIDS=("$!" "${X_PIDS[@]}")

main_window() { xdotool search --onlyvisible --name '^Quillfen V1\.00$' 2>/dev/null | head -n1; }
framed() { xprop -id "$(main_window)" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
poll_until 10 framed || { echo "no framed Quillfen window" >&2; exit 1; }
MAIN=$(main_window)

read -r x y w h < <(xwininfo -id "$MAIN" |
  awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
IFS=', ' read -r left right top bottom < <(xprop -id "$MAIN" _NET_FRAME_EXTENTS | sed 's/.*= //')
geometry="$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))"

# The window has painted once two grabs in a row agree.
grab() { import -window root -crop "$geometry" +repage "$1" 2>/dev/null; }
settled() {
  grab "$WORK/b.png"
  if cmp -s "$WORK/a.png" "$WORK/b.png"; then return 0; fi
  mv "$WORK/b.png" "$WORK/a.png"
  return 1
}
grab "$WORK/a.png"
poll_until 10 settled || { echo "window never settled" >&2; exit 1; }
mkdir -p "$(dirname "$OUT")"
cp "$WORK/a.png" "$OUT"
echo "$OUT"
