#!/usr/bin/env bash
# Runs the threaded tests under ThreadSanitizer; then builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test, and every benchmark once, briefly, so that a
# broken benchmark shows. Warnings are errors in both trees. No optimised tree is built here: a
# second compile of everything would be a third of a cold build, and the benchmarks' smoke runs
# need only run, which they do under the sanitizers as well.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/enable-hooks.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# The tests' temporary folders in memory where there is room: settings files are replaced safely
# (written, flushed to the disk, renamed), and on a busy disk the flushes alone doubled the time
# of the tests that write settings. tmpfs keeps every other behaviour of the files.
if [[ -d /dev/shm && -w /dev/shm ]] && (($(df --output=avail -k /dev/shm | tail -1) > 1048576)); then
  TMPDIR=$(mktemp -d /dev/shm/orvane-tests.XXXXXX)
  # Open to every user, as /tmp is: a test runs a child as a user of its own.
  chmod 1777 "$TMPDIR"
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi

# ThreadSanitizer over the threads of the simulated board, the simulated USB controller, the
# controller library, the USB link library's watchdog, the version tool's USB reader, the
# drawing layer's line batches, the layer arrays' memory and the profile files' writer thread:
# only their libraries and the tests labelled threads are built, so the tree stays small and
# rebuilds fast.
# Any report fails the test that made it, but for races inside Qt's own libraries, which are not
# built with the sanitizer, so that their atomics are hidden from it (tests/tsan.supp); a test
# shows that a race of ours that Qt calls into is still reported.
# The list holds every test labelled threads.
tsan_tests=(test_platform_drivers test_controller_board test_controller_queue test_controller_errors
  test_controller_exports step40_board_test job_on_board_test two_axis_board_test
  test_tessel test_kmx40ver tsan_race_through_qt test_platform_gdi layer_memory_test
  test_platform_profile_writeback)
CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true cmake -S "$root" -B "$root/build/tsan" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DORVANE_TSAN=ON -DORVANE_WERROR=ON -DORVANE_BENCHMARKS=OFF -DORVANE_UNITY_LIBS=ON
CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true cmake --build "$root/build/tsan" --target "${tsan_tests[@]}"
(cd "$root/build/tsan" && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp" \
  ctest -L threads --output-on-failure --timeout 600 -j "$jobs")

"$root/scripts/build.sh" test -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON -DORVANE_WERROR=ON \
  -DORVANE_BENCH_TESTS=ON -DORVANE_UNITY_LIBS=ON
cd "$root/build/test"
# The leak checker's own bookkeeping of dynamic TLS is off: GCC 12's runtime takes a TLS block that
# malloc happens to place 16 bytes into a page for an old glibc's block with a header, reads a
# start and a size from the bytes before it and crashes scanning them at exit. The TLS of libraries
# loaded at run time (print and picture plug-ins and what they pull in) is still scanned: glibc
# keeps it in heap blocks that the thread's own descriptor leads to.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The sanitizer run comes last: its closing line is the summary that CI reads.
ctest --output-on-failure --timeout 600 -j "$jobs"
