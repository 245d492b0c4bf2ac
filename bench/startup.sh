#!/usr/bin/env bash
# Time from the start of the process to its first frame on screen: Miravel
# (home tab; two small texts) against a bare SDL2 + OpenGL window of the same
# size that clears and presents one frame. Right after presenting that frame
# each program writes "presented" and ends (Miravel through
# MIRAVEL_EXIT_AFTER=first-frame); the time is taken here when that line
# arrives, and the process's end is shown beside it. The runs alternate on one
# X display, ten of each; the figures are medians.
#
#   bench/startup.sh [build-folder] [runs]      (defaults: build, 10)
#
# Uses $DISPLAY when set, else an Xvfb of its own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-10}"
. "$root/bench/lib.sh"
bench_build miravel bench_bare_window
miravel="$build/miravel"
bare="$build/bench/bench_bare_window"

bench_workspace miravel-startup
printf 'um\ndois\ntrês\n' >"$work/a.txt"
printf 'um\nquatro\ntrês\n' >"$work/b.txt"

run_once() { bench_presented_ms first-frame "$@"; }
median() { bench_median; }

# One untimed round first: the files are in the page cache for every timed run.
run_once "$bare" >/dev/null
run_once "$miravel" >/dev/null
: >"$work/bare"; : >"$work/home"; : >"$work/texts"
for _ in $(seq "$runs"); do
  run_once "$bare" >>"$work/bare"
  run_once "$miravel" >>"$work/home"
  run_once "$bare" >>"$work/bare"
  run_once "$miravel" "$work/a.txt" "$work/b.txt" >>"$work/texts"
done

shown() { cut -d' ' -f1 <"$work/$1" | median; }
ended() { cut -d' ' -f2 <"$work/$1" | median; }
bare_ms=$(shown bare)
echo "Display $DISPLAY; $(uptime | sed 's/^ *//')"
echo "Milliseconds from the start of the process to its first frame on screen (and to its end), medians;"
echo "$runs runs of each Miravel case, $((2 * runs)) of the bare window, alternating:"
row() {  # label, file
  local ms ratio verdict=ok
  ms=$(shown "$2")
  ratio=$(awk -v a="$ms" -v b="$bare_ms" 'BEGIN { printf "%.2f", a / b }')
  awk -v r="$ratio" 'BEGIN { exit !(r <= 1.3) }' || verdict=MISSED
  printf '  %-28s %7.1f ms  (end %7.1f ms)   ratio %s   goal <= 1.30: %s\n' "$1" "$ms" "$(ended "$2")" "$ratio" "$verdict"
}
printf '  %-28s %7.1f ms  (end %7.1f ms)\n' "bare SDL2 + OpenGL window" "$bare_ms" "$(ended bare)"
row "Miravel, home tab" home
row "Miravel, two small texts" texts
