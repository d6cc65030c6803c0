#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Velmora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs every benchmark, then prints one table of figures.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake --preset release -DVELMORA_BENCH=ON >/dev/null
cmake --build --preset release
export BENCH_TABLE="$PWD/build/bench/table.md"
rm -f "$BENCH_TABLE"
export QT_QPA_PLATFORM=offscreen
for b in build/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 "$@"
done
echo
echo "| figure | ours | baseline | ratio | target |"
echo "|---|---|---|---|---|"
cat "$BENCH_TABLE"
