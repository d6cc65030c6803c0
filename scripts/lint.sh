#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Velmora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails on a formatting difference from .clang-format or a clang-tidy finding (.clang-tidy) in
# the program's sources under src/. Takes the build folder whose compile_commands.json tidy
# reads (default build).
#
#   scripts/lint.sh [build folder]        check
#   scripts/lint.sh --fix-format          rewrite every C++ file in the tree to .clang-format
set -euo pipefail
cd "$(dirname "$0")/.."

cxx_files() { git ls-files -- "$@" | grep -E '\.(h|cpp)$'; }

if [ "${1:-}" = "--fix-format" ]; then
  cxx_files src tests bench fuzz tools packaging | xargs clang-format -i
  exit 0
fi
build=${1:-build}
[ -f "$build/compile_commands.json" ] || { echo "lint: no $build/compile_commands.json" >&2; exit 2; }

status=0
echo "== clang-format"
if ! cxx_files src | xargs clang-format --dry-run --Werror; then
  echo "lint: files in src/ differ from .clang-format (scripts/lint.sh --fix-format rewrites them)" >&2
  status=1
fi

echo "== clang-tidy"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Every source file of the program, each with the headers of src/ it includes.
mapfile -t sources < <(cxx_files src | grep '\.cpp$')
if ! run-clang-tidy -p "$build" -j "$(nproc)" -quiet "${sources[@]/#/$PWD/}" >"$log" 2>&1 ||
   grep -qE '(warning|error):' "$log"; then
  grep -E -A3 '(warning|error):' "$log" >&2 || cat "$log" >&2
  echo "lint: clang-tidy findings in src/" >&2
  status=1
fi
exit "$status"
