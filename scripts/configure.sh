#!/usr/bin/env bash
# Installs what is missing, then configures the build folder.
# MIRAVEL_BUILD_DIR picks the folder; MIRAVEL_SANITIZE=1 makes it a Debug
# build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${MIRAVEL_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  if [ "${MIRAVEL_SANITIZE:-0}" = 1 ]; then
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIRAVEL_BENCH=OFF \
      "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_C_FLAGS=$flags" \
      "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
  else
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
fi
echo "$build"
