#!/usr/bin/env bash
# Runs the data layer's stop tests (a connection stopped from another thread
# while it waits, reads, closes and opens) under ThreadSanitizer, through the
# embedded engine and through the Firebird server on 127.0.0.1, into
# build-tsan/ (or KORVEL_TSAN_BUILD_DIR), each KORVEL_TSAN_RUNS times
# (default 1). Extra arguments go to the test program. Exits non-zero when a
# test fails or the sanitizer reports anything that tests/platform/tsan.supp
# does not name.
#
# The server run needs its login: KORVEL_TEST_USER and KORVEL_TEST_PASSWORD
# (see scripts/test.sh); without them only the embedded run is made.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=${KORVEL_TSAN_BUILD_DIR:-build-tsan}
case $build in /*) ;; *) build="$top/$build" ;; esac

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" -j"${KORVEL_BUILD_JOBS:-4}" --target platform_database_test

# The client library is not built for the sanitizer: the lock-order check
# cannot see its locks taken in order and stops the embedded engine's
# creation of the test database, so it is off; races are still reported.
export TSAN_OPTIONS="suppressions=$top/tests/platform/tsan.supp detect_deadlocks=0 halt_on_error=0 exitcode=66 ${TSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen KORVEL_SOURCE_DIR="$top" KORVEL_BINARY_DIR="$build"
filter='LostConnectionTest.StoppedFromAnotherThread*'

# Each run a process of its own (a fresh test database), KORVEL_TSAN_RUNS times.
status=0
run() {
  for i in $(seq 1 "${KORVEL_TSAN_RUNS:-1}"); do
    echo "== $1, run $i"
    if ! "$build/tests/platform/platform_database_test" --gtest_filter="$filter" "${@:2}"; then
      status=1
    fi
  done
}
run "embedded engine" "$@"
if [ -n "${KORVEL_TEST_PASSWORD:-}" ]; then
  KORVEL_TEST_SERVER=localhost run "server on 127.0.0.1" "$@"
else
  echo "== server on 127.0.0.1: skipped (no KORVEL_TEST_PASSWORD)"
fi
exit $status
