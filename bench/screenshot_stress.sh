#!/usr/bin/env bash
# Runs the screenshot checks of tests/cli many times side by side, without a
# session bus (so that the window library has the bus started on demand,
# forking the process), and counts the runs that hung. A hang shows in a
# check's output as exit code 124; its log, with the backtraces taken before
# the program was ended, is kept.
#
#   bench/screenshot_stress.sh [build-folder] [runs] [parallel] [seconds] [checks]
#       defaults: build-asan (AddressSanitizer + UBSan), 280, 7, 60 seconds
#       before one program run counts as hung, and every check whose name
#       holds "screenshot" (checks: a pattern such as "sync_merge*")
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-asan}"
runs="${2:-280}"
parallel="${3:-7}"
limit="${4:-60}"
checks="${5:-*screenshot*}"

if [ ! -f "$build/build.ninja" ]; then
  sanitize=0
  [ "$(basename "$build")" = build-asan ] && sanitize=1
  MIRAVEL_BUILD_DIR="$build" MIRAVEL_SANITIZE="$sanitize" "$root/scripts/configure.sh" >/dev/null
fi
cmake --build "$build" --target miravel >/dev/null
bin="$(cd "$build" && pwd)/miravel"

# As in ./test.sh's sanitizer run.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export MIRAVEL_TEST_TIMEOUT="$limit"
unset DBUS_SESSION_BUS_ADDRESS

scripts=("$root"/tests/cli/$checks.sh)
[ -f "${scripts[0]}" ] || { echo "nenhuma verificação: tests/cli/$checks.sh" >&2; exit 2; }
logs="$(mktemp -d /tmp/miravel-stress-XXXXXX)"

one_run() {  # index
  local script="${scripts[$(($1 % ${#scripts[@]}))]}" name outcome
  name="$(basename "$script" .sh)"
  if bash "$script" "$bin" >"$logs/$1.log" 2>&1; then
    outcome=ok
  elif grep -q 'código 124' "$logs/$1.log"; then
    outcome=hang
  else
    outcome=fail
  fi
  echo "$name $outcome" >"$logs/$1.outcome"
  [ "$outcome" = ok ] && rm -f "$logs/$1.log"
  return 0
}

start=$EPOCHREALTIME
running=0
for ((i = 0; i < runs; i++)); do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  one_run "$i" &
  running=$((running + 1))
done
wait

echo "$runs runs of the screenshot checks, $parallel at a time, $bin, no session bus;"
echo "a program run counts as hung after $limit s ($(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }') s in all)."
cat "$logs"/*.outcome | awk '
  { runs[$1]++; n[$1 " " $2]++; total[$2]++ }
  END {
    for (s in runs) printf "  %-24s %4d runs: %4d ok, %3d hung, %3d failed otherwise\n", s, runs[s], n[s " ok"], n[s " hang"], n[s " fail"]
    printf "  %-24s %4d runs: %4d ok, %3d hung, %3d failed otherwise\n", "all", NR, total["ok"], total["hang"], total["fail"]
  }'
if ls "$logs"/*.log >/dev/null 2>&1; then
  echo "Logs of the runs that did not pass: $logs"
else
  rm -rf "$logs"
fi
