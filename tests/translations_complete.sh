#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Velmora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the translation files of translations/ are behind the sources: a text of the
# program's own that no file holds yet, one that the sources no longer have, or one left without
# a translation. lupdate reads the sources into copies of the files, which must come out as the
# files are.
# Usage: tests/translations_complete.sh <lupdate> <source folder>
set -euo pipefail
lupdate=${1:?usage: $0 <lupdate> <source folder>}
source_dir=${2:?usage: $0 <lupdate> <source folder>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$source_dir"/translations/*.ts "$work"/
mapfile -t sources < <(find "$source_dir/src/kit" "$source_dir/src/Unit1" "$source_dir/src/Unit2" \
                         -name '*.cpp' | sort)
# The options of the build's update_translations target (translations/CMakeLists.txt).
"$lupdate" -silent -tr-function-alias translate+=Tr -locations none -no-obsolete \
  "${sources[@]}" -ts "$work"/*.ts

status=0
for file in "$source_dir"/translations/*.ts; do
  name=$(basename "$file")
  if ! diff -u "$file" "$work/$name"; then
    echo "$name is behind the sources: cmake --build build --target update_translations" >&2
    status=1
  fi
  if grep -n 'type="unfinished"' "$file"; then
    echo "$name has texts without a translation" >&2
    status=1
  fi
done
exit "$status"
