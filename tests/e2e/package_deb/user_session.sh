# shellcheck shell=bash
# Sourced by deb_test.sh: the unpacked program run as users without root on
# an X server of its own. Needs WORK, ROOT (the unpacked package), VERSION,
# REFERENCE (the build's quillfen), TARGET (the X11 target helper), PIDS,
# poll_until and wm_ready (x_session.sh), fail and pass.

TITLE_RE="^Quillfen V${VERSION//./\\.}\$"
# Users without an account: HOME is all the program needs.
UID_A=61001
UID_B=61002

# A display number nobody uses, so the program can be told it before the
# server exists (-displayfd would choose only once the server runs).
free_display() {
  local n
  for _ in $(seq 50); do
    n=$((500 + RANDOM % 400))
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { echo "$n"; return 0; }
  done
  return 1
}

# start_as NAME UID: the unpacked binary as a login starts it, with HOME in
# WORK/home-NAME. Sets STARTED to its process id.
start_as() {
  local name=$1 uid=$2 home=$WORK/home-$1
  mkdir -p "$home"
  chown "$uid:$uid" "$home"
  chmod 700 "$home"
  (cd / && exec env -i HOME="$home" DISPLAY="$DISPLAY" \
    /usr/bin/setpriv --reuid="$uid" --regid="$uid" --clear-groups "$ROOT/usr/bin/quillfen" \
    <&- >&- 2>"$WORK/$name.log") &
  STARTED=$!
  PIDS=("$STARTED" "${PIDS[@]}")
}

window_of() { xdotool search --pid "$1" --name "$TITLE_RE" 2>/dev/null | head -n1; }
has_window() { [[ -n $(window_of "$1") ]]; }
server_ready() { xdpyinfo >/dev/null 2>&1; }
alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! alive "$1"; }
file_has() { [[ -f $1 ]] && tr -d '\r' <"$1" | grep -qxF -- "$2"; }

# openbox, started while a client maps its window (as here, where the
# program connects the moment the server is up), can leave the map request in
# Xlib's queue until the next event arrives: a root property change is one.
nudge_wm() { xprop -root -f _QUILLFEN_NUDGE 32c -set _QUILLFEN_NUDGE "$SECONDS" 2>/dev/null; }

is_active() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || { nudge_wm; return 1; }
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 &&
    [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]
}
# A window is found by its title before it maps: input sent then would land on
# whatever lies below.
activate() { poll_until 10 is_active "$1" || fail "window $1 never took the focus"; }

# Pixel centre of a control from its twip rectangle at 96 dpi.
centre() { echo $((($1 + $3 / 2) / 15)) $((($2 + $4 / 2) / 15)); }
TEXT2=(1680 480 1695 270)
TEXT3=(1680 720 1695 270)

# type_into WINDOW BOX TEXT: clicks the box, empties it and types TEXT.
type_into() {
  local x y
  read -r x y < <(centre "${@:2:4}")
  xdotool mousemove --window "$1" "$x" "$y" click 1 key ctrl+a BackSpace
  [[ -z $6 ]] || xdotool type --delay 20 "$6"
}

# add_rule WINDOW CLASS TITLE: types both boxes and presses Alt+A.
add_rule() {
  activate "$1"
  type_into "$1" "${TEXT3[@]}" "$2"
  type_into "$1" "${TEXT2[@]}" "$3"
  xdotool key alt+a
  xdotool mousemove 0 0
}

# same_shot_again WINDOW FILE: shoots the window into FILE; true when the
# shot before (in FILE) was the same.
same_shot_again() {
  local next=${2%.png}-next.png same
  import -window "$1" "$next" 2>/dev/null || return 1
  same=$(compare -metric AE "$next" "$2" null: 2>&1)
  mv "$next" "$2"
  [[ $same == 0 ]]
}

# snapshot WINDOW FILE: the window's pixels once two shots in a row agree
# (drawing may still be under way just after it maps).
snapshot() {
  activate "$1"
  poll_until 10 same_shot_again "$1" "$2" || fail "window $1 did not settle"
}

# target NAME CLASS TITLE: a window that logs the close request it gets.
target() {
  "$TARGET" --class "$1,$2" --title "$3" --log "$WORK/$1.log" >/dev/null 2>&1 &
  PIDS=("$!" "${PIDS[@]}")
}
closed() { [[ -s $WORK/$1.log ]] && grep -q WM_DELETE_WINDOW "$WORK/$1.log"; }

