#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Velmora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Profiles a start of the program and of the bare window with callgrind,
# each up to its first paint, under a private Xvfb with openbox. Instruction
# counts do not depend on how busy the machine is, so the ratio of the two
# totals is the start-up figure's steady companion. Prints the time stamps
# of each probe, both totals and their ratio, and the costliest functions of
# the program's start (inclusive), and keeps the callgrind files in the
# folder it names.
#
#   bench/helpers/profile_startup.sh [build folder, default build] [entries, default 40]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
entries=${2:-40}
probe="$build/bench/helpers/startup_probe"
bare="$build/bench/helpers/bare_probe"
for tool in valgrind callgrind_annotate Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "profile_startup: $tool is not installed" >&2; exit 1; }
done
[ -x "$probe" ] && [ -x "$bare" ] || { echo "profile_startup: build bench_startup_probe and bench_bare_probe first" >&2; exit 1; }

work=$(mktemp -d /tmp/velmora-profile-XXXXXX)
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

# A free display number.
display=
for n in $(seq $((200 + $$ % 100)) 399); do
  [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }
done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/Xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# The program folder the start-up benchmark gives the program.
folder="$work/program"
mkdir -p "$folder/To_read"
cp "$probe" "$folder/"
printf '[options]\r\nfonecolor=65535\r\nmanShowing=0\r\n[font]\r\ncolor=8421504\r\n' >"$folder/Config.ini"
printf 'The first line\r\nThe second line\r\n' >"$folder/To_read/start.txt"

# One start of each outside the profiler first, so that both find their
# files in the page cache and the font cache is warm.
(cd "$folder" && ./startup_probe) 2>/dev/null || true
"$bare" 2>/dev/null || true

run() {  # name, command...
  local name=$1
  shift
  echo "== $name"
  valgrind --tool=callgrind --callgrind-out-file="$work/$name.callgrind" "$@" 2>"$work/$name.log" || true
  grep -v '^==' "$work/$name.log"
}
(cd "$folder" && run velmora ./startup_probe)
run bare "$bare"

total() { callgrind_annotate "$1" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'; }
ours=$(total "$work/velmora.callgrind")
base=$(total "$work/bare.callgrind")
echo
printf 'instructions to the first paint: Velmora %s, bare window %s, ratio %s\n' "$ours" "$base" \
  "$(awk -v a="$ours" -v b="$base" 'BEGIN { printf "%.3f", a / b }')"
echo
echo "== the costliest functions of the program's start, inclusive"
callgrind_annotate --inclusive=yes --threshold=100 "$work/velmora.callgrind" 2>/dev/null |
  grep -E '^ *[0-9,]+ ' | sed -n "1,${entries}p"
echo
echo "callgrind files: $work"
