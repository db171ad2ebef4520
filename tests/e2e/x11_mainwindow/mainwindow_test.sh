#!/bin/bash
# End-to-end run of the main window on a throwaway X server:
#   mainwindow_test.sh QUILLFEN X11_SEND_CLOSE X11_CURSOR_SHAPE
# One Quillfen process goes through opening (title, size, place, focus
# order, Escape), Add (Enter and Alt+A, with a wildcard), the picker dragged
# onto xlogo, the refused first close, hiding with the hint, the sweep while
# hidden, recall by Alt+Shift+Z (and not by Shift+Z), a second hide without
# the hint and the close of the hidden window.
set -uo pipefail
QUILLFEN=$(realpath "$1")
SEND_CLOSE=$(realpath "$2")
CURSOR_SHAPE=$(realpath "$3")
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
source "$HERE/x_session.sh"

cleanup() {
  stop_x_session
  rm -rf "$WORK"
}
trap cleanup EXIT

FAILURES=0
fail() {
  echo "FAIL: $*" >&2
  FAILURES=$((FAILURES + 1))
}
pass() { echo "ok: $*"; }

TITLE_RE='^Quillfen V1\.00$'
# Sanitizer builds: the font libraries' lifetime caches are no leaks of ours.
export LSAN_OPTIONS="suppressions=$HERE/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The rule file is written beside the executable: run a copy in WORK.
cp "$QUILLFEN" "$WORK/quillfen"
CONFIG="$WORK/config.ini"

start_x_session || exit 1

# Every window titled like ours; the message boxes carry the same title.
titled_windows() { xdotool search --name "$TITLE_RE" 2>/dev/null; }
is_mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
is_unmapped() { ! is_mapped "$1"; }
alive() { kill -0 "$QUILLFEN_PID" 2>/dev/null; }
dead() { ! alive; }
message_box() { titled_windows | grep -vx "$MAIN" | head -n1; }
has_message_box() { [[ -n "$(message_box)" ]]; }
no_message_box() { [[ -z "$(message_box)" ]]; }
# The rule file has Windows line ends.
config_has() { tr -d '\r' <"$CONFIG" 2>/dev/null | grep -qxF "$1"; }

# Pixel centre of a control from its twip rectangle at 96 dpi.
centre() { echo $((($1 + $3 / 2) / 15)) $((($2 + $4 / 2) / 15)); }
click_at() {
  xdotool mousemove --window "$MAIN" $(centre "$@") click 1
}
TEXT2=(1680 480 1695 270)
TEXT3=(1680 720 1695 270)
COMMAND2=(3400 480 255 255)
COMMAND4=(2880 1200 255 495)

# Types into a text box after clearing it.
fill() {
  local box=("${@:1:4}")
  click_at "${box[@]}"
  xdotool key ctrl+a BackSpace
  [[ -n "$5" ]] && xdotool type --delay 5 "$5"
}

dismiss_message_box() {
  local box
  box=$(message_box)
  [[ -n "$box" ]] || return 1
  xdotool windowactivate --sync "$box" key Return 2>/dev/null ||
    "$SEND_CLOSE" "$box"
  poll_until 5 no_message_box
}