run_unpacked_as_users() {
  local display home_a=$WORK/home-a home_b=$WORK/home-b
  display=$(free_display) || fail "no free display number"
  export DISPLAY=:$display

  Xvfb "$DISPLAY" -screen 0 1280x800x24 -dpi 96 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
  PIDS+=($!)
  poll_until 20 server_ready || fail "Xvfb on $DISPLAY did not start: $(cat "$WORK/xvfb.log")"
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  PIDS+=($!)
  poll_until 20 wm_ready || fail "openbox did not start"
  xdotool mousemove 0 0  # no tooltip, no hover on the captions
  start_as a "$UID_A"
  local pid_a=$STARTED
  poll_until 30 has_window "$pid_a" || fail "no window of user A's program: $(cat "$WORK/a.log")"
  pass "started as at login, the window came"
  [[ $(readlink "/proc/$pid_a/fd/1") == /dev/null ]] ||
    fail "stdout closed at start is $(readlink "/proc/$pid_a/fd/1"), not /dev/null"
  local win_a
  win_a=$(window_of "$pid_a")
  snapshot "$win_a" "$WORK/a.png"

  add_rule "$win_a" QuillfenAd "Special offer!"
  local file_a=$home_a/.config/quillfen/config.ini
  poll_until 10 file_has "$file_a" "0=QuillfenAd,Special offer!" ||
    fail "user A's Add did not write $file_a: $(cat "$file_a" 2>&1)"
  [[ $(stat -c '%u %a' "$home_a/.config" "$home_a/.config/quillfen" | sort -u) == "$UID_A 700" ]] ||
    fail "configuration folders: $(stat -c '%n %u %a' "$home_a/.config" "$home_a/.config/quillfen")"
  [[ $(stat -c %u "$file_a") == "$UID_A" ]] || fail "config.ini is not user A's"
  [[ ! -e $ROOT/usr/bin/config.ini ]] || fail "a config.ini beside the installed binary"
  pass "Add wrote user A's ~/.config/quillfen/config.ini (folders 0700)"

  target ad QuillfenAd "Special offer!"
  poll_until 10 closed ad || fail "user A's rule did not close the matching window"
  pass "user A's rule closes a matching window"
  kill "$pid_a"
  poll_until 10 gone "$pid_a" || fail "user A's program did not end"

  start_as b "$UID_B"
  local pid_b=$STARTED win_b
  poll_until 30 has_window "$pid_b" || fail "no window of user B's program: $(cat "$WORK/b.log")"
  win_b=$(window_of "$pid_b")
  add_rule "$win_b" QuillfenNag ""
  poll_until 10 file_has "$home_b/.config/quillfen/config.ini" "0=QuillfenNag," ||
    fail "user B's Add did not write their file: $(cat "$home_b/.config/quillfen/config.ini" 2>&1)"
  [[ $(tr -d '\r' <"$file_a") == $'[Quillfen]\n0=QuillfenAd,Special offer!' ]] ||
    fail "user A's file changed: $(cat "$file_a")"
  target nag QuillfenNag "any title"
  poll_until 10 closed nag || fail "user B's rule did not close the matching window"
  pass "user B got a file of their own; its rule closes a matching window"
  kill "$pid_b"
  poll_until 10 gone "$pid_b" || fail "user B's program did not end"

  # The captions as a build started by hand shows them, pixel for pixel:
  # the three labels and the Add button's face (the text boxes are left out,
  # as they draw the focus a moment later or sooner).
  mkdir "$WORK/by-hand"
  cp "$REFERENCE" "$WORK/by-hand/quillfen"
  (cd "$WORK/by-hand" && LANG=zh_CN.UTF-8 exec ./quillfen >/dev/null 2>&1) &
  local pid_ref=$!
  PIDS=("$pid_ref" "${PIDS[@]}")
  poll_until 30 has_window "$pid_ref" || fail "no window of the build's program"
  snapshot "$(window_of "$pid_ref")" "$WORK/by-hand.png"
  local area differing
  for area in 47x50+64+17 75x27+115+83; do
    convert "$WORK/a.png" -crop "$area" +repage "$WORK/a-area.png"
    convert "$WORK/by-hand.png" -crop "$area" +repage "$WORK/by-hand-area.png"
    differing=$(compare -metric AE "$WORK/a-area.png" "$WORK/by-hand-area.png" null: 2>&1)
    [[ $differing == 0 ]] ||
      fail "user A's captions ($area) differ from the build's in $differing pixels"
  done
  pass "the window shows the Chinese captions as one started by hand"
}
