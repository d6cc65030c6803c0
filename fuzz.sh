#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Velmora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang's libFuzzer and runs each for the given number of seconds
# (30 by default) on a fresh copy of its seed corpus, then prints what each run reached.
# Exits non-zero when any target finds a crash, a leak, a sanitizer report or a hang.
set -euo pipefail
cd "$(dirname "$0")"

seconds="${1:-30}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [seconds per target]" >&2
  exit 2
fi

scripts/deps.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work="$PWD/build-fuzz/runs"
rm -rf "$work"
mkdir -p "$work"
targets=(fuzz_text_store fuzz_ini fuzz_jpeg)
summary=()
failed=0
for target in "${targets[@]}"; do
  corpus="$work/corpus/$target"
  mkdir -p "$corpus" "$work/artifacts"
  cp fuzz/corpus/"$target"/* "$corpus"/
  options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=30
           -artifact_prefix="$work/artifacts/$target-")
  # A picture's header may claim up to the loader's pixel bound; the decode must stay far
  # below these limits all the same.
  if [ "$target" = fuzz_jpeg ]; then options+=(-rss_limit_mb=2048 -malloc_limit_mb=512); fi
  log="$work/$target.log"
  echo "== $target: ${seconds}s"
  status=0
  build-fuzz/fuzz/"$target" "${options[@]}" "$corpus" >"$log" 2>&1 || status=$?

  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  final=$(grep -E '^#[0-9]+[[:space:]]+(DONE|NEW|REDUCE|pulse|INITED)' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$final")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$final")
  corp=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$final")
  line=$(printf '%-16s %10s executions  cov: %-5s ft: %-6s corpus: %s' \
    "$target" "${executions:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}")
  if [ "$status" -ne 0 ]; then
    failed=1
    line+="  FAILED (exit $status)"
    echo "$target failed; the end of its log ($log):" >&2
    tail -n 60 "$log" >&2
  fi
  summary+=("$line")
done

echo "== fuzzing summary (${seconds}s each)"
printf '%s\n' "${summary[@]}"
exit "$failed"
