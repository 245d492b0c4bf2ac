# Shared by the screenshot checks in tests/cli: running the real window under
# Xvfb and reading pixels of the PNG it writes. Source it after setting $bin.

fail() { echo "FALHA: $*"; exit 1; }

# xvfb_miravel <stderr file> <args...>
xvfb_miravel() {
    local err="$1"; shift
    timeout 120 xvfb-run -a -s '-screen 0 1280x800x24' "$bin" "$@" 2>"$err"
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
