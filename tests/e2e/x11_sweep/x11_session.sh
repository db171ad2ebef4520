# shellcheck shell=bash
# Sourced by the X11 end-to-end scripts: a throwaway Xvfb with openbox, the
# processes a test starts, and waiting with deadlines. Everything started is
# stopped by process id when the script exits, pass or fail.
set -euo pipefail
# Rule files, titles and xmessage's arguments are UTF-8; a fresh machine may
# have no locale set at all.
export LC_ALL=C.UTF-8

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillfen-x11.XXXXXX")
STARTED=()

session_cleanup() {
  local i
  for ((i = ${#STARTED[@]} - 1; i >= 0; i--)); do
    kill "${STARTED[i]}" 2>/dev/null || true
  done
  # fluxbox 1.3.5 can sleep through SIGTERM when its server goes at the
  # same moment: whatever is still there after 5 s is killed.
  local deadline=$(($(date +%s%3N) + 5000))
  for ((i = ${#STARTED[@]} - 1; i >= 0; i--)); do
    while [[ -e /proc/${STARTED[i]} ]] && ! exited "${STARTED[i]}" && (($(date +%s%3N) < deadline)); do
      sleep 0.05
    done
    exited "${STARTED[i]}" || kill -KILL "${STARTED[i]}" 2>/dev/null || true
    wait "${STARTED[i]}" 2>/dev/null || true
  done
  rm -rf "$WORK"
}
trap session_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -n ${DISPLAY:-} ]]; then
    echo "--- display $DISPLAY" >&2
    xprop -root _NET_CLIENT_LIST _NET_SUPPORTING_WM_CHECK >&2 2>&1 || true
    ps -o pid,stat,wchan:32,args --ppid $$ >&2 || true
    xwininfo -root -tree 2>&1 | grep -iE 'target|twin|edit|frame' | head -n 5 >&2 || true
  fi
  for log in "$WORK"/*.out "$WORK"/*.log; do
    [[ -s $log ]] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

now_ms() { date +%s%3N; }

# wait_until <what> <seconds> <command...>: polls the command every 50 ms.
wait_until() {
  local what=$1 seconds=$2
  shift 2
  local deadline=$(($(now_ms) + seconds * 1000))
  until "$@"; do
    (($(now_ms) < deadline)) || fail "timed out after ${seconds}s waiting for $what"
    sleep 0.05
  done
}

# holds_for <milliseconds> <command...>: the command stays true the whole time.
holds_for() {
  local ms=$1
  shift
  local end=$(($(now_ms) + ms))
  while (($(now_ms) < end)); do
    "$@" || return 1
    sleep 0.1
  done
}

# A background process of ours; its pid is remembered for the cleanup.
started() { STARTED+=("$1"); }

exited() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [[ $state == Z ]]
}

running() { ! exited "$1"; }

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

# Rules as the program stores them: CRLF lines, section [Quillfen].
write_rules() {
  local file=$1
  shift
  {
    printf '[Quillfen]\r\n'
    local n=0 rule
    for rule in "$@"; do
      printf '%d=%s\r\n' "$n" "$rule"
      n=$((n + 1))
    done
  } >"$file.tmp"
  mv "$file.tmp" "$file"
}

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
