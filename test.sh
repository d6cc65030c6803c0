#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then runs the unit and
# widget tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Exits non-zero on any failure. Pass --no-asan to skip the sanitizer run, or --screenshots to
# build and only draw the pictures of the windows into build/screenshots/ (no tests run).
set -euo pipefail
cd "$(dirname "$0")"

asan=1
screenshots=0
for arg in "$@"; do
  case "$arg" in
    --no-asan) asan=0 ;;
    --screenshots) screenshots=1 ;;
    *) echo "usage: $0 [--no-asan | --screenshots]" >&2; exit 2 ;;
  esac
done

scripts/deps.sh
cmake --preset release -DVELMORA_TESTS=ON -DVELMORA_BENCH=ON -DVELMORA_WERROR=ON >/dev/null
cmake --build --preset release

if [ "$screenshots" = 1 ]; then
  build/tests/screenshots
  echo "Pictures in $PWD/build/screenshots/"
  exit 0
fi
ctest --test-dir build --output-on-failure -j2

[ "$asan" = 1 ] || exit 0

# The sanitizer run: only the test programs are built, the end-to-end ones left out, since
# they drive the release program under Xvfb.
cmake --preset asan -DVELMORA_TESTS=ON >/dev/null
cmake --build --preset asan --target store_tests kit_tests widgets_tests

# Every report aborts its process, which fails its test. Reports also go to files, so that one
# from a child process a test forks, whose exit the test may not look at, fails the run too.
reports="$PWD/build-asan/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
status=0
ctest --test-dir build-asan -L 'store|kit|widgets' --output-on-failure -j2 || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  echo "Sanitizer reports:" >&2
  cat "$reports"/* >&2
  status=1
fi
exit "$status"
