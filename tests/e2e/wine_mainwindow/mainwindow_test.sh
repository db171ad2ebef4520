#!/bin/bash
# The Windows program's window under Wine, driven through real X input: its
# size at two DPIs, the picker, Add by Enter and by Alt+A writing GBK rules
# beside the exe, the sweep closing a window while the program is hidden, the
# close guard, hiding with its hint, recall by Alt+Shift+Z (Shift+Z alone
# does nothing), a blank Add storing nothing, and rules naming Quillfen's own
# window never closing it.
# usage: mainwindow_test.sh QUILLFEN_EXE TARGET_EXE WORK_DIR
set -euo pipefail
quillfen_exe=$1 target_exe=$2 work=$3
source "$(dirname "$0")/../wine_sweep/wine_session.sh"

readonly title='^Quillfen V1\.00$'
readonly ad_class=QuillfenAd ad_title="烦人的广告窗口"

# Windows of the program by X id: the main window first, a message box after.
shown_windows() { xdotool search --onlyvisible --name "$title" 2>/dev/null || true; }
shown_count() { shown_windows | grep -c . || true; }
count_is() { [[ $(shown_count) -eq $1 ]]; }
rules() { iconv -f GBK -t UTF-8 "$app/config.ini" 2>/dev/null | tr -d '\r'; }
has_rule() { rules | grep -qx -- "$1"; }
running() { kill -0 "$quillfen_pid" 2>/dev/null; }
stopped() { ! running; }

# poll SECONDS COMMAND...: like wait_for, but returns 1 at the deadline so
# held keys can be let go before failing.
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# geometry WINDOW: X, Y, WIDTH, HEIGHT of its X window. (xdotool's
# getwindowgeometry counts openbox's frame in twice.)
geometry() {
  eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print "X=" $4 }
    /Absolute upper-left Y/ { print "Y=" $4 } /Width:/ { print "WIDTH=" $2 }
    /Height:/ { print "HEIGHT=" $2 }')"
}

is_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
activate() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  wait_for 5 "window $1 to take the focus" is_active "$1"
}

# A message box of the program: a second window with its title.
boxes() { shown_windows | grep -vx "$main" || true; }
box_shown() { [[ -n $(boxes) ]]; }
box_gone() { ! box_shown; }

# Dismisses the program's message box with Enter; fails unless one is shown.
dismiss_box() {
  wait_for 10 "a message box titled Quillfen V1.00" box_shown
  activate "$(boxes | head -n1)"
  xdotool key Return
  wait_for 10 "the message box to go" box_gone
}

start_display
start_wine
warm_up

app=$run/app
mkdir -p "$app"
cp "$quillfen_exe" "$app/quillfen.exe"

# The screen's DPI for programs started from now on.
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

start_quillfen() {
  wine "$app/quillfen.exe" >>"$run/quillfen.out" 2>&1 &
  quillfen_pid=$!
  wait_for 60 "the main window" count_is 1
  main=$(shown_windows)
}

# The layout is in twips, 1440 to the inch: 4560 x 1770 twips is 304 x 118
# pixels at 96 dpi and 456 x 177 at 144. Wine's X window is the client area.
for size in "144 456 177" "96 304 118"; do
  read -r dpi width height <<<"$size"
  set_dpi "$dpi"
  start_quillfen
  geometry "$main"
  [[ $WIDTH == "$width" && $HEIGHT == "$height" ]] ||
    fail "client area at $dpi dpi is ${WIDTH}x$HEIGHT, expected ${width}x$height"
  echo "$dpi dpi: client ${WIDTH}x$HEIGHT at $X,$Y"
  [[ $dpi == 96 ]] && break
  kill "$quillfen_pid"
  wait_for 10 "the $dpi dpi instance to end" stopped
  wait_for 10 "its window to go" count_is 0
done

# The picker: press on Image1, drag onto a window, release. A tick shows
# the window in the boxes and frames it; the frame is gone after the release.
start_target ad --class "$ad_class" --title "$ad_title" --at 700,450,300,150
ad=$(xdotool search --onlyvisible --name "^$ad_title\$" | head -n1)
geometry "$ad"
ad_area="$((WIDTH + 40))x$((HEIGHT + 80))+$((X - 20))+$((Y - 50))"
ad_x=$((X + WIDTH / 2)) ad_y=$((Y + HEIGHT / 2))
shot() { import -window root -crop "$ad_area" +repage "$run/$1.png"; }
changed_pixels() { compare -metric AE "$run/before.png" "$run/$1.png" null: 2>&1 || true; }
framed() { shot during; (($(changed_pixels during) > 200)); }
unframed() { shot after; (($(changed_pixels after) < 50)); }
activate "$main"
shot before
geometry "$main"
xdotool mousemove $((X + 40)) $((Y + 40)) mousedown 1
xdotool mousemove $((ad_x - 40)) $((ad_y - 20))
xdotool mousemove "$ad_x" "$ad_y"
if ! poll 10 framed; then
  xdotool mouseup 1
  fail "no frame around the window under the crosshair"
fi
xdotool mouseup 1
wait_for 10 "the frame to be erased after the release" unframed

