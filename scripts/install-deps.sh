#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config
    clang libclang-rt-dev clang-format
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    zlib1g-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev libx11-dev libsqlite3-dev
    libcairo2-dev unixodbc-dev libsqliteodbc odbc-postgresql
    libstb-dev xvfb xdotool libicu-dev poppler-utils qpdf postgresql python3-olefile
    zip unzip python3
)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
