#!/usr/bin/env bash
# Peak memory of the text comparison, whole process, beside the input size:
# the window idle on the home tab, then two texts compared and shown
# (MIRAVEL_EXIT_AFTER=result ends the process once the result is on screen). Prints the memory
# above the idle window and its ratio to the two inputs' size.
#   - two 40 MiB single-line texts                      goal: at most 3x
#   - two 500,000-line and two 2,000,000-line texts     goal: at most 2.5x
#
#   bench/text_memory.sh [build-folder]      (default: build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
. "$root/bench/lib.sh"
bench_build miravel
bin="$build/miravel"
command -v /usr/bin/time >/dev/null || { echo "falta /usr/bin/time (pacote time)"; exit 1; }

bench_workspace miravel-memory
export MIRAVEL_CONFIG_DIR="$work/config"

echo "Preparando as entradas em $work..."
# One line of 40 MiB of letters and spaces; the right copy differs every 1 MB.
awk 'BEGIN { srand(1); for (i = 0; i < 40 * 1024; i++) { s = ""; for (j = 0; j < 1024; j++) s = s substr("abcdefghij ", int(rand() * 11) + 1, 1); printf "%s", s } }' >"$work/one-l.txt"
awk 'BEGIN { RS = "^$" } { for (i = 1; i <= length($0); i += 1048576) $0 = substr($0, 1, i - 1) "Z" substr($0, i + 1); printf "%s", $0 }' "$work/one-l.txt" >"$work/one-r.txt"
for n in 500000 2000000; do
  awk -v n="$n" 'BEGIN { srand(2); for (i = 0; i < n; i++) { printf "linha %d ", i; for (j = int(rand() * 6); j > 0; j--) printf "x"; printf "\n" } }' >"$work/$n-l.txt"
  awk '{ if (NR % 500 == 0) print "alterada " NR; else print }' "$work/$n-l.txt" >"$work/$n-r.txt"
done

peak_kb() { MIRAVEL_EXIT_AFTER=result /usr/bin/time -f "%M" "$bin" "$@" 2>&1 >/dev/null | tail -n 1; }

idle=$(peak_kb)
printf "%-28s %10s %12s %8s\n" "entrada" "MB lidos" "MB a mais" "razão"
printf "%-28s %10s %12.1f\n" "janela ociosa (total)" "-" "$(awk -v k="$idle" 'BEGIN { print k / 1024 }')"
for case in one 500000 2000000; do
  l="$work/$case-l.txt" r="$work/$case-r.txt"
  bytes=$(( $(stat -c %s "$l") + $(stat -c %s "$r") ))
  kb=$(peak_kb "$l" "$r")
  awk -v c="$case" -v b="$bytes" -v k="$kb" -v i="$idle" 'BEGIN {
    above = (k - i) * 1024; label = (c == "one") ? "2 x 40 MiB, uma linha" : "2 x " c " linhas"
    goal = (c == "one") ? 3 : 2.5; verdict = (above / b <= goal) ? "ok" : "NÃO"
    printf "%-28s %10.1f %12.1f %8.2f   meta <= %.1f: %s\n", label, b / 1048576, above / 1048576, above / b, goal, verdict }'
done
