# shellcheck shell=bash
# Sourced by the Wayland end-to-end scripts: one headless compositor (sway or
# KWin) with XWayland for the whole suite, the programs a test starts, and
# waiting with deadlines. The compositor refuses root (sway) or carries a file
# capability that an unprivileged start cannot use (KWin), and CI runs as
# root: so the compositor and every client run as an unprivileged uid with a
# runtime folder of its own, from copies of the helpers in a folder that uid
# can read. Everything started is stopped by process id when the script exits,
# pass or fail, and the compositor runs under quillfen_reaper, which adopts
# and reaps its XWayland.
# shellcheck source=../common/session_basics.sh
source "$(dirname "${BASH_SOURCE[0]}")/../common/session_basics.sh"

HELPERS=$1
COMPOSITOR=$2
X11_TARGET=$3
REAPER=$4
FAIL_CONTEXT=$COMPOSITOR
USER_ID=65534  # nobody
session_begin wayland
chmod 755 "$WORK"
mkdir -p "$WORK/bin" "$WORK/home" "$WORK/run" "$WORK/share/applications"
chmod 700 "$WORK/run"

for helper in "$HELPERS/quillfen_wl_client" "$HELPERS/quillfen_wl_sweeper" "$HELPERS/quillfen_wl_pointer" \
  "$X11_TARGET" /usr/bin/xev; do
  cp "$helper" "$WORK/bin/"
done
if [[ $(id -u) -eq 0 ]]; then
  chown -R "$USER_ID:$USER_ID" "$WORK"
  AS_USER=(setpriv "--reuid=$USER_ID" "--regid=$USER_ID" --clear-groups)
else
  AS_USER=()
