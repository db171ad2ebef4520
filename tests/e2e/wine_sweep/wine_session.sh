# shellcheck shell=bash
# Sourced by the Wine end-to-end scripts: a private X server with openbox and
# a private Wine prefix under the build folder, in the zh_CN locale (ANSI code
# page 936). Everything started here is stopped by process id on exit, even
# on failure. Expects $work (a folder of the build tree) to be set, and
# $target_exe for start_target.
: "${work:?}"

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
bash "$repo/scripts/ensure-locales.sh"

export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export WINEPREFIX=$work/wine-e2e-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

mkdir -p "$work"
run=$(mktemp -d "$work/run.XXXXXX")
xvfb_pid=
openbox_pid=
session_started=$SECONDS

end_session() {
  local status=$?
  wineserver -k >/dev/null 2>&1 || true
  [[ -n $openbox_pid ]] && kill "$openbox_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  if [[ $status -eq 0 ]]; then rm -rf "$run"; else echo "kept for inspection: $run" >&2; fi
  echo "session took $((SECONDS - session_started)) s"
  exit "$status"
}
trap end_session EXIT
# A timeout or Ctrl-C must still stop the display and the prefix's processes.
trap 'exit 143' TERM INT HUP

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# wait_for SECONDS WHAT COMMAND...: polls COMMAND every 100 ms until it
# succeeds; fails the test with WHAT when the deadline passes.
wait_for() {
  local deadline=$((SECONDS + $1)) what=$2
  shift 2
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.1
  done
}

now_ms() { date +%s%3N; }

file_has() { [[ -f $1 ]] && grep -q -- "$2" "$1"; }

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# try_display: one attempt at Xvfb plus openbox; false, with both stopped and
# their logs shown, when either does not come up within its deadline.
try_display() {
  local deadline
  : >"$run/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$run/display" >"$run/xvfb.log" 2>&1 &
  xvfb_pid=$!
  deadline=$((SECONDS + 20))
  until [[ -s $run/display ]]; do
    if ((SECONDS >= deadline)) || ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [[ -s $run/display ]]; then
    DISPLAY=:$(head -n1 "$run/display")
    export DISPLAY
    openbox --sm-disable >"$run/openbox.log" 2>&1 &
    openbox_pid=$!
    deadline=$((SECONDS + 15))
    until wm_running; do
      if ((SECONDS >= deadline)) || ! kill -0 "$openbox_pid" 2>/dev/null; then break; fi
      sleep 0.1
    done
    wm_running && return 0
  fi
  echo "display attempt failed (display '$(cat "$run/display")'):" >&2
  cat "$run/xvfb.log" "$run/openbox.log" >&2 2>/dev/null
  [[ -n $openbox_pid ]] && kill "$openbox_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  openbox_pid=''
  xvfb_pid=''
  return 1
}

# The machine is shared with other X tests: a second attempt on a fresh
# display gets past one that was disturbed.
start_display() {
  try_display || try_display || fail "no X display with openbox"
}

start_wine() {
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
      wineboot -i >/dev/null 2>&1
      wineserver -w
    fi
  ) 9>"$WINEPREFIX.lock"
}

# A Windows path for a file of the host.
win_path() { printf 'Z:%s' "${1//\//\\}"; }

# start_target NAME ARGS...: runs the target helper with its log in
# $run/NAME.log and waits until it says its window is shown.
start_target() {
  local name=$1
  shift
  wine "${target_exe:?}" --log "$(win_path "$run/$name.log")" "$@" >"$run/$name.out" 2>&1 &
  wait_for 60 "target window '$name'" file_has "$run/$name.log" '^ready '
}

# The first window of a fresh prefix can take over 10 s: open one before
# anything is timed.
warm_up() {
  start_target warm-up --class QuillfenWarmUp --title "warm-up" --at 900,600,200,120
}
