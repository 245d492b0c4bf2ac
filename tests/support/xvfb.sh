# An Xvfb of one's own for the screenshot checks and the benchmarks; sourced.
# Not xvfb-run: it waits for the server's ready signal and can wait forever
# when the signal came before it began to wait. Here the server writes its
# display number to a pipe once it accepts connections, and that wait is
# bounded.

# xvfb_start: starts a server on a free display with a cookie of its own and
# stops it when the shell exits. Sets xvfb_display (":N") and xvfb_auth (the
# authority file its clients need as XAUTHORITY). Fails, saying why on
# standard error, when no server was ready within 30 seconds.
xvfb_start() {
    xvfb_dir="$(mktemp -d "${TMPDIR:-/tmp}/miravel-xvfb-XXXXXX")" || return 1
    xvfb_pid=""
    xvfb_at_exit xvfb_stop
    xvfb_auth="$xvfb_dir/auth"
    local cookie n got status try
    cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
    mkfifo "$xvfb_dir/ready" || return 1
    for try in $(seq 20); do
        # Far from the numbers people and xvfb-run pick; a number taken in
        # the meantime makes the server exit at once, and another is tried.
        n=$((1000 + (RANDOM * 32768 + RANDOM) % 9000))
        [ -e "/tmp/.X$n-lock" ] && continue
        : >"$xvfb_auth"
        xauth -q -f "$xvfb_auth" add ":$n" . "$cookie" || return 1
        Xvfb ":$n" -displayfd 3 -auth "$xvfb_auth" -screen 0 1280x800x24 -nolisten tcp \
            3>"$xvfb_dir/ready" >"$xvfb_dir/log" 2>&1 &
        xvfb_pid=$!
        got="" status=0
        read -r -t 30 got <"$xvfb_dir/ready" || status=$?
        if [ "$got" = "$n" ]; then
            xvfb_display=":$n"
            return 0
        fi
        xvfb_stop_server
        # A server that has not answered in time is not tried again.
        [ "$status" -gt 128 ] && break
    done
    echo "Xvfb não ficou pronto: $(tail -n 3 "$xvfb_dir/log" 2>/dev/null)" >&2
    return 1
}

xvfb_stop() {
    xvfb_stop_server
    if [ -n "${xvfb_dir:-}" ]; then rm -rf "$xvfb_dir"; fi
    xvfb_dir=""
}

xvfb_stop_server() {
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    xvfb_pid=""
}

# xvfb_at_exit <command>: run before whatever the EXIT trap already runs.
xvfb_at_exit() {
    local command="$1" prev
    prev="$(trap -p EXIT)"
    if [ -n "$prev" ]; then
        eval "set -- $prev"
        prev="$3"
    fi
    trap -- "$command${prev:+; $prev}" EXIT
}

# run_bounded <seconds> <stacks file> <command...>: runs the command in the
# background of this shell, with the exit code of `timeout` (124 when it ran
# out of time). Before a command that ran out of time is ended, the
# backtraces of its processes go to the stacks file (when gdb is there), so
# that a hang can be read afterwards.
run_bounded() {
    local limit="$1" stacks="$2"; shift 2
    timeout -k 5 "$((limit + 60))" "$@" &
    local run=$!
    (
        sleeper=""
        trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
        sleep "$limit" &
        sleeper=$!
        wait "$sleeper"
        kill -0 "$run" 2>/dev/null || exit 0
        echo "== ainda em execução após $limit s:"
        # timeout leads a process group of its own: everything the command
        # started, a forked child too.
        if command -v gdb >/dev/null && command -v pgrep >/dev/null; then
            for p in $(pgrep -g "$run"); do
                [ "$p" = "$run" ] && continue
                echo "== processo $p: $(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null)"
                timeout 60 gdb -p "$p" -batch -ex 'thread apply all bt' </dev/null 2>&1
            done
        fi
        # What timeout does when its own time is up: ends the group, exits 124.
        kill -ALRM "$run" 2>/dev/null
    ) >"$stacks" 2>&1 &
    local watch=$!
    wait "$run"
    local rc=$?
    kill "$watch" 2>/dev/null
    wait "$watch" 2>/dev/null
    return "$rc"
}
