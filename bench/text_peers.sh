#!/usr/bin/env bash
# Loading and comparing two generated texts (about 1% of lines changed) against
# GNU diff and git diff --no-index on the same files: time and peak memory, as
# ratios ours/peer (below 1 is better).
#
#   bench/text_peers.sh [build-folder] [runs]      (defaults: build, 5)
#
# Time is the median of the runs, files in the page cache. Ours is the time of
# loading both files and comparing them, measured inside the program; the peers'
# is their whole run. Peak memory is the maximum resident size of each process.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-5}"
bin="$build/bench/bench_textstore_bench"
if [[ ! -x "$bin" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target bench_textstore_bench
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Seconds of one run of a command, output discarded (diff exits 1 on differences).
wall() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null || [[ $? -eq 1 ]]
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

# Peak resident memory of one run, in KiB.
peak() {
    /usr/bin/time -f %M -o "$tmp/mem" "$@" >/dev/null || [[ $? -eq 1 ]]
    tail -n 1 "$tmp/mem"
}

for lines in 500000 2000000; do
    a="$tmp/a-$lines.txt"
    b="$tmp/b-$lines.txt"
    # Two million lines of the usual width would pass the 40 MiB text limit.
    if [[ $lines -gt 800000 ]]; then width=short; else width=; fi
    "$bin" --write-pair "$lines" "$a" "$b" $width
    cat "$a" "$b" >/dev/null
    ours=$(for _ in $(seq "$runs"); do "$bin" --load-compare "$a" "$b" | cut -d' ' -f1; done | median)
    gnu=$(for _ in $(seq "$runs"); do wall diff "$a" "$b"; done | median)
    git_t=$(for _ in $(seq "$runs"); do wall git diff --no-index "$a" "$b"; done | median)
    ours_m=$(peak "$bin" --load-compare "$a" "$b")
    gnu_m=$(peak diff "$a" "$b")
    git_m=$(peak git diff --no-index "$a" "$b")
    mib=$(( ($(stat -c %s "$a") + $(stat -c %s "$b")) / 1048576 ))
    printf '%d lines (%d MiB for both files)\n' "$lines" "$mib"
    printf '  time    ours %.3f s   diff %.3f s   git diff %.3f s   ours/diff %.2f   ours/git %.2f\n' \
        "$ours" "$gnu" "$git_t" "$(echo "$ours / $gnu" | bc -l)" "$(echo "$ours / $git_t" | bc -l)"
    printf '  memory  ours %d MiB   diff %d MiB   git diff %d MiB   ours/diff %.2f   ours/git %.2f\n' \
        $((ours_m / 1024)) $((gnu_m / 1024)) $((git_m / 1024)) \
        "$(echo "$ours_m / $gnu_m" | bc -l)" "$(echo "$ours_m / $git_m" | bc -l)"
done
