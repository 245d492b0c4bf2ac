#!/usr/bin/env bash
# Sets up, builds everything and runs every test: ./test.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$("$root/scripts/configure.sh" | tail -n 1)"
cmake --build "$build"
cd "$build"
exec ctest --output-on-failure -j "$(nproc)"
