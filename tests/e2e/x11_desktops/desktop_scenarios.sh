#!/usr/bin/env bash
# The X11 build on one desktop of the matrix: the window manager (and
# compositor) is started once, then every scenario runs against it and one
# Quillfen process: the frame calls, the picker onto a target (frame on its
# visible bounds, no trace after release, Add closes it and stores its rule),
# picking Quillfen itself, the close guard and its message box, hide and
# Alt+Shift+Z, and the sweep (class, title, both, Chinese and Latin-1 titles,
# withdrawn, minimized and never-mapped windows, one request per rule per
# tick, rules that match Quillfen itself).
# Usage: desktop_scenarios.sh <desktop> <quillfen> <helpers folder> <ui helpers folder>
DESKTOP_NAME=$1
QUILLFEN_BIN=$2
HELPERS=$3
UI_HELPERS=$4
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=desktops.sh
source "$HERE/desktops.sh"
# Sanitizer builds: the font libraries' lifetime caches are no leaks of ours.
export LSAN_OPTIONS="suppressions=$HERE/../x11_mainwindow/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

TITLE="Quillfen V1.00"
CONFIG=$WORK/config.ini
# Window managers that publish _NET_FRAME_EXTENTS: the frame is drawn on them.
EXTENTS_DESKTOPS=" openbox xfwm4 fluxbox icewm awesome metacity openbox-picom-xrender openbox-picom-glx openbox-xcompmgr "

start_desktop "$DESKTOP_NAME"

# --- Screen and frame checks -------------------------------------------------

shot() { import -window root "$WORK/$1.png"; }

# The frame bounds a user sees: the client grown by the frame extents where
# the window manager publishes them, else the outer edge of the root child
# that holds the client. Prints "left top right bottom" (right and bottom
# exclusive).
visible_bounds() {
  local id=$1
  if [[ $EXTENTS_DESKTOPS == *" $DESKTOP "* ]]; then
    local x y w h l r t b
    x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $NF}')
    y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $NF}')
    w=$(xwininfo -id "$id" | awk '/Width:/ {print $NF}')
    h=$(xwininfo -id "$id" | awk '/Height:/ {print $NF}')
    read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo "$((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))"
  else
    "$UI_HELPERS/x11_desktop_query" frame "$id" | cut -d' ' -f2-
  fi
}

# The bounds stay the same for 200 ms: awesome moves a new window once more
# after it mapped. Sets BOUNDS.
bounds_settled() {
  local first
  first=$(visible_bounds "$1")
  sleep 0.2
  BOUNDS=$(visible_bounds "$1")
  [[ -n $BOUNDS && $BOUNDS == "$first" ]]
}

extents_known() {
  [[ $EXTENTS_DESKTOPS != *" $DESKTOP "* ]] || xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '='
}

# Points on the 3-pixel band (middle of each side), one just outside the
# bounds (inside again when the window covers the screen) and one just inside
# the band, for bounds "l t r b".
band_points() {
  local l=$1 t=$2 r=$3 b=$4 mx=$((($1 + $3) / 2)) my=$((($2 + $4) / 2))
  local outside="$((l + 6)),$my"
  if ((l >= 2)); then
    outside="$((l - 2)),$my"
  elif ((r + 1 < SCREEN_WIDTH)); then
    outside="$((r + 1)),$my"
  elif ((t >= 2)); then
    outside="$mx,$((t - 2))"
  elif ((b + 1 < SCREEN_HEIGHT)); then
    outside="$mx,$((b + 1))"
  fi
  POINTS=("$mx,$((t + 1))" "$mx,$((b - 2))" "$((l + 1)),$my" "$((r - 2)),$my"
    "$outside" "$((l + 6)),$my")
}
SCREEN_WIDTH=1280
SCREEN_HEIGHT=800

# The colours of the screenshot at POINTS, one word each.
samples() {
  local format="" point
  for point in "${POINTS[@]}"; do format+="%[pixel:p{$point}] "; done
  convert "$WORK/$1.png" -format "$format" info:
}

# The band differs from `reference` on all four sides, the pixels beside it
# do not.
frame_shown_against() {
  shot now
  local -a was is
  read -ra was <<<"$REFERENCE"
  read -ra is <<<"$(samples now)"
  # Shown by the failure report.
  echo "points ${POINTS[*]}: was ${was[*]} is ${is[*]}" >"$WORK/frame.log"
  local i
  for i in 0 1 2 3; do [[ ${is[i]} != "${was[i]}" ]] || return 1; done
  [[ ${is[4]} == "${was[4]}" && ${is[5]} == "${was[5]}" ]] || return 1
  FRAMED=("${is[@]}")
}

