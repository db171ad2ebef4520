# shellcheck shell=bash
# Sourced by the suites that drive Quillfen itself on a desktop where its
# window is an X window through XWayland (headless sway, KWin, GNOME Shell):
# finding its window and message boxes, the places of its controls, clicks
# and drags on them, its rules file. After session_basics.sh; the including
# script defines
#   as_user <command...>      runs a command as the session's user
#   pointer_move <x> <y>, pointer_press, pointer_release
#                             the desktop's pointer, each waited for
# and sets CONFIG (Quillfen's config.ini) and QUILLFEN_PID.

TITLE="Quillfen V1.00"

quillfen_windows() { as_user xdotool search --all --onlyvisible --pid "$1" --name "^$TITLE\$" 2>/dev/null; }
main_shown() { [[ $(quillfen_windows "$QUILLFEN_PID") == *"$MAIN"* ]]; }
main_hidden() { ! main_shown; }
message_box() { quillfen_windows "$QUILLFEN_PID" | grep -vx "$MAIN" | head -n1; }
no_message_box() { [[ -z $(message_box) ]]; }
has_message_box() { [[ -n $(message_box) ]]; }
quiet_and_alive() { running "$QUILLFEN_PID" && no_message_box; }
config_has() { tr -d '\r' <"$CONFIG" | grep -qxF -- "$1"; }

# With every failure: the rules file as it stands and where the X pointer is.
session_fail_details() {
  echo "--- $CONFIG" >&2
  cat "$CONFIG" >&2 2>/dev/null
  echo "--- X pointer: $(as_user xdotool getmouselocation 2>&1)" >&2
}

found_main() {
  MAIN=$(quillfen_windows "$QUILLFEN_PID" | head -n1)
  [[ -n $MAIN ]]
}

# Waits for the window of $QUILLFEN_PID to show; sets MAIN and its place and
# size QX QY QW QH.
wait_for_main() {
  wait_until "Quillfen's window" 20 found_main
  wait_until "Quillfen's window to show" 10 main_shown
  local geometry
  geometry=$(as_user xwininfo -id "$MAIN")
  QX=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
  QY=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
  QW=$(awk '/Width:/ {print $NF}' <<<"$geometry")
  QH=$(awk '/Height:/ {print $NF}' <<<"$geometry")
}

# The layout is in twips (4560 across the client area), scaled to the window.
px() { echo $(($1 * QW / 4560)); }
# control <left top width height>: its centre on the screen, as "x y".
control() { echo $((QX + $(px $(($1 + $3 / 2))))) $((QY + $(px $(($2 + $4 / 2))))); }
# shellcheck disable=SC2034 # the controls a suite may use
{
  IMAGE1=(360 360 480 480)
  COMMAND1=(1680 1200 1215 495) # Add
  COMMAND2=(3400 480 255 255)   # title wildcard
  COMMAND3=(3400 720 255 255)   # class-name wildcard
  COMMAND4=(2880 1200 255 495)  # hide
  PICK_HINT=(120 1110 1500 600)
  LABEL_HANDLE=(960 255 855 255) # 句柄
}

click_at() {
  pointer_move "$1" "$2"
  pointer_press
  pointer_release
}
# shellcheck disable=SC2046 # control prints two coordinates
click_control() { click_at $(control "$@"); }

# drag_to <x> <y>: press on Image1, drag there in steps as a hand would, hold
# across several 100 ms picker ticks, release.
drag_to() {
  local sx sy step
  read -r sx sy < <(control "${IMAGE1[@]}")
  pointer_move "$sx" "$sy"
  pointer_press
  for step in 1 2 3 4 5; do
    pointer_move $((sx + ($1 - sx) * step / 5)) $((sy + ($2 - sy) * step / 5))
  done
  sleep 0.5 # held across several picker ticks
  pointer_release
}

# X windows (frame bands among them) on XWayland's root.
x_windows() { as_user xwininfo -root -children | grep -c '^ *0x' || true; }
x_windows_are() { [[ $(x_windows) -eq $1 ]]; }
