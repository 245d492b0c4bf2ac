#!/usr/bin/env bash
# Times our comparisons beside the system's command-line tools on the same
# inputs, in one run, and prints each ratio ours/peer (below 1: we are faster).
#   - load and compare two 500,000-line texts        vs  diff, git diff --no-index
#     and two 2,000,000-line texts (short lines)       (also peak memory, hunks
#     and two texts of 500,000 real source lines       and changed lines)
#     (C headers of this machine, about 1% edited)
#   - the same with the Myers alignment, on the      vs  diff (changed lines also
#     real source lines                                  against diff --minimal)
#   - Patience line diff of the 500,000-line texts   vs  git diff --no-index --patience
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

# Peak memory comes from GNU time; install it the same way when missing.
if [ ! -x /usr/bin/time ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo -n)
  echo "Instalando time para medir a memória..."
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends time >/dev/null 2>&1 ||
    echo "time não pôde ser instalado; a memória fica de fora."
fi

work="$(mktemp -d /tmp/miravel-peers-XXXXXX)"
trap 'rm -rf "$work"' EXIT
echo "Preparando as entradas em $work..."
"$driver" make-texts "$work"
"$driver" make-bytes "$work"
"$driver" make-folders "$work"
# The inputs are on disk before anything is timed: writing them back while the
# runs go would slow whichever run meets it.
sync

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
    'BEGIN { printf "%-50s ours %7.3f s   %-34s %7.3f s   ratio %.2f\n", l, o, n, p, o / p }'
}

# Peak resident memory of one run, in MiB (the maximum resident set size the
# kernel reports when the process ends).
peak_mib() {
  local status=0
  /usr/bin/time -f %M -o "$work/mem" "$@" >/dev/null 2>&1 || status=$?
  if [ "$status" -gt 1 ]; then
    echo "falhou ($status): $*" >&2
    exit 1
  fi
  awk '{ v = $1 } END { printf "%.0f", v / 1024 }' "$work/mem"
}

# Load and compare beside diff and git diff: time, peak memory, and how many
# hunks and changed lines each shows.
text_pair() {  # label, left, right
  local t_ours t_diff t_git m_ours m_diff m_git counts
  t_ours=$(best_of_3 "$driver" text "$2" "$3")
  t_diff=$(best_of_3 diff "$2" "$3")
  t_git=$(best_of_3 git --no-pager diff --no-index --no-color "$2" "$3")
  row "load + compare, $1" "$t_ours" "diff" "$t_diff"
  row "load + compare, $1" "$t_ours" "git diff --no-index" "$t_git"
  if [ -x /usr/bin/time ]; then
    m_ours=$(peak_mib "$driver" text "$2" "$3")
    m_diff=$(peak_mib diff "$2" "$3")
    m_git=$(peak_mib git --no-pager diff --no-index --no-color "$2" "$3")
    awk -v l="peak memory, $1" -v o="$m_ours" -v d="$m_diff" -v g="$m_git" \
      'BEGIN { printf "%-50s ours %5d MiB   diff %5d MiB   git diff --no-index %5d MiB   ours/git %.2f\n", l, o, d, g, o / g }'
  fi
  counts=$("$driver" text "$2" "$3")
  diff "$2" "$3" >"$work/diff.out" || true
  awk -v l="hunks and changed lines, $1" -v c="$counts" -v dh="$(grep -c '^[0-9]' "$work/diff.out")" \
    -v dl="$(grep -c '^[<>]' "$work/diff.out")" \
    'BEGIN { split(c, f, " "); printf "%-50s ours %d hunks, %d lines   diff %d hunks, %d lines\n", l, f[4], f[6], dh, dl }'
}

echo
text_pair "2 x 500,000 lines" "$work/a.txt" "$work/b.txt"
text_pair "2 x 2,000,000 short lines" "$work/c.txt" "$work/d.txt"
text_pair "2 x 500,000 real source lines" "$work/e.txt" "$work/f.txt"

t_myers=$(best_of_3 "$driver" myers "$work/e.txt" "$work/f.txt")
t_diff=$(best_of_3 diff "$work/e.txt" "$work/f.txt")
row "load + compare with Myers, 2 x 500,000 real source lines" "$t_myers" "diff" "$t_diff"
counts=$("$driver" myers "$work/e.txt" "$work/f.txt")
diff --minimal "$work/e.txt" "$work/f.txt" >"$work/diff.out" || true
awk -v l="hunks and changed lines, Myers, real source lines" -v c="$counts" -v dh="$(grep -c '^[0-9]' "$work/diff.out")" \
  -v dl="$(grep -c '^[<>]' "$work/diff.out")" \
  'BEGIN { split(c, f, " "); printf "%-50s ours %d hunks, %d lines   diff --minimal %d hunks, %d lines\n", l, f[4], f[6], dh, dl }'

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
