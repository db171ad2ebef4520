# shellcheck shell=bash
# Sourced by the desktop scenarios: start_desktop <name> starts Xvfb and the
# window manager (and compositor) the name stands for, once, and waits until
# it manages the screen. Everything runs as it would for a user with an empty
# home: the window managers write their first-run files into $WORK.
# shellcheck source=../x11_sweep/x11_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../x11_sweep/x11_session.sh"

export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_CACHE_HOME=$WORK/home/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

# The desktops of the matrix: window manager and compositor.
DESKTOPS=(openbox xfwm4 i3 dwm fluxbox icewm awesome metacity twm none
  openbox-picom-xrender openbox-picom-glx openbox-xcompmgr)

compositor_running() {
  local owner
  owner=$("$UI_HELPERS/x11_desktop_query" owner "_NET_WM_CM_S0" 2>/dev/null) || return 1
  [[ $owner != 0 ]]
}

# twm: no EWMH at all. Its default fonts are not on a bare machine, and it
# would ask the user to place every new window.
write_twmrc() {
  cat >"$WORK/twmrc" <<'TWMRC'
RandomPlacement
NoGrabServer
ShowIconManager
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
TWMRC
}

twm_ready() { xwininfo -root -tree 2>/dev/null | grep -q '"TWM Icon Manager"'; }

# A session bus of the suite's own, stopped by process id with the rest
# (dbus-run-session's bus outlives it when it is killed). GTK's accessibility
# bridge would have the bus start a launcher and a second bus that nobody
# stops: the window managers run without it.
start_session_bus() {
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "no session bus"
  export DBUS_SESSION_BUS_ADDRESS=${out%%$'\n'*}
  started "${out##*$'\n'}"
}
export NO_AT_BRIDGE=1

# start_wm <log name> <ready check> <command...>
start_wm() {
  local name=$1 check=$2
  shift 2
  "$@" >"$WORK/$name.out" 2>&1 &
  started $!
  WM_PID=$!
  wait_until "$name to manage the screen" 20 "$check"
}

start_desktop() {
  DESKTOP=$1
  start_session bare
  case $DESKTOP in
    openbox) start_wm openbox wm_ready openbox --sm-disable ;;
    # xfwm4 reads its settings through xfconf, which needs a session bus;
    # there is none on a bare machine, so it gets one of its own.
    xfwm4)
      start_session_bus
      start_wm xfwm4 wm_ready xfwm4 --compositor=on --sm-client-disable
      wait_until "xfwm4's compositor" 20 compositor_running
      ;;
    i3)
      printf '# i3 config file (v4)\nfont pango:monospace 8\n' >"$WORK/i3.config"
      start_wm i3 wm_ready i3 -c "$WORK/i3.config"
      ;;
    dwm) start_wm dwm wm_ready dwm ;;
    fluxbox) start_wm fluxbox wm_ready fluxbox ;;
    icewm) start_wm icewm wm_ready icewm ;;
    awesome) start_wm awesome wm_ready awesome ;;
    metacity) start_wm metacity wm_ready metacity ;;
    twm)
      write_twmrc
      start_wm twm twm_ready twm -f "$WORK/twmrc"
      ;;
    none) ;;
    openbox-picom-xrender | openbox-picom-glx | openbox-xcompmgr)
      start_wm openbox wm_ready openbox --sm-disable
      case $DESKTOP in
        *xrender) start_wm picom compositor_running picom --backend xrender ;;
        *glx) start_wm picom compositor_running picom --backend glx ;;
        *xcompmgr) start_wm xcompmgr compositor_running xcompmgr ;;
      esac
      ;;
    *) fail "unknown desktop $DESKTOP" ;;
  esac
}