# No band point keeps the colour it had while framed. After a drag the
# focus may have moved, and the title bar under the top band with it, so the
# screen need not be what it was before the press.
frame_taken_away() {
  shot now
  local -a is
  read -ra is <<<"$(samples now)"
  echo "points ${POINTS[*]}: framed ${FRAMED[*]} is ${is[*]}" >"$WORK/frame.log"
  local i
  for i in 0 1 2 3; do [[ ${is[i]} != "${FRAMED[i]}" ]] || return 1; done
}

frame_gone_against() {
  shot now
  [[ $(samples now) == "$REFERENCE" ]]
}

# Fewer than 100 pixels of the screen change in 200 ms: a toolbar clock or a
# blinking spot (fluxbox has one) may go on.
screen_settled() {
  shot settle_a
  sleep 0.2
  shot settle_b
  (($(compare -metric AE "$WORK/settle_a.png" "$WORK/settle_b.png" null: 2>&1) < 100))
}

# The colours at POINTS stay the same for 200 ms (a toolbar clock elsewhere
# does not matter).
points_settled() {
  shot settle_a
  sleep 0.2
  shot settle_b
  [[ $(samples settle_a) == "$(samples settle_b)" ]]
}

# --- Frame calls: a call draws, the next call for the window takes it away,
# handle 0 draws nothing, and after the window vanished the next call for it
# leaves nothing. Before Quillfen starts, so that the target has the screen
# to itself.
scenario_frame_calls() {
  wait_until "the empty screen to settle" 15 screen_settled
  shot empty
  start_target framed --title "Frame Target" --at 60,60
  local id=${TARGET_ID[framed]}
  wait_until "the frame extents of the target" 10 extents_known "$id"
  wait_until "the target to stay in place" 10 bounds_settled "$id"
  local bounds=$BOUNDS
  band_points $bounds
  wait_until "the screen to settle with the target" 15 points_settled
  shot before
  REFERENCE=$(samples before)
  coproc PROBE { "$HELPERS/quillfen_frame_probe" - 2>&1; }
  local answer
  echo "$id" >&"${PROBE[1]}"
  read -r -t 10 answer <&"${PROBE[0]}" || fail "the frame probe did not answer"
  [[ $answer == "bounds $bounds" ]] || fail "frame bounds: probe '$answer', expected '$bounds'"
  wait_until "the frame to show" 5 frame_shown_against
  echo "$id" >&"${PROBE[1]}"
  read -r -t 10 answer <&"${PROBE[0]}" || fail "the frame probe did not answer"
  wait_until "the second call to take the frame away" 5 frame_gone_against
  echo 0 >&"${PROBE[1]}"
  read -r -t 10 answer <&"${PROBE[0]}" || fail "the frame probe did not answer"
  [[ $answer == "bounds none" ]] || fail "handle 0 has bounds '$answer'"
  holds_for 300 frame_gone_against || fail "handle 0 drew something"
  # Drawn, then the window goes: the next call for it leaves the screen as
  # it is without the window.
  echo "$id" >&"${PROBE[1]}"
  read -r -t 10 answer <&"${PROBE[0]}" || fail "the frame probe did not answer"
  wait_until "the frame to show again" 5 frame_shown_against
  kill "${TARGET_PID[framed]}"
  wait_until "the target to go" 5 target_closed framed
  echo "$id" >&"${PROBE[1]}"
  read -r -t 10 answer <&"${PROBE[0]}" || fail "the frame probe did not answer"
  REFERENCE=$(samples empty)
  wait_until "no frame left where the vanished window was" 5 frame_gone_against
  exec {PROBE[1]}>&-
  wait "$PROBE_PID" 2>/dev/null || true
}

# --- Quillfen's main window ----------------------------------------------------

main_window() { xdotool search --all --pid "$QUILLFEN_PID" --name "^$TITLE\$" 2>/dev/null | head -n1; }
has_main_window() { [[ -n $(main_window) ]]; }
is_mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
is_unmapped() { ! is_mapped "$1"; }
# Message boxes: windows of our process titled like the main window.
message_box() {
  xdotool search --all --pid "$QUILLFEN_PID" --name "^$TITLE\$" 2>/dev/null | grep -vx "$MAIN" |
    while read -r box; do is_mapped "$box" && echo "$box"; done | head -n1
}
has_message_box() { [[ -n $(message_box) ]]; }
no_message_box() { [[ -z $(message_box) ]]; }
quillfen_alive() { running "$QUILLFEN_PID"; }
quiet_and_alive() { quillfen_alive && no_message_box; }
config_has() { tr -d '\r' <"$CONFIG" 2>/dev/null | grep -qxF "$1"; }

