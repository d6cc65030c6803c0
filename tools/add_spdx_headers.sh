#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Velmora developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Puts the copyright and licence lines at the head of every file the project keeps in git, in the
# comment form of the file's kind: after a "#!" line or an XML declaration, before anything else.
# A file that names its licence already is left as it is, so the script may be run any number of
# times. Files that cannot carry a comment (the sample texts, the fuzz corpus, JSON, the seeded
# settings file, Debian's changelog, the translations lupdate rewrites) are covered by
# .reuse/dep5 instead and skipped here, as are the licence texts themselves.
#
#   tools/add_spdx_headers.sh [file...]   # without files: every file git knows of
set -euo pipefail
cd "$(dirname "$0")/.."

# The lines below only name the lines to write: reuse is to read past them.
# REUSE-IgnoreStart
copyright="SPDX-FileCopyrightText: 2026 The Velmora developers"
# The licence of a file: the AppStream metadata is CC0, as AppStream asks; all else the GPL.
licence_of() {
  case "$1" in
    *.metainfo.xml) echo "SPDX-License-Identifier: CC0-1.0" ;;
    *) echo "SPDX-License-Identifier: GPL-3.0-or-later" ;;
  esac
}
# REUSE-IgnoreEnd

# The comment form for a file: "prefix|suffix", or nothing for a file to skip.
style() {
  local path=$1 name=${1##*/}
  case "$path" in
    LICENSES/* | .reuse/* | To_read/* | fuzz/corpus/* | packaging/Config.ini | packaging/changelog | \
      translations/*.ts)
      return ;;
    packaging/copyright) return ;;  # Debian's copyright file says it in its own form
  esac
  case "$name" in
    *.cpp | *.h | *.c | *.hpp | *.cc) echo "// |" ;;
    *.md | *.xml) echo "<!-- | -->" ;;
    *.1) echo '.\" |' ;;
    CMakeLists.txt) echo "# |" ;;
    *.json | *.png | *.jpg | *.svg | *.gz | *.txt) return ;;
    *.cmake | *.sh | *.py | *.toml | *.yml | *.yaml | *.desktop | .gitignore | .clang-format | \
      .clang-tidy | .git-blame-ignore-revs) echo "# |" ;;
    *)
      # Scripts without an extension: by their "#!" line.
      if head -c 2 "$path" | grep -q '^#!'; then echo "# |"; fi ;;
  esac
}

annotate() {
  local path=$1 form prefix suffix first
  [ -f "$path" ] && [ ! -L "$path" ] || return 0
  form=$(style "$path")
  [ -n "$form" ] || return 0
  head -n 12 "$path" | grep -q "SPDX-License-Identifier:" && return 0
  prefix=${form%%|*}
  suffix=${form#*|}
  local header licence
  licence=$(licence_of "$path")
  header=$(printf '%s%s%s\n%s%s%s' "$prefix" "$copyright" "$suffix" "$prefix" "$licence" "$suffix")
  first=$(head -n 1 "$path")
  local fresh
  fresh=$(mktemp "$path.XXXXXX")
  case "$first" in
    '#!'* | '<?xml'*)
      { printf '%s\n' "$first"; printf '%s\n' "$header"; tail -n +2 "$path"; } >"$fresh" ;;
    *)
      { printf '%s\n' "$header"; cat "$path"; } >"$fresh" ;;
  esac
  chmod --reference="$path" "$fresh"
  mv -f "$fresh" "$path"
  echo "annotated $path"
}

if [ "$#" -gt 0 ]; then
  for path in "$@"; do annotate "$path"; done
else
  git ls-files -z | while IFS= read -r -d '' path; do annotate "$path"; done
fi
