#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Velmora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails on a formatting difference from .clang-format or a clang-tidy finding (.clang-tidy, and
# the .clang-tidy of a folder where it turns a check off) in the C++ files of the whole tree:
# the program under src/, and tests/, bench/, fuzz/ and tools/. Takes the build folder whose
# compile_commands.json tidy reads (default build).
#
#   scripts/lint.sh [build folder]        check
#   scripts/lint.sh --fix-format          rewrite every C++ file in the tree to .clang-format
set -euo pipefail
cd "$(dirname "$0")/.."

folders=(src tests bench fuzz tools packaging)
cxx_files() { git ls-files -- "${folders[@]}" | grep -E '\.(h|cpp)$'; }

if [ "${1:-}" = "--fix-format" ]; then
  cxx_files | xargs clang-format -i
  exit 0
fi
build=${1:-build}
database="$build/compile_commands.json"
[ -f "$database" ] || { echo "lint: no $database" >&2; exit 2; }

status=0
echo "== clang-format"
if ! cxx_files | xargs clang-format --dry-run --Werror; then
  echo "lint: files differ from .clang-format (scripts/lint.sh --fix-format rewrites them)" >&2
  status=1
fi

echo "== clang-tidy"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Every source file, each with the headers of the tree it includes; the generated files of the
# build folder are left out.
mapfile -t sources < <(cxx_files | grep '\.cpp$' | sed "s|^|$PWD/|")
# A source the build does not compile would be skipped without a word.
for source in "${sources[@]}"; do
  if ! grep -qF "\"file\": \"$source\"" "$database"; then
    echo "lint: ${source#"$PWD/"} has no compile command in $database" >&2
    status=1
  fi
done
if ! run-clang-tidy -p "$build" -j "$(nproc)" -quiet \
       -header-filter="^$PWD/($(IFS='|'; echo "${folders[*]}"))/" "${sources[@]}" >"$log" 2>&1 ||
   grep -qE '(warning|error):' "$log"; then
  grep -E -A3 '(warning|error):' "$log" >&2 || cat "$log" >&2
  echo "lint: clang-tidy findings" >&2
  status=1
fi
exit "$status"
