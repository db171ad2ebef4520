#!/bin/bash
# Runs a Windows unit-test program under Wine with a display, so that its
# cases that need real windows run instead of skipping; any skip of a case
# that needs a window fails the test.
# usage: on_display_test.sh TEST_EXE WORK_DIR
set -euo pipefail
test_exe=$1 work=$2
# shellcheck source=wine_session.sh
source "$(dirname "$0")/wine_session.sh"

start_display
start_wine
status=0
wine "$test_exe" >"$run/gtest.out" 2>&1 || status=$?
tr -d '\r' <"$run/gtest.out"
((status == 0)) || fail "$(basename "$test_exe") failed with status $status"
grep -q '^\[  SKIPPED \] TopLevelWindow' <(tr -d '\r' <"$run/gtest.out") &&
  fail "cases that need a window skipped although a display is there"
echo "PASS"
