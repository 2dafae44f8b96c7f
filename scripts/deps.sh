#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need; with --tests only
# what the build and the tests need (no display server or picture tools); with --package what
# the build and the Debian package with its checks need.
# Idempotent and non-interactive; run as root (or with sudo available).
set -euo pipefail

BUILD=(cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-serialport-dev
    qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libgl-dev libqt6sql6-sqlite libxlsxwriter-dev
    libmosquitto-dev)
TESTS=(poppler-utils fonts-liberation clang-14 libclang-rt-14-dev postgresql libqt6sql6-psql
    python3-openpyxl mosquitto)
case "${1:-}" in
    --tests) PACKAGES=("${BUILD[@]}" "${TESTS[@]}") ;;
    # dpkg-shlibdeps (dpkg-dev) and file compute the dependencies; the rest check the package.
    --package) PACKAGES=("${BUILD[@]}" dpkg-dev file lintian desktop-file-utils appstream-util) ;;
    *) PACKAGES=("${BUILD[@]}" "${TESTS[@]}" xvfb xdotool x11-apps imagemagick) ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