# Pixel centre of a control from its twip rectangle at 96 dpi, in the window.
centre() { echo $((($1 + $3 / 2) / 15)) $((($2 + $4 / 2) / 15)); }
IMAGE1=(360 360 480 480)
COMMAND1=(1680 1200 1215 495)
COMMAND4=(2880 1200 255 495)
click_at() {
  # shellcheck disable=SC2046 # two coordinates
  xdotool mousemove --window "$MAIN" $(centre "$@") click 1
}

start_quillfen() {
  # The rule file lives beside the executable: run a copy in WORK.
  cp "$QUILLFEN_BIN" "$WORK/quillfen"
  (cd "$WORK" && exec ./quillfen) >"$WORK/quillfen.log" 2>&1 &
  QUILLFEN_PID=$!
  started $QUILLFEN_PID
  wait_until "Quillfen's main window" 20 has_main_window
  MAIN=$(main_window)
  wait_until "Quillfen's main window to map" 10 is_mapped "$MAIN"
  wait_until "the frame extents of Quillfen" 10 extents_known "$MAIN"
}

crosshair_shown() { [[ $("$UI_HELPERS/x11_cursor_shape") == "32 32 15 16" ]]; }

press_on_image1() {
  # shellcheck disable=SC2046 # two coordinates
  xdotool mousemove --window "$MAIN" $(centre "${IMAGE1[@]}") mousedown 1
  wait_until "the crosshair after the press" 5 crosshair_shown
}

# Drags from where the pointer is to x y in steps, as a hand would.
drag_to() {
  local mx my step
  read -r mx my < <(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $((mx + ($1 - mx) * step / 6)) $((my + ($2 - my) * step / 6))
  done
}

scenario_picker() {
  start_target picked --class picked,PickedClass --title "Picked 窗口" --at 60,60
  local id=${TARGET_ID[picked]} x y
  wait_until "the frame extents of the picked window" 10 extents_known "$id"
  wait_until "the picked window to stay in place" 10 bounds_settled "$id"
  band_points $BOUNDS
  wait_until "the screen to settle" 15 points_settled
  x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $NF}')
  y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $NF}')
  press_on_image1
  shot pressed
  REFERENCE=$(samples pressed)
  drag_to $((x + 40)) $((y + 40))
  wait_until "the frame on the picked window's visible bounds" 5 frame_shown_against
  crosshair_shown || fail "no crosshair over the picked window during the drag"
  xdotool mouseup 1
  # Back over Quillfen, where the focus was at the press (twm gives the
  # focus to the window under the pointer and repaints its title bar).
  # shellcheck disable=SC2046
  xdotool mousemove --window "$MAIN" $(centre "${IMAGE1[@]}")
  wait_until "no frame left after the release" 5 frame_taken_away
  click_at "${COMMAND1[@]}"
  wait_until "Add to store the picked window's rule" 5 config_has "0=PickedClass,Picked 窗口"
  wait_until "Add to close the picked window" 5 target_closed picked
}

scenario_pick_itself() {
  # Press and release on the crosshair without leaving the window: the ticks
  # pick Quillfen itself (its frame there is mostly repainted away at once:
  # every tick refreshes the text boxes). Add stores the rule made of the
  # boxes, which shows the pick, and must not ask Quillfen to close: that
  # would show the close hint.
  press_on_image1
  sleep 0.5 # held across several 100 ms ticks
  xdotool mouseup 1
  click_at "${COMMAND1[@]}"
  wait_until "Add to store Quillfen's own rule" 5 config_has "1=Quillfen,$TITLE"
  holds_for 1500 quiet_and_alive || fail "Add after picking Quillfen asked it to close"
}

dismiss_box() {
  local box=$1
  "$UI_HELPERS/x11_send_close" "$box" || fail "no close request to the message box"
  wait_until "the message box to go" 5 no_message_box
}

box_above_main() {
  local box
  box=$(message_box)
  [[ $("$UI_HELPERS/x11_desktop_query" above "$box" "$MAIN") == 1 ]] ||
    fail "the message box $box is not above the main window"
  dismiss_box "$box"
}

