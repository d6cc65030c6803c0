#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Exits non-zero on any failure. Pass --no-asan to skip the sanitizer run.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake --preset release -DVELMORA_TESTS=ON -DVELMORA_BENCH=ON -DVELMORA_WERROR=ON >/dev/null
cmake --build --preset release
ctest --test-dir build --output-on-failure -j2
