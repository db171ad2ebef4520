#!/bin/bash
# Runs a Windows program under Wine in the build's own prefix.
# The prefix is made once, under a lock, so parallel tests do not race on it.
set -u
build_dir=${QUILLFEN_WINE_BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build/windows}
export WINEPREFIX=${WINEPREFIX:-$build_dir/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
