#!/usr/bin/env bash
# Installs every Debian package Corvella's build and tests need (Debian 12), only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ca-certificates openssl
  qtbase5-dev libqt5sql5-sqlite libqt5svg5 libsqlite3-dev
  libcurl4-openssl-dev libssl-dev
  libhunspell-dev hunspell-en-gb
  libzip-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation2 fonts-noto-color-emoji
  poppler-utils python3 python3-aiosmtpd
  xvfb xauth imagemagick unzip
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
