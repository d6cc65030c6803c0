#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Velmora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test, then runs the unit and
# widget tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Before the tests, scripts/lint.sh checks the C++ files of the tree (src/, tests/, bench/, fuzz/,
# tools/) against .clang-format and .clang-tidy, and reuse checks that every file names its
# copyright and licence.
# Exits non-zero on any failure. Pass --no-asan to skip the sanitizer run, --no-lint to skip the
# lint, or --screenshots to build and only draw the pictures of the windows into
# build/screenshots/ (no tests run).
#
# --package instead builds the Debian package (./package.sh) and runs the package test alone: it
# installs the package with apt-get, runs the installed command as an ordinary user under Xvfb,
# and removes the package again. Installing needs root; as another user it is skipped.
set -euo pipefail
cd "$(dirname "$0")"

asan=1
lint=1
package=0
screenshots=0
for arg in "$@"; do
  case "$arg" in
    --no-asan) asan=0 ;;
    --no-lint) lint=0 ;;
    --package) package=1 ;;
    --screenshots) screenshots=1 ;;
    *) echo "usage: $0 [--no-asan] [--no-lint] | --package | --screenshots" >&2; exit 2 ;;
  esac
done

if [ "$package" = 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "test.sh --package: skipped: the test installs the package with apt-get, which needs root"
    exit 0
  fi
  ./package.sh
  scripts/deps.sh
  cmake --preset release -DVELMORA_TESTS=ON -DVELMORA_BENCH=ON -DVELMORA_WERROR=ON >/dev/null
  cmake --build --preset release --target package_tests
  ctest --test-dir build -L package --output-on-failure
  exit 0
fi

scripts/deps.sh
cmake --preset release -DVELMORA_TESTS=ON -DVELMORA_BENCH=ON -DVELMORA_WERROR=ON >/dev/null
cmake --build --preset release

if [ "$screenshots" = 1 ]; then
  build/tests/screenshots
  echo "Pictures in $PWD/build/screenshots/"
  exit 0
fi
if [ "$lint" = 1 ]; then
  scripts/lint.sh build
  reuse lint >build/reuse-lint.log 2>&1 || { cat build/reuse-lint.log >&2; exit 1; }
fi
# The package test installs the package; it runs only with --package.
ctest --test-dir build -LE package --output-on-failure -j2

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
