#!/usr/bin/env bash
# Sets up, builds and starts Miravel: ./run.sh [arguments]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$("$root/scripts/configure.sh" | tail -n 1)"
cmake --build "$build" --target miravel >/dev/null
exec "$build/miravel" "$@"
