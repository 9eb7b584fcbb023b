#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the editor needs.
# Idempotent: does nothing (and prints nothing) when everything is already installed.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache
  juce-modules-source libopencv-dev libjpeg-dev libpng-dev zlib1g-dev libisal-dev libdeflate-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-gnutls-dev libgnutls28-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool imagemagick x11-utils strace openssl libx11-dev libxfixes-dev
  python3 fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
