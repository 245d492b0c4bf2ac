#!/usr/bin/env bash
# The folder comparison tab in the real window under Xvfb, light and dark,
# on two small trees: a folder only on the right shows the absent half filled
# (slot 19) and its icon in the one-side colour (slot 17); a newer file's
# folder is red (slot 12) on its side; the list is on slot 1 and the toolbar
# on slot 2.
source "$(dirname "${BASH_SOURCE[0]}")/../support/screenshot_lib.sh" "$1"

L="$tmp/esquerda" R="$tmp/direita"
mkdir -p "$L/docs" "$L/fotos" "$R/docs" "$R/extra"
echo a >"$L/docs/relatorio.txt"
echo b >"$R/docs/relatorio.txt"
touch -d '2 hours ago' "$R/docs/relatorio.txt"
echo x >"$L/fotos/praia.png"
echo y >"$L/leia-me.md"
cp -p "$L/leia-me.md" "$R/leia-me.md"
echo z >"$R/extra/novo.csv"

shoot() {
    local png="$1"; shift
    xvfb_miravel "$png.err" "$@" --screenshot "$png"
    local rc=$?
    [ "$rc" -eq 0 ] || fail "$png: código $rc: $(cat "$png.err")"
    decode_png "$png" "$png"
}

# Rows are 22 points from y 181: docs, docs/relatorio.txt, extra (right
# only), extra/novo.csv, fotos (left only), fotos/praia.png, leia-me.md.
# The right half starts at x 601; a top-level icon is centred 27 points in.
check_look() {
    local png="$1" look="$2" toolbar="$3" list="$4" absent="$5" violet="$6" red="$7"
    check_pixels "$png" "$look" "200,75 $toolbar" "300,400 $list" "300,236 $absent" "900,280 $absent" \
        "628,240 $violet" "646,258 $violet" "27,196 $red" "27,284 $violet"
}

shoot "$tmp/claro.png" "$L" "$R"
check_look "$tmp/claro.png" claro e9eff1 ffffff ecf0f2 6d34c4 be1a26

shoot "$tmp/escuro.png" --tema escuro "$L" "$R"
check_look "$tmp/escuro.png" escuro 222b31 1c2328 283036 bea0ff ff8080
echo ok
