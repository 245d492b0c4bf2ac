#!/usr/bin/env bash
# Installs the Debian packages Miravel needs to build, test and run.
# With --fuzz, also what scripts/fuzz.sh needs (clang and libFuzzer), which
# the normal build does not use. Runs apt-get only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libimgui-dev libsdl2-dev libsdl2-image-dev
  libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev
  nlohmann-json3-dev libfmt-dev zlib1g-dev libicu-dev
  libglib2.0-dev libgtk-3-dev libgdk-pixbuf2.0-bin libfontconfig-dev fonts-dejavu-core
  xvfb xauth
)
if [ "${1:-}" = --fuzz ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Instalando pacotes que faltam: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
