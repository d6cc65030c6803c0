#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libjpeg62-turbo-dev libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-liberation2 fontconfig
  xvfb openbox xdotool x11-utils imagemagick libx11-dev
)
if [ "${1:-}" = "--run" ]; then
  packages=(g++ cmake ninja-build pkg-config qt6-base-dev libjpeg62-turbo-dev libgl-dev
            libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation2 fontconfig)
fi
# What fuzz.sh needs: the libraries the fuzz targets link, and clang with libFuzzer's runtime.
if [ "${1:-}" = "--fuzz" ]; then
  packages=(g++ cmake ninja-build pkg-config qt6-base-dev libjpeg62-turbo-dev libgl-dev
            clang libclang-rt-14-dev)
fi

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
