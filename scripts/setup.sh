#!/usr/bin/env bash
# Installs the Debian packages the project needs; quiet and quick when everything is already there.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config git clang-format
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libcurl4-openssl-dev libsqlite3-dev libzip-dev nlohmann-json3-dev libssl-dev
    libxlsxwriter-dev libcpp-httplib-dev libzint-dev libzbar-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth fonts-liberation2 fonts-dejavu curl poppler-utils
    oxygen-icon-theme breeze-icon-theme tango-icon-theme librsvg2-bin qt6-translations-l10n
)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
