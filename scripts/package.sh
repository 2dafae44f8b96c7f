#!/usr/bin/env bash
# Builds the Debian package telvio_<version>_<arch>.deb into the top folder and checks it with
# lintian, desktop-file-validate and appstream-util; any error stops the script.
#   bash scripts/package.sh
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
bash scripts/deps.sh --package
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Files and folders in the package are readable by all, whatever the caller's umask.
umask 022

# A build folder of its own, so no test or sanitizer option reaches the package.
bash scripts/build.sh build-package -DTELVIO_BENCH=OFF \
    -DTELVIO_SYSTEMD_UNIT_DIR=/lib/systemd/system --target telvio --target telvio-cli \
    --target telvio-collect
rm -f build-package/telvio_*.deb
(cd build-package && cpack -G DEB)
deb="$(cd build-package && ls telvio_*.deb)"
mv "build-package/$deb" .

lintian --fail-on error "$deb"
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
appstream-util validate-relax --nonet "$unpacked"/usr/share/metainfo/*.metainfo.xml
echo "$top/$deb"
