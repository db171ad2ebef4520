# shellcheck shell=bash
# Sourced by the GNOME Shell suites and benchmarks: a headless GNOME Shell 43
# on Wayland with XWayland, its own session and system buses, and the window
# bridge extension enabled through a keyfile settings backend, all under a
# throwaway folder. Works as root in a bare chroot: nothing here needs a
# running D-Bus, systemd or logind. Everything started is stopped by process
# id when the script exits, pass or fail.
# shellcheck source=../common/session_basics.sh
source "$(dirname "${BASH_SOURCE[0]}")/../common/session_basics.sh"

session_begin gnome
RT=$WORK/runtime
BUS_PIDS=()
# Every process started here carries this in its environment, so that one
# that slipped away from its parent (a double fork) is still found and ended.
MARK="QUILLFEN_GNOME_SUITE=$WORK"

# Processes carrying MARK, but for this shell and its subshells.
marked_pids() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [[ $pid == "$$" || $pid == "${BASHPID:-}" ]] && continue
    grep -qzx -- "$MARK" "$environ" 2>/dev/null && echo "$pid"
  done
  return 0
}

# On any exit: what was started, in reverse (the shell before the buses),
# then whatever slipped away.
gnome_cleanup() {
  local pid
  exec 7>&- 8>&-
  session_cleanup
  for pid in $(marked_pids); do
    echo "left behind, ended: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
    kill -KILL "$pid" 2>/dev/null || true
  done
}
trap gnome_cleanup EXIT

# A bus daemon of our own, no service activation: nothing is started behind
# our back (GNOME Shell asks for a dozen services it does without).
bus_config() {
  cat <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$1</type>
  <listen>unix:path=$2</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
}

start_bus() {
  local type=$1 socket=$2
  bus_config "$type" "$socket" >"$WORK/$type-bus.conf"
  env "$MARK" dbus-daemon --nofork --config-file="$WORK/$type-bus.conf" >"$WORK/$type-bus.log" 2>&1 &
  started $!
  BUS_PIDS+=($!)
  wait_until "the $type bus" 10 test -S "$socket"
}

# prepare_session <extension folder>: the folders, the settings and the
# buses; exports the environment the shell and its clients share.
prepare_session() {
  local extension=$1 uuid
  uuid=$(basename "$extension")
  mkdir -m 700 "$RT"
  mkdir -p "$WORK/home" "$WORK/config/glib-2.0/settings" "$WORK/share/gnome-shell/extensions"
  # Installed system-wide, as the package does.
  ln -s "$extension" "$WORK/share/gnome-shell/extensions/$uuid"
  cat >"$WORK/config/glib-2.0/settings/keyfile" <<KEYS
[org/gnome/shell]
enabled-extensions=['$uuid']
welcome-dialog-last-shown-version='999'

[org/gnome/desktop/interface]
enable-animations=false
KEYS
  export XDG_RUNTIME_DIR=$RT HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config
  export XDG_DATA_HOME=$WORK/home/data XDG_CACHE_HOME=$WORK/home/cache
  export XDG_DATA_DIRS=$WORK/share:/usr/local/share:/usr/share
  export GSETTINGS_BACKEND=keyfile XDG_CURRENT_DESKTOP=GNOME NO_AT_BRIDGE=1
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$RT/bus DBUS_SYSTEM_BUS_ADDRESS=unix:path=$RT/system_bus
  unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
  start_bus system "$RT/system_bus"
  start_bus session "$RT/bus"
}

x_display_known() { grep -q 'Using public X11 display :' "$WORK/shell.log"; }
x_ready() { xprop -root _XWAYLAND_MAY_GRAB_KEYBOARD >/dev/null 2>&1 || xprop -root >/dev/null 2>&1; }

# Starts GNOME Shell headless on Wayland with XWayland; exports
# WAYLAND_DISPLAY, DISPLAY and XAUTHORITY for the clients. SHELL_MS: how
# long until XWayland answered.
start_shell() {
  local t0
  t0=$(now_ms)
  env "$MARK" gnome-shell --headless --wayland --virtual-monitor 1280x720 --wayland-display=wayland-q \
    >"$WORK/shell.log" 2>&1 7>&- 8>&- &
  SHELL_PID=$!
  started $SHELL_PID
  export WAYLAND_DISPLAY=wayland-q
  wait_until "GNOME Shell to start XWayland" 30 x_display_known
  DISPLAY=$(grep -o 'Using public X11 display :[0-9]*' "$WORK/shell.log" | head -n1 | grep -o ':[0-9]*$')
  export DISPLAY
  local auth
  for auth in "$RT"/.mutter-Xwaylandauth.*; do export XAUTHORITY=$auth; done
  wait_until "XWayland to answer" 20 x_ready
  SHELL_MS=$(($(now_ms) - t0))
}

