#!/usr/bin/env bash
# End-to-end suite on a headless GNOME Shell 43 (Wayland, XWayland on) with
# the window bridge extension: one shell for every scenario.
#   - without a session bus, and before the extension is there, the library
#     says so once and does nothing; it picks the extension up when it comes;
#   - rules by app_id, by title (Chinese too) and by both close native
#     windows, and the same rules close XWayland windows; look-alikes,
#     renamed-too-late and unmatched windows are never asked;
#   - a window of the sweeper's own process is never asked, while another
#     process's window of the same class and title is closed;
#   - the pointer query names the window under the pointer.
# Usage: gnome_shell.sh <sweeper> <wayland client> <x11 target> <extension folder>
SWEEPER=$1
WL_CLIENT=$2
X11_TARGET=$3
EXTENSION=$4
# shellcheck source=gnome_session.sh
source "$(dirname "$0")/gnome_session.sh"
RULES=$WORK/config.ini

other_quillfen_listed() { window_line Quillfen "Quillfen V1.00" | grep -q ' own=0 '; }
own_never_asked() { ! grep -q '^own-close-request' "$WORK/sweeper.out"; }

# --- The library without a session bus ----------------------------------
status=0
out=$(DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/no-bus "$SWEEPER" --wait-ms 0) || status=$?
[[ $status -eq 3 ]] || fail "without a session bus the sweeper exited $status, not 3"
[[ $(grep -c '^notice: GNOME: no D-Bus session bus' <<<"$out") -eq 1 ]] ||
  fail "no single notice without a session bus: $out"
grep -qx 'unavailable: no-session-bus' <<<"$out" || fail "status without a session bus: $out"

prepare_session "$EXTENSION"

# --- The sweeper starts before the shell: the extension is not there yet
write_rules "$RULES" ","
start_sweeper "$SWEEPER" --rules "$RULES" --wait-ms 60000
wait_until "the library to say the extension does not answer" 10 \
  grep -q '^notice: GNOME: the Shell extension window-bridge@quillfen.org does not answer' "$WORK/sweeper.out"
start_shell
wait_until "the sweeper to find the extension" 30 sweeper_ready
echo "GNOME Shell up with XWayland in ${SHELL_MS} ms"
[[ $(grep -c '^notice:' "$WORK/sweeper.out") -eq 1 ]] || fail "the missing extension was reported more than once"

# --- Rules against native and XWayland windows ---------------------------
# The sweeper's own window first. XWayland hands a new client the id range
# of one that just left, and mutter may still hold the old client's window
# under that id for a moment: X clients are all started before any closes.
ask "setenv DISPLAY $DISPLAY" '^setenv ' >/dev/null
ask "setenv XAUTHORITY $XAUTHORITY" '^setenv ' >/dev/null
own=$(ask $'own-window Quillfen\tQuillfen V1.00' '^own-window ')
[[ $own != "own-window 0" ]] || fail "the sweeper could not open its own X11 window"
wait_until "the sweeper's own window to be listed" 10 listed Quillfen "Quillfen V1.00"
start_x xlogo xlogo
start_x xmessage xmessage -title "XWayland Title Rule" "close me"
start_x other_quillfen "$X11_TARGET" --class quillfen,Quillfen --title "Quillfen V1.00" --log "$WORK/other_quillfen.log"
# Read and written through one descriptor, so opening it never waits.
mkfifo "$WORK/renamed.in"
exec 8<>"$WORK/renamed.in"
STDIN_OF[renamed]=$WORK/renamed.in
start_native renamed org.quillfen.renamed "Before Rename"
start_native by_title org.quillfen.other "关闭这个窗口"
start_native both org.quillfen.both "Both Title"
start_native class_only org.quillfen.both "Other Title" --ignore-close
start_native title_only org.quillfen.other "Both Title (2)" --ignore-close
start_native longer org.quillfen.other "关闭这个窗口 (2)" --ignore-close
start_native prefix org.quillfen.byappid.extra "Whatever" --ignore-close
start_native unmatched org.quillfen.nobody "Nobody" --ignore-close
wait_until "xlogo to be listed" 15 listed XLogo xlogo
wait_until "xmessage to be listed" 15 listed Xmessage "XWayland Title Rule"
wait_until "the other Quillfen window to be listed" 15 other_quillfen_listed
lines=$(window_line Quillfen "Quillfen V1.00")
grep -q " pid=$SWEEPER_PID x11=0x[0-9a-f]* own=1 " <<<"$lines" ||
  fail "own window not listed as the sweeper's: $lines"
