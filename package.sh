#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Velmora developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package and the archive of the program folder into build/packages/, then
# checks them: lintian on the package (no error, no warning), desktop-file-validate on its desktop
# entry, appstreamcli (pedantic) on its AppStream metadata, reuse on the licensing of the sources,
# and the layout of both. Exits non-zero when any check fails.
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh --package
cmake --preset release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build --preset release
rm -rf build/packages
(cd build && cpack -G "DEB;TGZ" >/dev/null)

deb=$(ls build/packages/velmora_*.deb)
tgz=$(ls build/packages/velmora-*-program-folder.tar.gz)
echo "Built: $deb"
echo "Built: $tgz"

checked=$(mktemp -d)
trap 'rm -rf "$checked"' EXIT
dpkg-deb -x "$deb" "$checked/deb"
mkdir "$checked/tgz"
tar -xzf "$tgz" -C "$checked/tgz"

status=0
fail() { echo "package.sh: $*" >&2; status=1; }

echo "lintian:"
lintian --fail-on error,warning --display-info --pedantic "$deb" ||
  fail "lintian reports errors or warnings"
echo "desktop-file-validate:"
desktop-file-validate "$checked/deb/usr/share/applications/velmora.desktop" || fail "the desktop entry is not valid"
echo "appstreamcli:"
appstreamcli validate --pedantic --no-net "$checked/deb/usr/share/metainfo/velmora.metainfo.xml" ||
  fail "the AppStream metadata is not valid"
echo "reuse lint:"
reuse lint || fail "a file of the sources lacks its copyright or licence"

# Where everything is: the program folder under /usr/lib and at the archive's top.
sizes="16 22 24 32 48 64 128 256 512"
for path in usr/bin/velmora usr/lib/velmora/Velmora usr/lib/velmora/velmora-notice \
            usr/lib/velmora/Config.ini usr/lib/velmora/mandals/1.jpg \
            usr/lib/velmora/mandals/2.jpg usr/share/man/man1/velmora.1.gz \
            usr/share/icons/hicolor/scalable/apps/velmora.svg \
            $(for size in $sizes; do echo "usr/share/icons/hicolor/${size}x${size}/apps/velmora.png"; done)
do
  [ -e "$checked/deb/$path" ] || fail "the package lacks /$path"
done
folder=$(find "$checked/tgz" -mindepth 1 -maxdepth 1)
for path in Velmora mandals/1.jpg mandals/2.jpg To_read Config.ini; do
  [ -e "$folder/$path" ] || fail "the archive's program folder lacks $path"
done
# The first settings: white text on black.
for settings in "$checked/deb/usr/lib/velmora/Config.ini" "$folder/Config.ini"; do
  grep -q "^color=16777215"$'\r'"\$" "$settings" || fail "$settings does not give white text"
done
dpkg-deb -f "$deb" Depends | grep -q "qt6-qpa-plugins" || fail "the package does not depend on qt6-qpa-plugins"
[ "$(ls "$checked/deb/usr/lib/velmora/To_read" | wc -l)" -gt 0 ] || fail "the package has no sample texts"
for size in $sizes; do
  file -b "$checked/deb/usr/share/icons/hicolor/${size}x${size}/apps/velmora.png" |
    grep -q "PNG image data, $size x $size" || fail "the $size-pixel icon is not a $size x $size PNG"
done
file -b "$checked/deb/usr/lib/velmora/Velmora" | grep -q "^ELF 64-bit.*, stripped$" ||
  fail "the packaged program is not a stripped executable"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

[ "$status" = 0 ] && echo "package.sh: the package and the archive pass every check"
exit "$status"
