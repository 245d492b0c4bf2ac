#!/usr/bin/env bash
# SDL forks the process while it starts when there is no session bus (it has
# one launched), and a child forked while another thread holds a lock waits
# forever: the program must still run a single thread when SDL starts, with
# or without a session to open (its tab and jobs start early on workers).
source "$(dirname "${BASH_SOURCE[0]}")/../support/screenshot_lib.sh" "$1"

printf 'um\ndois\n' >"$tmp/a.txt"
printf 'um\ntrês\n' >"$tmp/b.txt"
for side in L B R; do mkdir -p "$tmp/$side"; echo "$side" >"$tmp/$side/a.txt"; done

check() {  # label, args...
    local label="$1"; shift
    MIRAVEL_REPORT_THREADS=1 xvfb_miravel "$tmp/err" "$@" --screenshot "$tmp/shot.png"
    local rc=$?
    [ "$rc" -eq 0 ] || fail "$label: código $rc: $(cat "$tmp/err")"
    local line
    line="$(grep '^threads before SDL: ' "$tmp/err")" || fail "$label: sem contagem: $(cat "$tmp/err")"
    [ "$line" = "threads before SDL: 1" ] || fail "$label: $line"
    rm -f "$tmp/shot.png"
}

check início
check texto "$tmp/a.txt" "$tmp/b.txt"
check "mesclar pastas" --tipo mesclar-pastas "$tmp/L" "$tmp/B" "$tmp/R" "$tmp/saida"
echo ok
