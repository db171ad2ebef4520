# shellcheck shell=bash
# Sourced by the session scripts of the end-to-end suites (X11 under Xvfb,
# headless Wayland compositors): a scratch folder, the processes a test
# starts, stopped by process id when the script exits, pass or fail, waiting
# with deadlines, and the rules file as the program writes it.
#
# The including script calls session_begin <kind>; it may set FAIL_CONTEXT
# (printed with every failure) and define session_fail_details (more to
# print on failure).
set -euo pipefail
# Rule files, titles and arguments are UTF-8; a fresh machine may have no
# locale set at all.
export LC_ALL=C.UTF-8

STARTED=()

# session_begin <kind>: $WORK, removed at the end with everything started.
session_begin() {
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillfen-$1.XXXXXX")
  trap session_cleanup EXIT
}

session_cleanup() {
  local i
  for ((i = ${#STARTED[@]} - 1; i >= 0; i--)); do
    kill "${STARTED[i]}" 2>/dev/null || true
  done
  # fluxbox 1.3.5 can sleep through SIGTERM when its server goes at the
  # same moment: whatever is still there after 5 s is killed.
  local deadline=$(($(now_ms) + 5000))
  for ((i = ${#STARTED[@]} - 1; i >= 0; i--)); do
    while [[ -e /proc/${STARTED[i]} ]] && ! exited "${STARTED[i]}" && (($(now_ms) < deadline)); do
      sleep 0.05
    done
    exited "${STARTED[i]}" || kill -KILL "${STARTED[i]}" 2>/dev/null || true
    wait "${STARTED[i]}" 2>/dev/null || true
  done
  # QUILLFEN_KEEP_WORK=1 keeps the logs for a look after a failure.
  if [[ -n ${QUILLFEN_KEEP_WORK:-} ]]; then echo "kept: $WORK" >&2; else rm -rf "$WORK"; fi
}

fail() {
  echo "FAIL${FAIL_CONTEXT:+ ($FAIL_CONTEXT)}: $*" >&2
  if declare -F session_fail_details >/dev/null; then session_fail_details || true; fi
  local log
  for log in "$WORK"/*.out "$WORK"/*.log; do
    [[ -s $log ]] && { echo "--- $log" >&2; tail -n 25 "$log" >&2; }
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
  local end=$(($(now_ms) + $1))
  shift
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
