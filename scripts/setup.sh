#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing when they are all present already.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git python3 curl openssl
  libgtest-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-tools-dev qt6-l10n-tools
  libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev zlib1g-dev libssl-dev tinyproxy
  libgl-dev fonts-dejavu-core fonts-liberation xvfb xauth
  mariadb-server mariadb-client
  clang libclang-rt-14-dev clang-format
  openbox xdotool wmctrl x11-utils x11-apps xclip
  qt6-translations-l10n
  lintian desktop-file-utils appstream man-db file binutils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
