#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Velmora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail

# What building the program needs (fontconfig's headers for reading its configuration ahead at
# start-up, Qt's Linguist tools for compiling the translations, lcms2 for the colour profiles Qt
# cannot read, xcb's Present, shared memory and regions for showing the display window in whole frames); each use adds its own.
base=(g++ cmake ninja-build pkg-config qt6-base-dev libjpeg62-turbo-dev libgl-dev libfontconfig-dev
      qt6-tools-dev qt6-l10n-tools liblcms2-dev libxcb-present-dev libxcb-shm0-dev libxcb-xfixes0-dev)
case "${1:-}" in
  # run.sh builds the program alone, with its fonts.
  --run) packages=("${base[@]}" fonts-liberation2 fontconfig) ;;
  # fuzz.sh: the libraries the fuzz targets link, and clang with libFuzzer's runtime.
  --fuzz) packages=("${base[@]}" clang libclang-rt-14-dev) ;;
  # package.sh: dpkg-shlibdeps computes the package's dependencies; the others check the result,
  # and reuse the sources' licensing.
  --package) packages=("${base[@]}" dpkg-dev file lintian desktop-file-utils appstream reuse) ;;
  # Tests and benchmarks; the end-to-end tests drive the program in Xvfb under openbox, and set
  # the desktop's resolution (xrdb) and its screens (xrandr); scripts/lint.sh checks the
  # sources with clang-format and clang-tidy, and reuse the licensing of every file; the picture
  # tests and benchmarks compare with djpeg (libjpeg-turbo-progs). The language tests check Qt's
  # own words in Russian (qt6-translations-l10n) and type under a Russian keyboard layout
  # (setxkbmap, in x11-xkb-utils). The frames benchmark asks the X server what it holds
  # (libxcb-res0-dev).
  *) packages=("${base[@]}" libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation2 fontconfig
               xvfb openbox xdotool libx11-dev x11-xserver-utils x11-xkb-utils clang-format
               clang-tidy reuse libjpeg-turbo-progs qt6-translations-l10n libxcb-res0-dev) ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
