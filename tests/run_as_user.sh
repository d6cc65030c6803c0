#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Velmora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the store and widget tests of a build once more as an ordinary user (uid and gid 65534,
# no supplementary groups), so that they meet the permission checks a user at a desktop meets.
# Must be started as root. Usage: tests/run_as_user.sh [build folder, default build]
#
# The clone may lie where that user cannot pass (under a home of mode 0700), so the test
# programs are copied into a fresh world-readable temporary folder and run from there; they
# need nothing else of the clone. The screenshot tests, which write into the build folder, are
# left out of this run.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

if [ "$(id -u)" != 0 ]; then
  echo "$0: must run as root, to act as uid 65534" >&2
  exit 2
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
for suite in store widgets; do
  install -m 755 "$build/tests/${suite}_tests" "$scratch/"
done

status=0
for suite in store widgets; do
  echo "== ${suite}_tests as uid 65534"
  (cd "$scratch" &&
    setpriv --reuid=65534 --regid=65534 --clear-groups --reset-env \
      env TMPDIR=/tmp "./${suite}_tests" --gtest_brief=1 --gtest_filter='-*Screenshot*') ||
    status=1
done
exit "$status"