fi
# The session's environment as its user, for a command to follow.
user_env() {
  USER_ENV=("${AS_USER[@]}" env -i PATH=/usr/bin:/bin HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run"
    XDG_DATA_HOME="$WORK/share" LC_ALL=C.UTF-8 WAYLAND_DISPLAY="${WAYLAND_DISPLAY:-}"
    DISPLAY="${DISPLAY:-}" ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"})
}
# spawn <command...>: starts the command in the background in the session's
# environment as its user; $! is the command's own pid (setpriv and env exec).
# The caller's stdin is passed on explicitly: a background command would get
# /dev/null. Sanitizer builds keep their options.
spawn() {
  user_env
  "${USER_ENV[@]}" "$@" <&0 &
}
# as_user <command...>: the same in the foreground.
as_user() {
  user_env
  "${USER_ENV[@]}" "$@"
}
# A file the session's user can write.
user_file() {
  : >"$1"
  [[ $(id -u) -ne 0 ]] || chown "$USER_ID:$USER_ID" "$1"
}
# install_programs <file...>: copies into $WORK/bin, where the user runs them.
install_programs() {
  cp "$@" "$WORK/bin/"
  [[ $(id -u) -ne 0 ]] || chown -R "$USER_ID:$USER_ID" "$WORK/bin"
}

socket_up() { [[ -S $WORK/run/$WAYLAND_DISPLAY ]] || exited "$REAPER_PID"; }
# wlroots double-forks XWayland, so under sway it is the reaper's child; under
# KWin it is KWin's.
xwayland_display() {
  local line
  line=$(pgrep -a -P "$COMPOSITOR_PID,$REAPER_PID" -x Xwayland | head -n1)
  [[ -n $line ]] || return 1
  XWAYLAND_PID=$(awk '{print $1}' <<<"$line")
  DISPLAY=$(awk '{print $3}' <<<"$line")
  [[ $DISPLAY == :* ]]
}

start_sway() {
  WAYLAND_DISPLAY=wayland-q
  # `xwayland force` starts XWayland with sway rather than at the first X
  # client, so its display is known before any test needs it.
  # SWAY_CONFIG_EXTRA: lines a suite adds (window rules that place its
  # targets where it needs them).
  printf 'output HEADLESS-1 resolution 1280x720\nxwayland force\n%s\n' "${SWAY_CONFIG_EXTRA:-}" \
    >"$WORK/sway.conf"
  "$REAPER" "${AS_USER[@]}" env -i PATH=/usr/bin:/bin HOME="$WORK/home" \
    XDG_RUNTIME_DIR="$WORK/run" WAYLAND_DISPLAY= WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$WORK/sway.conf" >"$WORK/compositor.log" 2>&1 &
  REAPER_PID=$!
  started $REAPER_PID
  # sway names its socket itself (wayland-1 and up): find it.
  wait_until "sway's socket" 15 sway_socket
}
sway_socket() {
  local socket
  socket=$(find "$WORK/run" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' 2>/dev/null | head -n1)
  [[ -n $socket ]] || { exited "$REAPER_PID" && fail "sway did not start"; return 1; }
  WAYLAND_DISPLAY=$socket
}

# allow_kwin_interface <helper> <interface>
allow_kwin_interface() {
  cat >"$WORK/share/applications/quillfen-test-$1.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Quillfen test helper $1
Exec=$WORK/bin/$1
NoDisplay=true
X-KDE-Wayland-Interfaces=$2
DESKTOP
}

# install_desktop_entry <packaging folder> <application id>: the desktop
# entry the package installs, written by the package's own install step with
# the prefix $WORK, so that its Exec names $WORK/bin/quillfen: KWin then
# hands Plasma's window management to that copy as to an installed one.
install_desktop_entry() {
  cmake -DCMAKE_INSTALL_PREFIX="$WORK" -DQUILLFEN_DESKTOP_IN="$1/linux/quillfen.desktop.in" \
    -DQUILLFEN_DESKTOP_OUT="$WORK/$2.desktop" -DQUILLFEN_APP_ID="$2" -DQUILLFEN_BINDIR=bin \
    -DQUILLFEN_APPLICATIONS_DIR=share/applications -P "$1/install_desktop_entry.cmake" >/dev/null
  [[ $(id -u) -ne 0 ]] || chown -R "$USER_ID:$USER_ID" "$WORK/share"
}

start_kwin() {
  WAYLAND_DISPLAY=wayland-q
  # The copy drops kwin_wayland's file capability (an unprivileged start of
  # the original fails with EPERM); KWin needs the name kwin_wayland.
  cp /usr/bin/kwin_wayland "$WORK/bin/kwin_wayland"
  # KWin offers Plasma's window management (and its fake input) only to a
  # program named by an installed .desktop file that asks for it.
  allow_kwin_interface quillfen_wl_sweeper org_kde_plasma_window_management
  allow_kwin_interface quillfen_wl_pointer org_kde_kwin_fake_input
  [[ $(id -u) -ne 0 ]] || chown -R "$USER_ID:$USER_ID" "$WORK/bin" "$WORK/share"
  "$REAPER" "${AS_USER[@]}" env -i PATH=/usr/bin:/bin HOME="$WORK/home" \
    XDG_RUNTIME_DIR="$WORK/run" XDG_DATA_HOME="$WORK/share" KWIN_COMPOSE=Q \
    "$WORK/bin/kwin_wayland" --virtual --socket="$WAYLAND_DISPLAY" --width 1280 --height 720 \
    --no-lockscreen --xwayland >"$WORK/compositor.log" 2>&1 &
  REAPER_PID=$!
  started $REAPER_PID
  wait_until "KWin's socket" 20 socket_up
  exited "$REAPER_PID" && fail "KWin did not start"
  return 0
}

compositor_pid() {
  COMPOSITOR_PID=$(ps -o pid=,comm= --ppid "$REAPER_PID" | awk '$2 == "sway" || $2 == "kwin_wayland" {print $1; exit}')
  [[ -n $COMPOSITOR_PID ]]
}

start_compositor() {
  case $COMPOSITOR in
    sway) start_sway ;;
    kwin) start_kwin ;;
    *) fail "unknown compositor $COMPOSITOR" ;;
  esac
  export WAYLAND_DISPLAY
  wait_until "the compositor's process" 5 compositor_pid
  wait_until "XWayland" 20 xwayland_display
  export DISPLAY
}

# Stops the compositor by its process id; the reaper then stops and reaps the
# XWayland it leaves, and must end by itself.
stop_compositor() {
  kill -TERM "$COMPOSITOR_PID"
  wait_until "the compositor and XWayland to end" 15 exited "$REAPER_PID"
  wait "$REAPER_PID" 2>/dev/null || true
  running "$XWAYLAND_PID" && fail "XWayland ($XWAYLAND_PID) left running"
  local left
  left=$(pgrep -a -u "$USER_ID" -f "$WORK" || true)
  [[ -z $left ]] || fail "processes left behind: $left"
}

line_in() { grep -q -- "$2" "$WORK/$1" 2>/dev/null; }