# --- The sweeper helper, commands through a FIFO ------------------------
# Descriptor 7 writes to it; every other process is started without 7 (and
# without 8, a test's own FIFO), or the sweeper would never see the end of
# its input.
# start_sweeper <sweeper> [options...]: output in $WORK/sweeper.out.
start_sweeper() {
  local program=$1
  shift
  mkfifo "$WORK/sweeper.in"
  env "$MARK" "$program" "$@" <"$WORK/sweeper.in" >"$WORK/sweeper.out" 2>&1 &
  SWEEPER_PID=$!
  started $SWEEPER_PID
  exec 7>"$WORK/sweeper.in"
}

sweeper_ready() { grep -q '^ready' "$WORK/sweeper.out"; }

# ask <command> <reply pattern>: sends a command and prints the first reply
# line after it that matches (an extended regular expression).
ask() {
  local before
  before=$(wc -l <"$WORK/sweeper.out")
  printf '%s\n' "$1" >&7
  wait_until "a reply to '$1'" 60 reply_after "$before" "$2"
  tail -n +"$((before + 1))" "$WORK/sweeper.out" | grep -E -m1 "$2"
}
reply_after() { tail -n +"$(($1 + 1))" "$WORK/sweeper.out" | grep -qE "$2"; }

# The sweeper's list: "window <handle> id=.. pid=.. x11=.. own=..
# <class>\t<title>" per window, in lookup order.
window_list() {
  local before
  before=$(wc -l <"$WORK/sweeper.out")
  printf 'list\n' >&7
  wait_until "the window list" 10 reply_after "$before" '^end$'
  tail -n +"$((before + 1))" "$WORK/sweeper.out" | sed -n '/^end$/q;p'
}
# The list lines of the windows with this class and title, none when none.
window_line() {
  window_list | awk -v want="$1"$'\t'"$2" '{
      line = $0
      sub(/^window [0-9]+ id=[0-9]+ pid=[0-9]+ x11=0x[0-9a-f]+ own=[01] /, "", line)
    } line == want {print}'
}
handle_of() { window_line "$1" "$2" | awk '{print $2; exit}'; }
listed() { [[ -n $(handle_of "$1" "$2") ]]; }

# --- Windows to close ----------------------------------------------------
declare -A PID_OF STDIN_OF
# start_native <name> <app_id> <title> [client options...]: a native window
# of $WL_CLIENT (our xdg-shell client) logging the close requests it receives
# to $WORK/<name>.log; its stdin is STDIN_OF[name] when set.
start_native() {
  local name=$1 app_id=$2 title=$3
  shift 3
  : >"$WORK/$name.log"
  env "$MARK" "$WL_CLIENT" --app-id "$app_id" --title "$title" --log "$WORK/$name.log" "$@" \
    <"${STDIN_OF[$name]:-/dev/null}" >"$WORK/$name.out" 2>&1 7>&- 8>&- &
  PID_OF[$name]=$!
  started $!
}

# start_x <name> <command...>: an X client on XWayland.
start_x() {
  local name=$1
  shift
  env "$MARK" "$@" >"$WORK/$name.out" 2>&1 7>&- 8>&- &
  PID_OF[$name]=$!
  started $!
}

closed() { exited "${PID_OF[$1]}"; }
never_asked() { [[ ! -s $WORK/$1.log ]]; }

# Ends everything this suite started, by process id: clients and the sweeper,
# then the shell, then whatever it left (XWayland), then the buses; fails if
# anything carrying MARK is still there after that.
stop_session() {
  local i pid
  exec 7>&- 8>&-
  for ((i = ${#STARTED[@]} - 1; i >= 0; i--)); do
    pid=${STARTED[i]}
    [[ $pid == "${BUS_PIDS[0]:-}" || $pid == "${BUS_PIDS[1]:-}" ]] && continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  for pid in $(marked_pids); do
    [[ " ${BUS_PIDS[*]} " == *" $pid "* ]] && continue
    kill "$pid" 2>/dev/null || true
  done
  wait_until "GNOME Shell's children to end" 10 only_buses_left
  for pid in "${BUS_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  STARTED=()
  [[ -z $(marked_pids) ]] || fail "processes left behind: $(marked_pids | tr '\n' ' ')"
}
only_buses_left() {
  local pid
  for pid in $(marked_pids); do
    [[ " ${BUS_PIDS[*]} " == *" $pid "* ]] || return 1
  done
}