grep -q " pid=${PID_OF[other_quillfen]} x11=0x[0-9a-f]* own=0 " <<<"$lines" ||
  fail "the other process's window not listed as another's: $lines"

write_rules "$RULES" \
  "org.quillfen.byappid," \
  ",关闭这个窗口" \
  "org.quillfen.Both,Both Title" \
  ",Renamed Later" \
  "xlogo," \
  ",XWayland Title Rule" \
  "Quillfen," \
  ",Quillfen V1.00"
# A window that matches as it appears.
start_native by_app_id org.quillfen.ByAppId "Whatever"
for name in by_app_id by_title both xlogo xmessage other_quillfen; do
  wait_until "$name to be asked to close and close" 15 closed "$name"
done
for name in class_only title_only longer prefix unmatched renamed; do
  never_asked "$name" || fail "$name was asked to close"
done
holds_for 1500 own_never_asked || fail "the sweeper's own window was asked to close"
printf 'title Renamed Later\n' >&8
wait_until "the renamed window to close" 10 closed renamed
for name in class_only title_only longer prefix unmatched; do
  never_asked "$name" || fail "$name was asked to close"
done
own_never_asked || fail "the sweeper's own window was asked to close"
listed Quillfen "Quillfen V1.00" || fail "the sweeper's own window is gone"
grep '^gone ' "$WORK/sweeper.out" | awk '{print $3}' | sort -n |
  awk '{t[NR] = $1} END {if (NR) printf "close request to window gone: %d windows, median %.1f ms\n", NR, t[int((NR + 1) / 2)] / 1000}'

# --- The picker's pointer query ------------------------------------------
write_rules "$RULES" ","
ask "key ff1b" '^key ' >/dev/null  # out of the overview GNOME starts in
start_x pointer_x xlogo
start_native pointer_native org.quillfen.pointer "Pointer Target" --ignore-close
wait_until "the XWayland pointer target" 10 listed XLogo xlogo
wait_until "the native pointer target" 10 listed org.quillfen.pointer "Pointer Target"
xlogo_line=$(window_line XLogo xlogo)
xlogo_handle=$(awk '{print $2}' <<<"$xlogo_line")
native_handle=$(handle_of org.quillfen.pointer "Pointer Target")
[[ $(ask $'find\tXLogo\t*\tnative' '^found ') == "found 0" ]] || fail "an XWayland window found among native ones"
[[ $(ask $'find\tXLogo\t*' '^found ') == "found $xlogo_handle" ]] || fail "XWayland window not found among all"

xid=$(grep -o 'x11=0x[0-9a-f]*' <<<"$xlogo_line" | cut -d= -f2)
geometry=$(xwininfo -id "$xid")
x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
w=$(awk '/Width:/ {print $NF}' <<<"$geometry")
h=$(awk '/Height:/ {print $NF}' <<<"$geometry")
cx=$((x + w / 2))
cy=$((y + h / 2))
ask "move $cx $cy" '^(moved|move-error|input-error)' | grep -q '^moved' || fail "could not move the pointer to $cx,$cy"
[[ $(ask pointer '^pointer ') == "pointer $cx $cy $xlogo_handle" ]] ||
  fail "pointer over xlogo's middle ($cx,$cy) did not name it ($xlogo_handle)"

step=40
scan=$(ask "scan $step 1280 720" '^(scan-end|move-error|input-error)' >/dev/null; sed -n '/^area /p;/^scan-end/p' "$WORK/sweeper.out")
area=$(awk -v h="$native_handle" '$1 == "area" && $2 == h {print $5 - $3, $6 - $4}' <<<"$scan")
read -r span_x span_y <<<"${area:-0 0}"
# The client's window is 240x120: its points span that less at most a step.
((span_x > 240 - 2 * step && span_x <= 240 && span_y > 120 - 2 * step && span_y <= 120)) ||
  fail "native window's points under the pointer span ${span_x}x${span_y}, not about 240x120"
awk -v h="$xlogo_handle" -v cx="$cx" -v cy="$cy" -v s="$step" \
  '$1 == "area" && $2 == h && $3 - s <= cx && cx <= $5 + s && $4 - s <= cy && cy <= $6 + s {ok = 1} END {exit !ok}' \
  <<<"$scan" || fail "xlogo's points under the pointer are not around its middle"
nowhere=$(awk '$1 == "scan-end" {print $2}' <<<"$scan")
((nowhere > 0)) || fail "no point of the screen was over no window"

exec 7>&-
status=0
wait "$SWEEPER_PID" || status=$?
[[ $status -eq 0 ]] || fail "sweeper exited with $status at the end of its input"
stop_session
echo "PASS"