# start_client <name> <app_id> <title> [options]: a native window whose close
# requests go to $WORK/<name>.log; title changes are written to its stdin
# ($WORK/<name>.in). Sets CLIENT_PID[name].
declare -A CLIENT_PID CLIENT_IN
start_client() {
  local name=$1 appId=$2 title=$3
  shift 3
  user_file "$WORK/$name.log"
  mkfifo "$WORK/$name.in"
  spawn "$WORK/bin/quillfen_wl_client" --app-id "$appId" --title "$title" --log "$WORK/$name.log" \
    "$@" <>"$WORK/$name.in" >"$WORK/$name.out" 2>&1
  CLIENT_PID[$name]=$!
  started $!
  # The client opened its end read-write, so this open never blocks.
  local fd
  exec {fd}>"$WORK/$name.in"
  CLIENT_IN[$name]=$fd
  wait_until "client $name to show" 10 line_in "$name.out" '^ready'
}
retitle() { printf 'title %s\n' "$2" >&"${CLIENT_IN[$1]}"; }
client_closed() { exited "${CLIENT_PID[$1]}"; }
never_asked() { [[ ! -s $WORK/$1.log ]]; }

# start_x_target <name> <class> <title>: an X window through XWayland.
declare -A X_PID
start_x_target() {
  user_file "$WORK/$1.log"
  spawn "$WORK/bin/quillfen_x11_target" --class "x,$2" --title "$3" --log "$WORK/$1.log" \
    >"$WORK/$1.out" 2>&1
  # shellcheck disable=SC2034 # read by the scripts that source this file
  X_PID[$1]=$!
  started $!
  wait_until "X target $1 to map" 10 line_in "$1.out" '^ready'
}

# start_sweeper [options]: the sweeper on $WORK/config.ini, commands through
# $WORK/sweeper.in, answers and close reports in $WORK/sweeper.out.
start_sweeper() {
  mkfifo "$WORK/sweeper.in"
  user_file "$WORK/sweeper.out"
  spawn "$WORK/bin/quillfen_wl_sweeper" --rules "$WORK/config.ini" "$@" \
    <>"$WORK/sweeper.in" >"$WORK/sweeper.out" 2>&1
  SWEEPER_PID=$!
  started $SWEEPER_PID
  exec {SWEEPER_IN}>"$WORK/sweeper.in"  # never blocks: the reader opened it read-write
  wait_until "the sweeper to connect" 10 line_in sweeper.out '^\(ready\|unavailable\)'
  line_in sweeper.out '^ready' || fail "sweeper: $(cat "$WORK/sweeper.out")"
}

# ask <command>: sends one command to the sweeper and sets ANSWER to the
# lines it printed for it (up to "end" for list, one line otherwise).
ask() {
  local before
  before=$(wc -l <"$WORK/sweeper.out")
  printf '%s\n' "$1" >&"$SWEEPER_IN"
  local pattern='^(found|requested|activation|geometry|top) '
  [[ $1 == list ]] && pattern='^end$'
  wait_until "an answer to '$1'" 5 answered "$before" "$pattern"
}
answered() {
  ANSWER=$(tail -n +"$(($1 + 1))" "$WORK/sweeper.out" | grep -v -E '^(close|gone) ' || true)
  grep -q -E "$2" <<<"$ANSWER"
}

# finds <find command> <expected handle>
finds() {
  ask "$1"
  [[ $ANSWER == "found $2" ]]
}

# lists <pattern>...: every pattern matches a line of the list.
lists() {
  ask list
  local pattern
  for pattern in "$@"; do grep -q -- "$pattern" <<<"$ANSWER" || return 1; done
}

# start_pointer: the pointer helper, commands through point <command>.
start_pointer() {
  mkfifo "$WORK/pointer.in"
  user_file "$WORK/pointer.out"
  spawn "$WORK/bin/quillfen_wl_pointer" <>"$WORK/pointer.in" >"$WORK/pointer.out" 2>&1
  POINTER_PID=$!
  started $POINTER_PID
  exec {POINTER_IN}>"$WORK/pointer.in"
  wait_until "the pointer helper" 10 line_in pointer.out '^\(ready\|unavailable\)'
  line_in pointer.out '^ready' || fail "pointer: $(cat "$WORK/pointer.out")"
}
# point <command>: one pointer command, waited for.
point() {
  local before
  before=$(grep -c '^ok$' "$WORK/pointer.out" || true)
  printf '%s\n' "$1" >&"$POINTER_IN"
  wait_until "the pointer to $1" 5 pointer_done "$before"
}
pointer_done() { [[ $(grep -c '^ok$' "$WORK/pointer.out" || true) -gt $1 ]]; }

# finish_suite <pid...>: stops the suite's programs first, so that none of
# them reports the compositor's end, checks their output for sanitizer
# reports (the sanitizer build), then stops the compositor.
finish_suite() {
  local pid
  for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
  for pid in "$@"; do wait "$pid" 2>/dev/null || true; done
  if grep -l 'Sanitizer' "$WORK"/*.out; then fail "a sanitizer report in a program's output"; fi
  stop_compositor
  echo "PASS ($COMPOSITOR)"
}
