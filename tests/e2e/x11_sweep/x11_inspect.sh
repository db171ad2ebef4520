#!/usr/bin/env bash
# What the picker and the recall hotkey read from a real X server under
# openbox: the client under the pointer (never its frame), its texts through a
# small buffer, the keys held through XTEST, and close requests that must
# reach nobody.
# Usage: x11_inspect.sh <helpers folder>
HELPERS=$1
# shellcheck source=x11_session.sh
source "$(dirname "$0")/x11_session.sh"

inspect() { "$HELPERS/quillfen_x11_inspect" "$@" >"$WORK/inspect.out"; }
field() { awk -v key="$1" '$1 == key {sub(/^[^ ]+ /, ""); print; exit}' "$WORK/inspect.out"; }
has_line() { grep -qxF "$1" "$WORK/inspect.out" || fail "no line '$1' ($2)"; }
expect() { [[ $(field "$1") == "$2" ]] || fail "$1: got '$(field "$1")', want '$2' ($3)"; }

frame_extents_set() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '='; }

start_session managed
start_target picked --class picked,PickedClass --title "关闭这个窗口" --ignore-close
id=${TARGET_ID[picked]}
wait_until "openbox to frame the target" 10 frame_extents_set "$id"
x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $NF}')
y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $NF}')

xdotool mousemove $((x + 50)) $((y + 50))
inspect
expect cursor "$((x + 50)) $((y + 50))" "pointer position"
expect window "$id" "over the client area"
expect class "11 PickedClass" "class name"
expect title "18 关闭这个窗口" "the Chinese title in UTF-8"

# Over the title bar: the frame is under the pointer, the client is reported.
xdotool mousemove $((x + 50)) $((y - 10))
inspect
expect window "$id" "over the frame's title bar"

# A buffer of 8 bytes holds two of the 3-byte characters, never half of one.
inspect --window "$id" --size 8
expect title "6 关闭" "title cut at a character boundary"
expect class "7 PickedC" "class cut to size-1 bytes"

# Keys held through XTEST, whichever window has the focus.
xdotool keydown shift keydown alt keydown z
inspect --window "$id"
xdotool keyup z keyup alt keyup shift
expect keys "8000 8000 8000" "shift, alt and z held"
inspect --window "$id"
expect keys "0 0 0" "all keys released"

# Over the bare root, for a stale handle, to the root and to handle 0:
# nothing is found, read or sent; FindWindowA with two wildcards finds nothing.
xdotool mousemove 1275 795
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
inspect --post 0 --post "$((root))"
expect window 0 "over the bare root"
expect find_any 0 "FindWindowA(nullptr, nullptr)"
has_line "post 0 0" "handle 0"
has_line "post $((root)) 0" "the root window"
inspect --post "$id"
has_line "post $id 1" "a real window"
wait_until "the target to log the request" 5 asked picked

kill "${TARGET_PID[picked]}"
wait_until "the target to go" 5 target_closed picked
inspect --window "$id" --post "$id"
expect class "0 " "class of a window that is gone"
expect title "0 " "title of a window that is gone"
has_line "post $id 0" "close request to a window that is gone"
echo "PASS: inspect"