# --- Opening: title, client size, focus in a text box ----------------------
(cd "$WORK" && exec ./quillfen) >"$WORK/quillfen.log" 2>&1 &
QUILLFEN_PID=$!
X_PIDS=("$QUILLFEN_PID" "${X_PIDS[@]}")
has_titled_window() { [[ -n "$(titled_windows)" ]]; }
poll_until 10 has_titled_window || { echo "FAIL: no window titled Quillfen V1.00" >&2; exit 1; }
MAIN=$(titled_windows | head -n1)
poll_until 5 is_mapped "$MAIN" || fail "window not mapped"
size=$(xwininfo -id "$MAIN" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[[ "$size" == 304x118 ]] && pass "window opens, 304x118" || fail "client size $size, not 304x118"
place=$(xwininfo -id "$MAIN" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x "," y}')
# Centred on the 1280x800 screen.
[[ "$place" == 488,341 ]] && pass "window centred" || fail "client at $place, not 488,341"

xdotool windowactivate --sync "$MAIN" >/dev/null 2>&1

# --- Focus order and Enter: Text1 has the focus at open; Tab goes on to
# Command1, Text2, Text3; Enter in a text box presses Add. Escape first: it is
# no close attempt (one would raise the modal hint, which takes these keys,
# and use up the first close below).
xdotool key Escape Tab Tab
xdotool type --delay 5 "no such, title"
xdotool key Tab
xdotool type --delay 5 "NoSuchClass"
xdotool key Return
if poll_until 5 config_has "0=NoSuchClass,no such, title" && config_has "[Quillfen]"; then
  pass "focus order from Text1, Enter in a text box adds the rule"
else
  fail "Enter did not add the rule; config.ini: $(cat "$CONFIG" 2>/dev/null)"
fi

fill "${TEXT3[@]}" "XClock"
click_at "${COMMAND2[@]}"
xdotool key alt+a
if poll_until 5 config_has "1=XClock,"; then
  pass "Alt+A adds the rule, the title wildcard blanks the title"
else
  fail "Alt+A did not add 1=XClock,; config.ini: $(cat "$CONFIG" 2>/dev/null)"
fi

# --- Picker: press on Image1, drag over xlogo, release; Add closes it ------
# Pixel of the root window, as "r,g,b".
pixel_at() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | awk 'NR==2{print $2}'; }
xlogo -geometry 200x200+100+100 >/dev/null 2>&1 &
XLOGO_PID=$!
X_PIDS=("$XLOGO_PID" "${X_PIDS[@]}")
xlogo_framed() { xdotool search --class '^XLogo$' >/dev/null 2>&1 && xprop -id "$(xdotool search --class '^XLogo$' | head -n1)" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
if poll_until 10 xlogo_framed; then
  LOGO=$(xdotool search --class '^XLogo$' | head -n1)
  read -r lx ly < <(xwininfo -id "$LOGO" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
  # A pixel of the 3-pixel band along the inside of xlogo's visible frame,
  # halfway down its left side: client pixels, which focus changes leave alone.
  BAND=($((lx + 1)) $((ly + 100)))
  xdotool windowactivate --sync "$MAIN" >/dev/null 2>&1
  before=$(pixel_at "${BAND[@]}")
  band_inverted() { [[ "$(pixel_at "${BAND[@]}")" != "$before" ]]; }
  band_restored() { [[ "$(pixel_at "${BAND[@]}")" == "$before" ]]; }
  # The crosshair: 32 x 32 with its hot spot at (15, 16).
  crosshair_shown() { [[ "$("$CURSOR_SHAPE")" == "32 32 15 16" ]]; }
  crosshair_gone() { ! crosshair_shown; }
  xdotool mousemove --window "$MAIN" $(centre 360 360 480 480) mousedown 1
  poll_until 5 crosshair_shown && pass "press on Image1 shows the crosshair" ||
    fail "no crosshair after the press: cursor $("$CURSOR_SHAPE")"
  # Drag in steps as a hand would; the pointer stays grabbed by Image1.
  read -r mx my < <(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((mx + (lx + 100 - mx) * step / 8)) $((my + (ly + 100 - my) * step / 8))
    sleep 0.03
  done
  poll_until 5 band_inverted && pass "dragging frames xlogo" || fail "no inverted frame on xlogo during the drag"
  crosshair_shown && pass "the crosshair stays over other windows while dragging" ||
    fail "cursor over xlogo during the drag: $("$CURSOR_SHAPE")"
  xdotool mouseup 1
  poll_until 5 band_restored && pass "release erases the frame" || fail "frame left on the screen after release"
  xdotool mousemove --window "$MAIN" $(centre 360 360 480 480)
  poll_until 5 crosshair_gone && pass "after the release Image1 has the default pointer" ||
    fail "crosshair still shown over Image1 after the release"
  xdotool windowactivate --sync "$MAIN" >/dev/null 2>&1
  xdotool key alt+a
  poll_until 5 config_has "2=XLogo,xlogo" && pass "picked xlogo: Add stores XLogo,xlogo" ||
    fail "Add after picking xlogo did not store 2=XLogo,xlogo; config.ini: $(cat "$CONFIG")"
  poll_until 5 eval '! kill -0 "$XLOGO_PID" 2>/dev/null' && pass "Add asks the picked xlogo to close" ||
    fail "xlogo still running after Add"
else
  fail "xlogo did not appear"
fi

# --- The first close attempt is refused with the close hint ----------------
"$SEND_CLOSE" "$MAIN"
if poll_until 5 has_message_box; then
  pass "first close shows the hint"
  dismiss_message_box || fail "close hint not dismissed by Return"
else
  fail "no close hint after the first close request"
fi
alive && is_mapped "$MAIN" && pass "first close refused" || fail "first close was not refused"

# --- Hide: the hint once, then the window is withdrawn ----------------------
xdotool windowactivate --sync "$MAIN" >/dev/null 2>&1
click_at "${COMMAND4[@]}"
if poll_until 5 has_message_box; then
  pass "hide shows the hotkey hint"
  dismiss_message_box || fail "hide hint not dismissed by Return"
else
  fail "no hint at the first hide"
fi
poll_until 5 is_unmapped "$MAIN" && pass "window hidden" || fail "window still mapped after hide"

# --- The sweep goes on while hidden (needs the X11 desktop backend) --------
xclock >/dev/null 2>&1 &
XCLOCK_PID=$!
X_PIDS=("$XCLOCK_PID" "${X_PIDS[@]}")
if poll_until 5 eval '! kill -0 "$XCLOCK_PID" 2>/dev/null'; then
  pass "hidden Quillfen closes xclock by rule XClock,"
else
  fail "xclock still running 5 s after start (sweep while hidden)"
fi

# --- Recall: Shift+Z alone does nothing, Alt+Shift+Z shows the window ------
hold_keys() {
  xdotool keydown "$1"
  sleep 1.2  # held across at least two 500 ms polls
  xdotool keyup "$1"
}
hold_keys shift+z
sleep 0.6
is_unmapped "$MAIN" && pass "Shift+Z leaves the window hidden" || fail "Shift+Z showed the window"
hold_keys alt+shift+z
poll_until 5 is_mapped "$MAIN" && pass "Alt+Shift+Z brings the window back" ||
  fail "window not shown after Alt+Shift+Z"

# --- A second hide shows no hint (one would hold the window up until
# dismissed); a close request to the hidden window ends the program ---------
xdotool windowactivate --sync "$MAIN" >/dev/null 2>&1
click_at "${COMMAND4[@]}"
if poll_until 5 is_unmapped "$MAIN" && no_message_box; then
  pass "second hide: hidden at once, no hint"
else
  fail "second hide showed a hint or did not hide"
  dismiss_message_box
fi
"$SEND_CLOSE" "$MAIN"
if poll_until 5 dead; then
  pass "close request to the hidden window ends the program"
  wait "$QUILLFEN_PID"
  status=$?
  ((status == 0)) || fail "exit status $status"
else
  fail "still running after a close request to the hidden window"
  has_message_box && fail "a hint was shown again"
fi

if ((FAILURES > 0)); then
  echo "--- quillfen.log"; cat "$WORK/quillfen.log"
  echo "$FAILURES failure(s)" >&2
  exit 1
fi
echo "all passed"
