#!/usr/bin/env bash
# The time until the result is on screen, against the system's command-line
# tools on the same inputs, all as whole processes started from here:
#   - two 500,000-line texts                       vs  diff
#   - two 64 MiB files, positional bytes           vs  cmp -l (to a file)
#   - two copies of the Python standard library    vs  rsync -rn
#     (the second with a few files edited, added, removed and touched)
# Miravel runs with MIRAVEL_EXIT_AFTER=result: it writes "presented" and ends
# after the first frame drawn wholly after the comparison had finished; the
# time is taken when that line arrives (the process's end is shown beside it).
# Beside it, as bench/peers.sh prints it, the engine's own load + compare
# (bench_peer_driver). Runs interleave, five of each; the figures are medians.
#
#   bench/screen_peers.sh [build-folder] [runs]      (defaults: build, 5)
#
# Uses $DISPLAY when set, else an Xvfb of its own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-5}"
. "$root/bench/lib.sh"
bench_build miravel bench_peer_driver
miravel="$build/miravel"
driver="$build/bench/bench_peer_driver"

bench_need_rsync

bench_workspace miravel-screen

echo "Preparando as entradas em $work..."
"$driver" make-texts "$work"
"$driver" make-bytes "$work"
stdlib=""
for d in /usr/lib/python3.*; do
  [ -f "$d/os.py" ] && stdlib="$d" && break
done
if [ -n "$stdlib" ]; then
  cp -a "$stdlib" "$work/L"
  cp -a "$stdlib" "$work/R"
  # A few changes of each kind, the same files every time.
  mapfile -t py < <(cd "$work/R" && find . -name '*.py' -type f | LC_ALL=C sort)
  for i in 10 200 400 600 800; do [ -n "${py[$i]:-}" ] && echo "# editado" >>"$work/R/${py[$i]}"; done
  [ -n "${py[300]:-}" ] && rm -f "$work/R/${py[300]}"
  [ -n "${py[500]:-}" ] && touch -d '2001-02-03 04:05:06' "$work/R/${py[500]}"
  echo "novo = 1" >"$work/R/novo_modulo.py"
fi
cat "$work/a.txt" "$work/b.txt" "$work/a.bin" "$work/b.bin" >/dev/null

# Milliseconds of one whole run; exit status 1 ("they differ") is what the
# peers answer here, anything above is a failure.
whole_ms() {
  local start=$EPOCHREALTIME status=0
  "$@" >"$work/out" 2>&1 || status=$?
  local end=$EPOCHREALTIME
  if [ "$status" -gt 1 ]; then
    echo "falhou ($status): $*" >&2
    cat "$work/out" >&2
    exit 1
  fi
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", (b - a) * 1000 }'
}
screen_ms() { bench_presented_ms result "$miravel" "$@"; }
median() { bench_median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

summary=()
# case label, goal, peer label, "peer command" as an array name, engine mode, inputs...
measure() {
  local label="$1" goal="$2" peer_label="$3" mode="$4"; shift 4
  local -n peer_cmd="$1"; shift
  : >"$work/peer"; : >"$work/engine"; : >"$work/screen"
  screen_ms "$@" >/dev/null  # untimed: everything in the page cache
  for _ in $(seq "$runs"); do
    whole_ms "${peer_cmd[@]}" >>"$work/peer"
    whole_ms "$driver" "$mode" "$@" >>"$work/engine"
    screen_ms "$@" >>"$work/screen"
  done
  local peer engine shown ended verdict=ok
  peer=$(median <"$work/peer")
  engine=$(median <"$work/engine")
  shown=$(cut -d' ' -f1 <"$work/screen" | median)
  ended=$(cut -d' ' -f2 <"$work/screen" | median)
  awk -v r="$(ratio "$shown" "$peer")" -v g="$goal" 'BEGIN { exit !(r <= g) }' || verdict=MISSED
  printf '%s\n  %-26s %8.1f ms\n  %-26s %8.1f ms   ratio %s\n  %-26s %8.1f ms   ratio %s   goal <= %s: %s   (process end %.1f ms)\n' \
    "$label" "$peer_label" "$peer" "engine load + compare" "$engine" "$(ratio "$engine" "$peer")" \
    "Miravel, result on screen" "$shown" "$(ratio "$shown" "$peer")" "$goal" "$verdict" "$ended"
}

echo
echo "Display $DISPLAY; $(uptime | sed 's/^ *//')"
echo "Medians of $runs interleaved runs:"
diff_cmd=(diff "$work/a.txt" "$work/b.txt")
measure "Two texts of 500,000 lines" 0.8 "diff" text diff_cmd "$work/a.txt" "$work/b.txt"
cmp_cmd=(sh -c 'cmp -l "$1" "$2" >"$3"' sh "$work/a.bin" "$work/b.bin" "$work/cmp.txt")
measure "Two files of 64 MiB" 1.0 "cmp -l > file" bytes cmp_cmd "$work/a.bin" "$work/b.bin"
if [ -n "$stdlib" ] && command -v rsync >/dev/null; then
  rsync_cmd=(rsync -rn "$work/L/" "$work/R/")
  measure "Two copies of $stdlib" 1.0 "rsync -rn" folder rsync_cmd "$work/L" "$work/R"
else
  echo "Standard-library folders: skipped (no Python standard library or no rsync)"
fi
