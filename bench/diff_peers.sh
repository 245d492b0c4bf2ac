#!/usr/bin/env bash
# Our line and byte comparisons against the standard tools on the same files:
# GNU diff, git diff --no-index --patience and cmp -l, each run writing its
# output to a regular file. Prints wall times (best of 3), ours/peer ratios,
# changed-line counts and peak memory, then every goal with ok or MISSED.
# The Myers alignment is set beside diff (time) and diff --minimal (changed
# lines, the shortest there are) on the real pairs, and run on the
# pathological ones as well.
#
#   bench/diff_peers.sh [build-folder]      (default: build)
#
# The file pairs are generated (bench_diffpeer gen); when the machine holds
# two Python versions' standard libraries, their .py files concatenated make
# the real heavily changed pair as well.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
tool="$build/bench/bench_diffpeer"
if [[ ! -x "$tool" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target bench_diffpeer
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
runs=3
results=()

# Best wall time of $runs runs of the command, in seconds; output to a file.
best() {
    local best="" t0 t1 dt
    for ((r = 0; r < runs; r++)); do
        t0=$(date +%s%N)
        "$@" >"$work/out" 2>/dev/null || true
        t1=$(date +%s%N)
        dt=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
        if [[ -z "$best" ]] || awk -v x="$dt" -v y="$best" 'BEGIN { exit !(x < y) }'; then best=$dt; fi
    done
    echo "$best"
}

peak_mib() {
    /usr/bin/time -f "%M" -o "$work/mem" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$work/mem" | awk '{ printf "%.0f", $1 / 1024 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

goal() {  # description value limit
    local verdict=ok
    awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }' || verdict=MISSED
    results+=("$(printf '  %-62s %8s  <= %-6s %s' "$1" "$2" "$3" "$verdict")")
}

git_changed() {
    git diff --no-index --patience --numstat "$1" "$2" 2>/dev/null | awk '{ s += $1 + $2 } END { print s + 0 }' || true
}

ours_changed() {  # a b [myers]
    "$tool" text "$1" "$2" ${3:-} | sed -E 's/.*removed=([0-9]+) added=([0-9]+).*/\1 \2/' | awk '{ print $1 + $2 }'
}

diff_changed() {  # diff options... a b
    diff "$@" 2>/dev/null | grep -c '^[<>]' || true
}

# Myers beside diff on a real pair: time against diff's, changed lines
# against diff --minimal's.
myers_pair() {  # name a b
    local name=$1 a=$2 b=$3 ours gnud ours_c min_c diff_c
    ours=$(best "$tool" text "$a" "$b" myers)
    gnud=$(best diff "$a" "$b")
    ours_c=$(ours_changed "$a" "$b" myers)
    min_c=$(diff_changed --minimal "$a" "$b")
    diff_c=$(diff_changed "$a" "$b")
    printf '%-34s Myers %7.3f s  diff %7.3f s (x%s); changed lines Myers %s, diff --minimal %s (x%s), diff %s\n' \
        "$name" "$ours" "$gnud" "$(ratio "$ours" "$gnud")" "$ours_c" "$min_c" "$(ratio "$ours_c" "$min_c")" "$diff_c"
    goal "$name: Myers seconds / diff" "$(ratio "$ours" "$gnud")" 1.0
    goal "$name: Myers changed lines / diff --minimal" "$(awk -v a="$ours_c" -v b="$min_c" 'BEGIN { printf "%.4f", a / b }')" 1.01
}

text_pair() {  # name a b
    local name=$1 a=$2 b=$3
    local ours gitp gnud ours_mem git_mem
    ours=$(best "$tool" text "$a" "$b")
    gitp=$(best git diff --no-index --patience "$a" "$b")
    gnud=$(best diff "$a" "$b")
    ours_mem=$(peak_mib "$tool" text "$a" "$b")
    git_mem=$(peak_mib git diff --no-index --patience "$a" "$b")
    printf '%-34s ours %7.3f s  git-patience %7.3f s (x%s)  diff %7.3f s (x%s)  peak MiB %s/%s\n' \
        "$name" "$ours" "$gitp" "$(ratio "$ours" "$gitp")" "$gnud" "$(ratio "$ours" "$gnud")" "$ours_mem" "$git_mem"
    last_ratio_git=$(ratio "$ours" "$gitp")
    last_ratio_diff=$(ratio "$ours" "$gnud")
    last_mem_ratio=$(ratio "$ours_mem" "$git_mem")
    last_seconds=$ours
}

pathological() {  # name a b
    local name=$1 a=$2 b=$3
    text_pair "$name" "$a" "$b"
    local ours_c git_c report
    ours_c=$(ours_changed "$a" "$b")
    git_c=$(git_changed "$a" "$b")
    report=$("$tool" text "$a" "$b" report)
    printf '%-34s changed lines ours %s, git-patience %s (x%s); %s\n' "" "$ours_c" "$git_c" \
        "$(ratio "$ours_c" "$git_c")" "$(echo "$report" | grep -o 'deadline=[01] bounded=[0-9]*')"
    goal "$name: seconds" "$last_seconds" 1.0
    goal "$name: changed lines / git-patience" "$(ratio "$ours_c" "$git_c")" 1.05
    goal "$name: line diff hit its deadline (0 = no)" "$(echo "$report" | sed -E 's/.*deadline=([01]).*/\1/')" 0
    local my_s my_c my_report
    my_s=$(best "$tool" text "$a" "$b" myers)
    my_c=$(ours_changed "$a" "$b" myers)
    my_report=$("$tool" text "$a" "$b" myers report)
    printf '%-34s Myers %7.3f s, changed lines %s (x%s git-patience); %s\n' "" "$my_s" "$my_c" \
        "$(ratio "$my_c" "$git_c")" "$(echo "$my_report" | grep -o 'deadline=[01] bounded=[0-9]*')"
    goal "$name: Myers seconds" "$my_s" 1.0
    goal "$name: Myers changed lines / git-patience" "$(ratio "$my_c" "$git_c")" 1.05
    goal "$name: Myers line diff hit its deadline (0 = no)" "$(echo "$my_report" | sed -E 's/.*deadline=([01]).*/\1/')" 0
}

echo "Text comparison (load + compare_texts) against the standard tools"
"$tool" gen edited 500000 "$work/ed-a" "$work/ed-b"
text_pair "500,000 lines, 1% changed" "$work/ed-a" "$work/ed-b"
goal "500,000 lines, 1% changed: ours / git-patience" "$last_ratio_git" 0.7
goal "500,000 lines, 1% changed: ours / diff" "$last_ratio_diff" 0.8
goal "500,000 lines, 1% changed: peak memory ours / git" "$last_mem_ratio" 1.0

"$tool" gen edited-short 2000000 "$work/ed2-a" "$work/ed2-b"
text_pair "2,000,000 short lines, 1% changed" "$work/ed2-a" "$work/ed2-b"
goal "2,000,000 short lines, 1% changed: ours / diff" "$last_ratio_diff" 1.0
goal "2,000,000 short lines, 1% changed: peak memory ours / git" "$last_mem_ratio" 1.0
t=$(best "$tool" text "$work/ed2-a" "$work/ed2-b" myers)
printf '%-34s Myers %7.3f s, changed lines %s (ours Patience %s)\n' "" "$t" \
    "$(ours_changed "$work/ed2-a" "$work/ed2-b" myers)" "$(ours_changed "$work/ed2-a" "$work/ed2-b")"
goal "2,000,000 short lines, 1% changed: Myers seconds" "$t" 1.0
rm -f "$work/ed2-a" "$work/ed2-b"

"$tool" gen heavy 300000 "$work/hv-a" "$work/hv-b"
text_pair "300,000 lines, heavily changed" "$work/hv-a" "$work/hv-b"
goal "300,000 lines, heavily changed: ours / git-patience" "$last_ratio_git" 1.0

old_py=$(ls -d /root/.pyenv/versions/3.6*/lib/python3.6 /usr/lib/python3.6 2>/dev/null | head -n 1 || true)
new_py=$(ls -d /root/.pyenv/versions/3.12*/lib/python3.12 /usr/lib/python3.11 2>/dev/null | head -n 1 || true)
if [[ -n "$old_py" && -n "$new_py" ]]; then
    for v in old new; do
        dir=$old_py
        [[ $v == new ]] && dir=$new_py
        (cd "$dir" && find . -name '*.py' -not -path '*/site-packages/*' -not -path '*/test/*' | LC_ALL=C sort |
            xargs cat) >"$work/py-$v"
    done
    text_pair "stdlib $(basename "$old_py") vs $(basename "$new_py")" "$work/py-old" "$work/py-new"
    goal "real stdlib pair: ours / git-patience" "$last_ratio_git" 1.0
    myers_pair "stdlib $(basename "$old_py") vs $(basename "$new_py")" "$work/py-old" "$work/py-new"
fi

echo
echo "Pathological pairs"
"$tool" gen nounique 50000 "$work/nu-a" "$work/nu-b"
pathological "50,000 lines, no unique line" "$work/nu-a" "$work/nu-b"
"$tool" gen shuffled 200000 "$work/sh-a" "$work/sh-b"
pathological "200,000 lines, shuffled" "$work/sh-a" "$work/sh-b"
"$tool" gen alldiff 200000 "$work/ad-a" "$work/ad-b"
pathological "200,000 lines, all different" "$work/ad-a" "$work/ad-b"
"$tool" gen hugeline 3000000 "$work/hl-a" "$work/hl-b"
pathological "one huge line (about 16 MB)" "$work/hl-a" "$work/hl-b"

echo
echo "Byte comparison"
"$tool" gen bytes 64 "$work/by-a" "$work/by-b"
ours=$(best "$tool" hex "$work/by-a" "$work/by-b")
peer=$(best cmp -l "$work/by-a" "$work/by-b")
printf '%-34s ours %7.3f s  cmp -l %7.3f s (x%s)  peak MiB %s/%s\n' "positional, 2 x 64 MiB" "$ours" "$peer" \
    "$(ratio "$ours" "$peer")" "$(peak_mib "$tool" hex "$work/by-a" "$work/by-b")" \
    "$(peak_mib cmp -l "$work/by-a" "$work/by-b")"
goal "positional 2 x 64 MiB: ours / cmp -l" "$(ratio "$ours" "$peer")" 1.0

# Aligned: real shared libraries of 200 KiB to 1 MiB, each beside the next
# one of similar size, and two unrelated random megabytes.
mapfile -t libs < <(find /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -name '*.so*' -size +200k -size -1024k \
    -printf '%s %p\n' 2>/dev/null | sort -n | awk '{ print $2 }' | head -n 25)
slowest=0
pairs=0
for ((i = 0; i + 1 < ${#libs[@]} && pairs < 12; i += 2)); do
    t=$(best "$tool" hex "${libs[i]}" "${libs[i + 1]}" align)
    pairs=$((pairs + 1))
    slowest=$(awk -v a="$t" -v b="$slowest" 'BEGIN { print (a > b ? a : b) }')
done
if ((pairs > 0)); then
    printf '%-34s slowest of %d pairs %7.3f s (deadline 5 s)\n' "aligned, shared libraries" "$pairs" "$slowest"
    goal "aligned shared-library pairs: slowest seconds" "$slowest" 1.0
fi
head -c 1048576 "$work/by-a" >"$work/r1-a"
tail -c 1048576 "$work/by-b" >"$work/r1-b"
t=$(best "$tool" hex "$work/r1-a" "$work/r1-b" align)
printf '%-34s %7.3f s (deadline 5 s)\n' "aligned, 2 unrelated random MiB" "$t"
goal "aligned unrelated random MiB: seconds" "$t" 1.0

echo
echo "Goals"
printf '%s\n' "${results[@]}"
