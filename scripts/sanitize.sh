#!/usr/bin/env bash
# Builds Korvel with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (RelWithDebInfo), runs every CTest program on the embedded engine
# and counts the sanitizers' reports. Prints the count; exits non-zero when
# there is any report or any test fails.
#
# Where the reports land: AddressSanitizer writes to files under the run's log
# folder (log_path); UndefinedBehaviorSanitizer, whose runtime is then the
# AddressSanitizer one, writes to the program's own output, which CTest keeps in
# build-asan/Testing/Temporary/LastTest.log. Both are counted.
#
# app.signal_test starts the real program with the scripted user loaded through
# LD_PRELOAD; a sanitized program needs its sanitizer's runtime as the first
# library of all, so the test puts the runtime its own process runs with in
# front of the scripted user (LD_PRELOAD=libasan.so...:...), and runs here.
# app.demo_test is left out: it starts scripts/demo.sh with that LD_PRELOAD, so
# bash and every tool the script runs before the program would carry the
# sanitizer runtime too, and bash hangs at its start with it.
#
# Leak detection is off (detect_leaks=0): a test program ends with what Qt keeps
# for the whole process (the application's fonts, styles, platform plugin) and
# with fbclient's per-process allocations still held, and the stacks of our own
# allocations run through Qt's event loop too, so no suppression narrow enough
# to name only third-party frames would separate the two. Use after free,
# overflows and undefined behaviour are what this run is for. There is no
# suppression file: with leak detection off, neither Qt nor fbclient reports
# anything of its own here; one that does later is suppressed by a file that
# names its library's frames alone, never ours.
#
# Extra arguments go to CTest (e.g. -R widgets).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=${KORVEL_SANITIZE_BUILD_DIR:-build-asan}
case $build in /*) ;; *) build="$top/$build" ;; esac
jobs=${KORVEL_SANITIZE_JOBS:-4}

flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_SERVER_TESTS=OFF "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" -j"$jobs"

logs="$build/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"
export ASAN_OPTIONS="log_path=$logs/asan:detect_leaks=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=0"

status=0
ctest --test-dir "$build" -j"$jobs" --output-on-failure -E '^app\.demo_test$' "$@" || status=$?

# One report: an AddressSanitizer "ERROR:" header or an UndefinedBehaviorSanitizer
# "runtime error:" line, in the log files and in every test's output.
count() {
  { grep -E -h -c '^==[0-9]+==ERROR: AddressSanitizer|runtime error:' "$@" 2>/dev/null || true; } |
    awk '{ n += $1 } END { print n + 0 }'
}
from_logs=0
if compgen -G "$logs/asan*" >/dev/null; then from_logs=$(count "$logs"/asan*); fi
from_output=$(count "$build/Testing/Temporary/LastTest.log")
reports=$((from_logs + from_output))

echo "Sanitizer reports: $reports ($from_logs in $logs, $from_output in the tests' output)"
if [ "$reports" -ne 0 ]; then
  [ "$from_logs" -eq 0 ] || grep -E -l '^==[0-9]+==ERROR: AddressSanitizer|runtime error:' "$logs"/asan* >&2 || true
  [ "$from_output" -eq 0 ] || grep -E 'runtime error:|ERROR: AddressSanitizer' "$build/Testing/Temporary/LastTest.log" | sort | uniq -c >&2
  exit 1
fi
exit "$status"