scenario_close_guard_and_hide() {
  "$UI_HELPERS/x11_send_close" "$MAIN"
  wait_until "the close hint" 5 has_message_box
  box_above_main
  quillfen_alive && is_mapped "$MAIN" || fail "the first close was not refused"
  click_at "${COMMAND4[@]}"
  wait_until "the hide hint" 5 has_message_box
  box_above_main
  wait_until "the main window to hide" 5 is_unmapped "$MAIN"
  xdotool keydown alt+shift+z
  wait_until "Alt+Shift+Z to bring the window back" 5 is_mapped "$MAIN"
  xdotool keyup alt+shift+z
}

# --- The sweep ---------------------------------------------------------------

hidden_line() { grep -q '^hidden' "$WORK/$1.out"; }
# The window manager has taken the window: WM_STATE says Normal (without
# one, nobody will).
taken() { [[ $DESKTOP == none ]] || xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'Normal'; }

ask_gaps_of_twins() {
  cat "$WORK/twin_a.log" "$WORK/twin_b.log" | awk '{print $1}' | sort -n |
    awk 'NR > 1 && $1 - last < 300 {print $1 - last} {last = $1}'
}
twin_requests_at_least() { (($(cat "$WORK/twin_a.log" "$WORK/twin_b.log" | wc -l) >= $1)); }

scenario_sweep() {
  local name
  start_target by_class --class m,MatrixClass --title "whatever" --at 700,40
  start_target by_title --title "Matrix Title" --at 700,60
  start_target both --class b,BothClass --title "Both Title" --at 700,80
  start_target chinese --title "关闭这个窗口" --at 700,100
  start_target latin1 --title "Café Menu" --wm-name-only --at 700,120
  start_target own_twin --title "$TITLE" --at 700,140
  start_target never_mapped --title "Never Mapped" --unmapped
  start_target withdrawn --title "Withdrawn Target" --withdraw --at 40,500
  start_target minimized --title "Minimized Target" --iconify --at 60,520
  start_target class_only --class c,BothClass --title "Other Title" --ignore-close --at 900,300
  start_target title_only --class t,OtherClass --title "Both Title" --ignore-close --at 920,320
  start_target unmatched --title "Nobody Wants Me" --ignore-close --at 940,340
  start_target twin_a --class twin,TwinClass --ignore-close --at 960,360
  start_target twin_b --class twin,TwinClass --ignore-close --at 980,380
  for name in withdrawn minimized; do
    wait_until "the window manager to take $name" 10 taken "${TARGET_ID[$name]}"
    kill -USR1 "${TARGET_PID[$name]}"
    wait_until "$name to hide" 10 hidden_line "$name"
  done
  wait_until "the withdrawn target to unmap" 10 is_unmapped "${TARGET_ID[withdrawn]}"
  # Quillfen has been sweeping all along; none of these matched so far.
  write_rules "$CONFIG" "MatrixClass," ",Matrix Title" "BothClass,Both Title" ",关闭这个窗口" \
    ",Café Menu" ",Withdrawn Target" ",Minimized Target" ",Never Mapped" "Quillfen," \
    ",$TITLE" "Quillfen,$TITLE" "TwinClass,"
  for name in by_class by_title both chinese latin1 withdrawn minimized never_mapped own_twin; do
    wait_until "$name to be asked to close and close" 8 target_closed "$name"
  done
  wait_until "six requests to the twins" 8 twin_requests_at_least 6
  holds_for 1500 quiet_and_alive || fail "a rule matching Quillfen's own window reached it"
  for name in class_only title_only unmatched; do
    never_asked "$name" || fail "$name was asked to close"
  done
  local gaps
  gaps=$(ask_gaps_of_twins)
  [[ -z $gaps ]] || fail "two close requests in one tick (gaps in ms: $gaps)"
}

scenario_second_close_ends() {
  "$UI_HELPERS/x11_send_close" "$MAIN"
  wait_until "Quillfen to end on the second close" 5 exited "$QUILLFEN_PID"
  local status=0
  wait "$QUILLFEN_PID" || status=$?
  [[ $status == 0 ]] || fail "Quillfen ended with $status"
}

scenario_frame_calls
start_quillfen
scenario_picker
scenario_pick_itself
scenario_close_guard_and_hide
scenario_sweep
scenario_second_close_ends
echo "PASS: $DESKTOP"
