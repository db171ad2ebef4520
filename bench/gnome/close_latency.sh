#!/usr/bin/env bash
# Close request to window gone on a headless GNOME Shell 43 with the window
# bridge extension: ROUNDS times, a native window (our xdg-shell client) and
# an XWayland window (xlogo) are opened, asked to close through
# platform/gnome, and timed from the request to the extension's
# WindowClosed (the sweeper's "gone" line). Then the real program: Quillfen
# with a rule runs while ROUNDS matching native windows open one after the
# other, and the session bus is watched (dbus-monitor): each window's
# WindowOpened, Quillfen's CloseWindow for it and its WindowClosed, so the
# times are the bus's own, with nothing added to the program. Prints min,
# median and max of each.
# Usage: close_latency.sh <sweeper> <wayland client> <extension folder> <quillfen> [rounds]
SWEEPER=$1
WL_CLIENT=$2
EXTENSION=$3
QUILLFEN=$4
ROUNDS=${5:-15}
# shellcheck source=../../tests/e2e/gnome_shell/gnome_session.sh
source "$(dirname "$0")/../../tests/e2e/gnome_shell/gnome_session.sh"

prepare_session "$EXTENSION"
start_sweeper "$SWEEPER" --wait-ms 60000
start_shell
wait_until "the sweeper to find the extension" 30 sweeper_ready

# close_one <class> <title> <command...>: prints the microseconds from the
# request to the window's WindowClosed.
close_one() {
  local class=$1 title=$2 handle
  shift 2
  env "$MARK" "$@" >/dev/null 2>&1 7>&- &
  started $!
  wait_until "$title to be listed" 20 listed "$class" "$title"
  handle=$(handle_of "$class" "$title")
  local before
  before=$(wc -l <"$WORK/sweeper.out")
  printf 'close %s\n' "$handle" >&7
  wait_until "$title to be gone" 20 reply_after "$before" "^gone $handle "
  tail -n +"$((before + 1))" "$WORK/sweeper.out" | awk -v h="$handle" '$1 == "gone" && $2 == h {print $3; exit}'
}

summary() {
  sort -n | awk -v what="$1" '{t[NR] = $1}
    END {printf "%-9s %2d windows: min %.1f ms, median %.1f ms, max %.1f ms\n",
         what, NR, t[1] / 1000, t[int((NR + 1) / 2)] / 1000, t[NR] / 1000}'
}

for ((n = 0; n < ROUNDS; n++)); do
  close_one org.quillfen.bench "Native $n" "$WL_CLIENT" --app-id org.quillfen.bench --title "Native $n"
done | summary native
for ((n = 0; n < ROUNDS; n++)); do
  close_one XLogo xlogo xlogo
done | summary XWayland

# --- The real program -----------------------------------------------------
exec 7>&- # the library sweeper is done
env "$MARK" dbus-monitor --session "type='signal',interface='org.quillfen.WindowBridge1'" \
  "type='method_call',interface='org.quillfen.WindowBridge1',member='CloseWindow'" \
  >"$WORK/monitor.out" 2>&1 &
started $!
wait_until "dbus-monitor" 10 grep -q 'NameAcquired\|member=NameLost\|^signal' "$WORK/monitor.out"
mkdir "$WORK/bin"
cp "$QUILLFEN" "$WORK/bin/quillfen"
write_rules "$WORK/bin/config.ini" "org.quillfen.program,"
env "$MARK" "$WORK/bin/quillfen" >"$WORK/quillfen.out" 2>&1 &
started $!
wait_until "Quillfen's window" 20 grep -q 'member=WindowOpened' "$WORK/monitor.out"
for ((n = 0; n < ROUNDS; n++)); do
  env "$MARK" "$WL_CLIENT" --app-id org.quillfen.program --title "Program $n" >/dev/null 2>&1 &
  client=$!
  started $client
  wait_until "window $n to be closed by Quillfen" 20 exited "$client"
done
wait_until "the last WindowClosed" 10 eval '[[ $(grep -c "member=WindowClosed" "$WORK/monitor.out") -ge $ROUNDS ]]'
# Header lines carry the time and the member; the id is the next line's uint64.
awk '/^(signal|method call) time=/ {
       match($0, /time=[0-9.]+/); time = substr($0, RSTART + 5, RLENGTH - 5)
       member = $0; sub(/.*member=/, "", member); next
     }
     member != "" && $1 == "uint64" {
       if (member == "WindowOpened") opened[$2] = time
       else if (member == "CloseWindow") requested[$2] = time
       else if (member == "WindowClosed") gone[$2] = time
       member = ""
     }
     END {
       for (id in requested) if (id in gone) print (gone[id] - requested[id]) * 1e6 > "/dev/stderr"
       for (id in requested) if (id in opened) print (requested[id] - opened[id]) * 1e6
     }' "$WORK/monitor.out" 2>"$WORK/request_to_gone" >"$WORK/open_to_request"
summary "Quillfen, request to gone:" <"$WORK/request_to_gone"
summary "Quillfen, opened to request:" <"$WORK/open_to_request"
stop_session
