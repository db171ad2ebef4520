# shellcheck shell=bash
# Sourced by the X11 end-to-end scripts: a throwaway Xvfb with openbox, the
# processes a test starts, and waiting with deadlines (../common). Everything
# started is stopped by process id when the script exits, pass or fail.
# shellcheck source=../common/session_basics.sh
source "$(dirname "${BASH_SOURCE[0]}")/../common/session_basics.sh"
session_begin x11
# A session on Xvfb: a Wayland compositor the caller runs in (a developer's
# desktop) is none of its business, and its windows must never meet a rule.
unset WAYLAND_DISPLAY

session_fail_details() {
  [[ -n ${DISPLAY:-} ]] || return 0
  echo "--- display $DISPLAY" >&2
  xprop -root _NET_CLIENT_LIST _NET_SUPPORTING_WM_CHECK >&2 2>&1 || true
  ps -o pid,stat,wchan:32,args --ppid $$ >&2 || true
  xwininfo -root -tree 2>&1 | grep -iE 'target|twin|edit|frame' | head -n 5 >&2 || true
}

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

display_known() { [[ -f $WORK/display && $(wc -l <"$WORK/display") -ge 1 ]]; }

xvfb_settled() { display_known || exited "$XVFB_PID"; }

# A display number nobody holds: no lock file, no socket file and no abstract
# socket. Xvfb's own search from :0 is not enough on a shared machine where a
# crashed session can leave a server whose lock file is gone.
display_free() {
  [[ ! -e /tmp/.X$1-lock && ! -e /tmp/.X11-unix/X$1 ]] &&
    ! grep -q "@/tmp/.X11-unix/X$1\$" /proc/net/unix
}

start_openbox() {
  openbox --sm-disable >"$WORK/openbox.out" 2>&1 &
  OPENBOX_PID=$!
  started $OPENBOX_PID
  wait_until "openbox to manage the screen" 15 wm_ready
}

# Starts Xvfb on a free display and, unless told "bare", openbox.
start_session() {
  local n=$((100 + RANDOM % 800)) tries
  for ((tries = 0; tries < 20; tries++, n = 100 + RANDOM % 800)); do
    display_free "$n" || continue
    rm -f "$WORK/display"
    # -noreset: by default the server resets whenever its last client leaves,
    # and a window manager that connects during the reset never manages a
    # window (the polling xprop is often that last client).
    Xvfb ":$n" -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$WORK/display" \
      >"$WORK/xvfb.out" 2>&1 &
    XVFB_PID=$!
    started $XVFB_PID
    wait_until "Xvfb to start" 15 xvfb_settled
    display_known && break
  done
  display_known || fail "no free display for Xvfb"
  DISPLAY=":$(head -n1 "$WORK/display")"
  export DISPLAY
  [[ ${1:-} == bare ]] || start_openbox
}

ready_line() { grep -q '^ready' "$WORK/$1.out" 2>/dev/null; }

# openbox 3.6 can leave a map request that arrived during its start-up in
# Xlib's queue and sleep on the socket until the next event comes: a root
# property change is that event.
nudge_wm() {
  [[ -n ${OPENBOX_PID:-} ]] || return 0
  xprop -root -f _QUILLFEN_NUDGE 32c -set _QUILLFEN_NUDGE "$(now_ms)" 2>/dev/null || true
}

target_mapped() { ready_line "$1" || { nudge_wm; false; }; }

# start_target <name> [target options...]: a target window logging the close
# requests it receives to $WORK/<name>.log; sets TARGET_PID[name] and
# TARGET_ID[name].
declare -A TARGET_PID TARGET_ID
start_target() {
  local name=$1
  shift
  : >"$WORK/$name.log"
  "$HELPERS/quillfen_x11_target" --log "$WORK/$name.log" "$@" >"$WORK/$name.out" 2>&1 &
  TARGET_PID[$name]=$!
  started $!
  wait_until "target $name to map" 20 target_mapped "$name"
  # shellcheck disable=SC2034 # read by the scripts that source this file
  TARGET_ID[$name]=$(awk '/^ready/ {print $2; exit}' "$WORK/$name.out")
}

requests_of() { wc -l <"$WORK/$1.log"; }
never_asked() { [[ ! -s $WORK/$1.log ]]; }
target_closed() { exited "${TARGET_PID[$1]}"; }
asked() { [[ -s $WORK/$1.log ]]; }

# start_sweeper <rule file> [sweeper options...]
start_sweeper() {
  "$HELPERS/quillfen_sweeper" "$@" >"$WORK/sweeper.out" 2>&1 &
  SWEEPER_PID=$!
  started $SWEEPER_PID
  wait_until "the sweeper to connect" 10 ready_line sweeper
}

stop_sweeper() {
  kill -TERM "$SWEEPER_PID"
  local status=0
  wait "$SWEEPER_PID" || status=$?
  [[ $status -eq 0 ]] || fail "sweeper exited with $status on SIGTERM"
}
