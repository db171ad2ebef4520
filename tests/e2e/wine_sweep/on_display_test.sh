#!/bin/bash
# Runs a Windows unit-test program under Wine with a display, so that its
# cases that need real windows (its own, and the target helper's in another
# process) run instead of skipping; any skip of such a case fails the test.
# usage: on_display_test.sh TEST_EXE TARGET_EXE WORK_DIR
set -euo pipefail
test_exe=$1 target_exe=$2 work=$3
# shellcheck source=wine_session.sh
source "$(dirname "$0")/wine_session.sh"

start_display
start_wine
QUILLFEN_TARGET_EXE=$(win_path "$target_exe")
export QUILLFEN_TARGET_EXE
status=0
wine "$test_exe" >"$run/gtest.out" 2>&1 || status=$?
tr -d '\r' <"$run/gtest.out"
((status == 0)) || fail "$(basename "$test_exe") failed with status $status"
grep -Eq '^\[  SKIPPED \] (TopLevelWindow|TargetProcess)' <(tr -d '\r' <"$run/gtest.out") &&
  fail "cases that need a window skipped although a display is there"
echo "PASS"
