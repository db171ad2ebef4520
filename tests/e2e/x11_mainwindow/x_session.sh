# Sourced by the main window's end-to-end test, screenshot and benchmark:
# a throwaway Xvfb with openbox, stopped by process id whatever happens.
# Needs: WORK (a scratch folder). Sets DISPLAY.

X_PIDS=()

stop_x_session() {
  X_SESSION_UP=
  local pid
  for pid in "${X_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${X_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  X_PIDS=()
}

# poll_until SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds.
poll_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    nudge_wm
    sleep 0.05
  done
}

# openbox 3.6 can leave a map request that arrived during its start-up in
# Xlib's queue and sleep on the socket until the next event comes (seen when
# other suites load the machine): once the session is up, every turn of a
# poll sends it one, a root property change.
nudge_wm() {
  [[ -n ${X_SESSION_UP:-} ]] || return 0
  xprop -root -f _QUILLFEN_NUDGE 32c -set _QUILLFEN_NUDGE "$SECONDS" 2>/dev/null || true
}

start_x_session() {
  # Xvfb only: never the Wayland compositor the caller may run in.
  unset WAYLAND_DISPLAY
  # -displayfd picks a free display number and writes it once it listens.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -dpi 96 -nolisten tcp 3>"$WORK/display" \
    >"$WORK/xvfb.log" 2>&1 &
  X_PIDS+=($!)
  poll_until 20 grep -qx '[0-9][0-9]*' "$WORK/display" || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$WORK/display")"
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  X_PIDS+=($!)
  poll_until 20 wm_ready || { echo "openbox did not start" >&2; return 1; }
  X_SESSION_UP=1
}

wm_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
