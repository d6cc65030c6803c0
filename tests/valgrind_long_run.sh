#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Velmora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the long-run widget test for a short virtual time under valgrind's memcheck and fails on
# a memory error or a definite leak.
# Usage: tests/valgrind_long_run.sh <widgets_tests binary> [virtual minutes, 10 unless given]
set -euo pipefail
binary=${1:?usage: $0 <widgets_tests binary> [virtual minutes]}
minutes=${2:-10}
# The test binary's own knob; the program reads no environment.
export VELMORA_LONG_RUN_MINUTES=$minutes
exec "${VALGRIND:-valgrind}" --tool=memcheck --error-exitcode=1 \
  --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite \
  --num-callers=40 \
  "$binary" --gtest_filter='LongRunTest.*'
