# Shared by the screenshot checks in tests/cli: running the real window under
# Xvfb and reading pixels of the PNG it writes. Source it with the program as
# its argument: it sets $bin, a folder $tmp removed on exit (kept when KEEP is
# set) that holds the settings folder, and one server for the whole script,
# stopped when it exits.

set -u
bin="$1"
tmp="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$tmp"' EXIT
export MIRAVEL_CONFIG_DIR="$tmp/cfg"

fail() { echo "FALHA: $*"; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
xvfb_start || fail "Xvfb"

# xvfb_miravel <stderr file> <args...>: the exit code is the program's, or 124
# when it ran longer than MIRAVEL_TEST_TIMEOUT seconds (120); the backtraces
# of a program that ran out of time follow its error output.
xvfb_miravel() {
    local err="$1"; shift
    DISPLAY="$xvfb_display" XAUTHORITY="$xvfb_auth" \
        run_bounded "${MIRAVEL_TEST_TIMEOUT:-120}" "$err.stacks" "$bin" "$@" 2>"$err"
    local rc=$?
    if [ -s "$err.stacks" ]; then cat "$err.stacks" >>"$err"; fi
    rm -f "$err.stacks"
    return "$rc"
}

be32() { od -An -tu1 -j "$2" -N 4 "$1" | awk '{ print ($1 * 16777216) + ($2 * 65536) + ($3 * 256) + $4 }'; }

# decode_png <png> <label>: the picture as raw RGBA rows in <png>.raw, its
# row length in $stride; fails unless it is 1180 x 760 RGBA.
decode_png() {
    local png="$1" label="$2"
    [ -s "$png" ] || fail "$label: nenhuma imagem"
    gdk-pixbuf-pixdata "$png" "$png.raw" || fail "$label: PNG ilegível"
    stride="$(be32 "$png.raw" 12)"
    local width height
    width="$(be32 "$png.raw" 16)"; height="$(be32 "$png.raw" 20)"
    [ "$width" = 1180 ] && [ "$height" = 760 ] || fail "$label: tamanho ${width}x${height}"
    [ "$stride" = $((1180 * 4)) ] || fail "$label: não é RGBA ($stride bytes por linha)"
}

# pixel <png> <x> <y>: "rrggbb" of a decoded picture.
pixel() { od -An -tx1 -j $((24 + $3 * stride + $2 * 4)) -N 3 "$1.raw" | tr -d ' \n'; }

# check_pixels <png> <label> then pairs of "x,y rrggbb"
check_pixels() {
    local png="$1" label="$2"; shift 2
    local probe xy want got
    for probe in "$@"; do
        xy="${probe% *}" want="${probe#* }"
        got="$(pixel "$png" "${xy%,*}" "${xy#*,}")"
        [ "$got" = "$want" ] || fail "$label: pixel ($xy) = $got, esperado $want"
    done
}