# Add with Enter: the picked title and class become rule 0, in GBK, and the
# picked window is asked to close.
activate "$main"
xdotool key Return
wait_for 10 "rule 0 in config.ini" has_rule "0=$ad_class,$ad_title"
rules | head -n1 | grep -qx '\[Quillfen\]' || fail "config.ini has no [Quillfen] section: $(rules)"
LC_ALL=C grep -qF "$(printf '%s' "$ad_title" | iconv -f UTF-8 -t GBK)" "$app/config.ini" ||
  fail "the title is not stored in GBK"
wait_for 10 "the picked window to close" file_has "$run/ad.log" '^destroyed'

# Esc is no command here: the window stays and takes the keys that follow (a
# close attempt would have put up the hint instead).
xdotool key Escape

# Add with Alt+A and a typed class: Tab from Text1 goes Command1, Text2, Text3.
xdotool key Tab Tab Tab ctrl+a
xdotool type --delay 40 "Notepad"
xdotool key alt+a
wait_for 10 "rule 1 in config.ini" has_rule "1=Notepad,$ad_title"

# The first close is refused with the hint; the window stays.
activate "$main"
xdotool key alt+F4
dismiss_box
count_is 1 && running || fail "the first close ended the program"

# The rest of the Tab order, from Text1 (clicked): Command1, Text2, Text3,
# then Command2 blanks the title, Command3 the class, and Command4 hides the
# window, with the hint once. Enter in Text1 adds what the boxes hold.
# Activated first: activation puts the focus back where it was, and under
# Wine that can come after the click.
click_text1() {
  activate "$main"
  geometry "$main"
  xdotool mousemove $((X + 168)) $((Y + 25)) click 1
}
click_text1
xdotool key Tab Tab Tab Tab space
# Back by Shift+Tab rather than a click: under Wine a click right after a key
# can overtake it.
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab Return
wait_for 10 "rule 2, its title blanked by Command2" has_rule "2=Notepad,"
xdotool key Tab Tab Tab Tab Tab space Tab space
dismiss_box
wait_for 10 "the window to hide" count_is 0
running || fail "hiding ended the program"
# Not start_target: the sweep may close this one before it reports ready.
wine "$target_exe" --log "$(win_path "$run/ad2.log")" --class "$ad_class" --title "$ad_title" \
  --at 700,500,300,150 >"$run/ad2.out" 2>&1 &
wait_for 10 "the hidden program's sweep to close a window" file_has "$run/ad2.log" '^destroyed'

# Wine reports keys held through XTEST to GetAsyncKeyState only while one of
# its windows has the X focus: a target window takes it.
start_target focus --class QuillfenFocus --title "focus" --at 100,500,300,150
focus=$(xdotool search --onlyvisible --name '^focus$' | head -n1)
activate "$focus"

# Shift+Z alone, held over several polls, must not bring the window back.
xdotool keydown shift z
held_until=$((SECONDS + 2))
while ((SECONDS < held_until)); do
  count_is 0 || { xdotool keyup z shift; fail "Shift+Z brought the window back"; }
  sleep 0.1
done
xdotool keyup z shift

xdotool keydown alt shift z
if ! poll 10 count_is 1; then
  xdotool keyup z shift alt
  fail "Alt+Shift+Z did not bring the window back"
fi
xdotool keyup z shift alt
echo "recalled by Alt+Shift+Z"

# With both boxes blanked, Add stores nothing (a "," would stop every later
# rule); the next Add takes slot 3.
click_text1
xdotool key Return
xdotool key Tab Tab Tab
xdotool type --delay 40 "QuillfenAfterBlank"
xdotool key Return
wait_for 10 "rule 3 in config.ini" has_rule "3=QuillfenAfterBlank,"
rules | grep -q '^[0-9]*=,$' && fail "a blank Add stored \",\": $(rules)"

# After a hide, the next close ends the program without a hint.
xdotool key alt+F4
wait_for 10 "the program to end" stopped
count_is 0 || fail "a window titled Quillfen V1.00 is still shown"

# Quillfen never closes itself: a stored rule naming its own window is
# harmless across several sweeps, and one that also names another window
# closes that one. The other window is there first, so Quillfen's own comes
# first in the lookup order.
printf '[Quillfen]\r\n0=QuillfenMainWindow,Quillfen V1.00\r\n1=,Quillfen V1.00\r\n' >"$app/config.ini"
start_target twin --class QuillfenMainWindow --title "Quillfen V1.00" --at 700,450,300,150
wine "$app/quillfen.exe" >>"$run/quillfen.out" 2>&1 &
quillfen_pid=$!
wait_for 60 "the twin to be closed by the rules naming Quillfen" file_has "$run/twin.log" '^destroyed'
wait_for 10 "Quillfen's window alone" count_is 1
main=$(shown_windows)
kept_until=$((SECONDS + 3))
while ((SECONDS < kept_until)); do
  running || fail "Quillfen ended under a rule that names its own window"
  count_is 1 || fail "Quillfen showed a box (a close attempt) under a rule naming its own window"
  sleep 0.1
done
echo "Quillfen kept running over six sweeps of rules naming its own window"
kill "$quillfen_pid"
wait_for 10 "the program to end" stopped
echo "PASS"
