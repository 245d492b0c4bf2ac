#!/usr/bin/env bash
# Sets up, builds everything and runs every test: ./test.sh
# First the Release build in build/, then the same tests built for Debug with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
jobs="$(nproc)"

build="$("$root/scripts/configure.sh" | tail -n 1)"
cmake --build "$build"
(cd "$build" && ctest --output-on-failure -j "$jobs")

echo "== Sanitizer run (AddressSanitizer + UndefinedBehaviorSanitizer)"
asan="$(MIRAVEL_BUILD_DIR="$root/build-asan" MIRAVEL_SANITIZE=1 "$root/scripts/configure.sh" | tail -n 1)"
cmake --build "$asan"
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$asan"
exec ctest --output-on-failure -j "$jobs"
