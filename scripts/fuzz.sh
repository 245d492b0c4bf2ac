#!/usr/bin/env bash
# Fuzzes one target with libFuzzer for some minutes: scripts/fuzz.sh NAME MINUTES
# NAME is a file of tests/fuzz without ".cpp" (config_json, csv, ...). Inputs
# found go to build-fuzz/corpus/NAME; a failing one is written to
# build-fuzz/crashes/. Copy each failing input into tests/fuzz/corpus/NAME,
# where ./test.sh runs it from then on.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "uso: $0 NOME [MINUTOS]" >&2
  exit 2
fi
name="$1"
minutes="${2:-5}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if ! [[ "$minutes" =~ ^[1-9][0-9]*$ ]]; then
  echo "MINUTOS deve ser um número inteiro positivo" >&2
  exit 2
fi
if [ ! -f "$root/tests/fuzz/$name.cpp" ]; then
  echo "não existe alvo $name em tests/fuzz" >&2
  exit 2
fi
"$root/scripts/install-deps.sh" --fuzz
build="${MIRAVEL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
if [ ! -f "$build/build.ninja" ]; then
  flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1"
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DMIRAVEL_FUZZ=ON -DMIRAVEL_TESTS=OFF -DMIRAVEL_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_C_FLAGS=$flags" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
fi
cmake --build "$build" --target "fuzz_$name"
mkdir -p "$build/corpus/$name" "$build/crashes"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
exec "$build/tests/fuzz/fuzz_$name" "$build/corpus/$name" "$root/tests/fuzz/corpus/$name" \
  -max_total_time=$((minutes * 60)) -max_len=16384 -timeout=20 -rss_limit_mb=4096 \
  -artifact_prefix="$build/crashes/$name-" -print_final_stats=1
