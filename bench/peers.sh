#!/usr/bin/env bash
# Times our comparisons beside the system's command-line tools on the same
# inputs, in one run, and prints each ratio ours/peer (below 1: we are faster).
#   - load and compare two 500,000-line texts        vs  diff
#   - Patience line diff of the same texts           vs  git diff --no-index --patience
#   - positional byte comparison of two 64 MiB files vs  cmp -l (to a file)
#   - folder comparison of two 100,000-file trees    vs  rsync -rn, diff -rq
# Each figure is the best of three runs of the whole process.
#
#   bench/peers.sh [build-folder]      (default: build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
driver="$build/bench/bench_peer_driver"
. "$root/bench/lib.sh"
bench_build bench_peer_driver

bench_need_rsync

work="$(mktemp -d /tmp/miravel-peers-XXXXXX)"
trap 'rm -rf "$work"' EXIT
echo "Preparando as entradas em $work..."
"$driver" make-texts "$work"
"$driver" make-bytes "$work"
"$driver" make-folders "$work"

# Best wall time of three runs, in seconds; exit status 1 ("they differ") is
# what the peers answer here, anything above is a failure.
best_of_3() {
  local best="" start end status
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    status=0
    "$@" >"$work/out" 2>&1 || status=$?
    end=$(date +%s.%N)
    if [ "$status" -gt 1 ]; then
      echo "falhou ($status): $*" >&2
      cat "$work/out" >&2
      exit 1
    fi
    best=$(awk -v a="$start" -v b="$end" -v best="$best" 'BEGIN { t = b - a; if (best == "" || t < best) best = t; printf "%.3f", best }')
  done
  echo "$best"
}

row() {  # label, ours (s), peer name, peer (s)
  awk -v l="$1" -v o="$2" -v n="$3" -v p="$4" \
    'BEGIN { printf "%-44s ours %7.3f s   %-34s %7.3f s   ratio %.2f\n", l, o, n, p, o / p }'
}

echo
t_text=$(best_of_3 "$driver" text "$work/a.txt" "$work/b.txt")
t_diff=$(best_of_3 diff "$work/a.txt" "$work/b.txt")
row "load + compare, 2 x 500,000 lines" "$t_text" "diff" "$t_diff"

t_pat=$(best_of_3 "$driver" patience "$work/a.txt" "$work/b.txt")
t_git=$(best_of_3 git --no-pager diff --no-index --no-color --patience "$work/a.txt" "$work/b.txt")
row "load + Patience, 2 x 500,000 lines" "$t_pat" "git diff --no-index --patience" "$t_git"

t_bytes=$(best_of_3 "$driver" bytes "$work/a.bin" "$work/b.bin")
t_cmp=$(best_of_3 sh -c 'cmp -l "$1" "$2" >"$3"' sh "$work/a.bin" "$work/b.bin" "$work/cmp.txt")
row "positional bytes, 2 x 64 MiB" "$t_bytes" "cmp -l > file" "$t_cmp"

t_folder=$(best_of_3 "$driver" folder "$work/L" "$work/R")
if command -v rsync >/dev/null; then
  t_rsync=$(best_of_3 rsync -rn "$work/L/" "$work/R/")
  row "folders, 2 x 100,000 files (size, time)" "$t_folder" "rsync -rn" "$t_rsync"
else
  echo "folders vs rsync -rn: skipped (no rsync)"
fi
t_diffr=$(best_of_3 diff -rq "$work/L" "$work/R")
row "folders, 2 x 100,000 files (size, time)" "$t_folder" "diff -rq" "$t_diffr"
