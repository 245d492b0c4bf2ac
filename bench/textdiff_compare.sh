#!/usr/bin/env bash
# Runs the text and byte comparison benchmarks and prints our figures beside
# the reference figure quoted for these machines (load and compare of
# 500,000 lines: 0.36 s) and beside a plain memcmp pass over the same memory.
#
#   bench/textdiff_compare.sh [build-folder]      (default: build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
if [[ ! -x "$build/bench/bench_textdiff_bench" || ! -x "$build/bench/bench_hexdiff_bench" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target bench_textdiff_bench bench_hexdiff_bench
fi
"$build/bench/bench_textdiff_bench" --benchmark_color=false
"$build/bench/bench_hexdiff_bench" --benchmark_color=false
