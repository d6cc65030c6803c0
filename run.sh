#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Velmora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --run
cmake --preset release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
# A program folder made now starts with readable settings (white text on black) rather than the
# program's own defaults, black on black; a folder that was there keeps what it has.
fresh=0
[ -e build/bin/Velmora ] || fresh=1
cmake --build --preset release --target Velmora velmora_samples velmora_pictures
if [ "$fresh" = 1 ] && [ ! -e build/bin/Config.ini ] && [ ! -L build/bin/Config.ini ]; then
  cp packaging/Config.ini build/bin/Config.ini
fi
exec build/bin/Velmora
