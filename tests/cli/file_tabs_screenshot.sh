#!/usr/bin/env bash
# The binary, table and picture tabs in the real window under Xvfb, light and
# dark: differing bytes and a changed cell on the changed-fill colour (slot
# 13), a file's missing tail on the neutral fill (slot 19), a one-sided table
# row on its fill (slot 18), and the changed pixels in the difference pane.
export LC_ALL=C
source "$(dirname "${BASH_SOURCE[0]}")/../support/screenshot_lib.sh" "$1"

shoot() {
    local png="$1"; shift
    xvfb_miravel "$png.err" "$@" --screenshot "$png"
    local rc=$?
    [ "$rc" -eq 0 ] || fail "$png: código $rc: $(cat "$png.err")"
    decode_png "$png" "$png"
}

# count <png> <x0> <y0> <x1> <y1> <rrggbb>: pixels of exactly that colour.
count() {
    local png="$1" x0="$2" y0="$3" x1="$4" y1="$5" want="$6" y n=0
    for ((y = y0; y <= y1; y++)); do
        n=$((n + $(od -An -v -tx1 -w4 -j $((24 + y * stride + x0 * 4)) -N $(((x1 - x0 + 1) * 4)) "$png.raw" |
            awk -v want="$want" '$1 $2 $3 == want { n++ } END { print n + 0 }')))
    done
    echo "$n"
}

# The pixels of the difference pane's red: (l, 30, 30) with l >= 120.
red_pixels() {
    local png="$1" x0="$2" y0="$3" x1="$4" y1="$5" y n=0
    for ((y = y0; y <= y1; y++)); do
        n=$((n + $(od -An -v -tu1 -w4 -j $((24 + y * stride + x0 * 4)) -N $(((x1 - x0 + 1) * 4)) "$png.raw" |
            awk '$1 >= 120 && $2 == 30 && $3 == 30 { n++ } END { print n + 0 }')))
    done
    echo "$n"
}

# expect <label> <count> <op> <n>
expect() { [ "$2" "$3" "$4" ] || fail "$1: $2 pixels"; }

# Binary: 48 distinct bytes, the sixth changed on the right and 20 more
# bytes after them.
printf 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv' >"$tmp/a.bin"
printf 'ABCDE#GHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv!!!!!!!!!!!!!!!!!!!!' >"$tmp/b.bin"
# Table: the second row changed, a row only on the right.
printf 'id,nome\n1,ana\n2,rui\n' >"$tmp/a.csv"
printf 'id,nome\n1,ana\n2,eva\n3,lia\n' >"$tmp/b.csv"

# bmp <file> <patch>: a 64 x 48 grey picture, with a white 16 x 16 patch.
bmp() {
    local file="$1" patch="$2" x y
    {
        printf 'BM\x36\x24\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x40\x00\x00\x00\x30\x00\x00\x00'
        printf '\x01\x00\x18\x00\x00\x00\x00\x00\x00\x24\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00'
        printf '\x00\x00\x00\x00\x00\x00\x00\x00'
        for ((y = 0; y < 48; y++)); do
            for ((x = 0; x < 64; x++)); do
                if [ "$patch" = 1 ] && [ "$x" -ge 24 ] && [ "$x" -lt 40 ] && [ "$y" -ge 16 ] && [ "$y" -lt 32 ]; then
                    printf '\xff\xff\xff'
                else
                    printf '\x60\x60\x60'
                fi
            done
        done
    } >"$file"
}
bmp "$tmp/a.bmp" 0
bmp "$tmp/b.bmp" 1

for look in claro escuro; do
    if [ "$look" = claro ]; then
        opts=(); changed=fde8e8; neutral=ecf0f2; one_sided=f1eafd
    else
        opts=(--tema escuro); changed=482428; neutral=283036; one_sided=34284e
    fi

    shoot "$tmp/hex-$look.png" "${opts[@]}" --tipo binario "$tmp/a.bin" "$tmp/b.bin"
    # Row 0 holds the differing byte on both sides; rows 0 to 2 nothing else.
    expect "$look: byte diferente, esquerda" "$(count "$tmp/hex-$look.png" 60 160 540 178 "$changed")" -gt 20
    expect "$look: byte diferente, direita" "$(count "$tmp/hex-$look.png" 620 160 1100 178 "$changed")" -gt 20
    expect "$look: linhas iguais" "$(count "$tmp/hex-$look.png" 0 182 1100 212 "$changed")" -eq 0
    # Row 3 and 4: the left file has ended.
    expect "$look: bytes ausentes" "$(count "$tmp/hex-$look.png" 60 220 540 252 "$neutral")" -gt 200
    expect "$look: ausentes à direita" "$(count "$tmp/hex-$look.png" 620 220 1100 252 "$neutral")" -eq 0

    shoot "$tmp/tabela-$look.png" "${opts[@]}" "$tmp/a.csv" "$tmp/b.csv"
    # Row 2 of the grid: "rui" against "eva"; row 3 only on the right.
    expect "$look: célula alterada" "$(count "$tmp/tabela-$look.png" 100 210 360 226 "$changed")" -gt 100
    expect "$look: linha só à direita" "$(count "$tmp/tabela-$look.png" 230 232 355 248 "$one_sided")" -gt 100
    expect "$look: nada só à esquerda" "$(count "$tmp/tabela-$look.png" 40 232 165 248 "$one_sided")" -eq 0

    shoot "$tmp/imagem-$look.png" "${opts[@]}" "$tmp/a.bmp" "$tmp/b.bmp"
    # The 16 x 16 patch in red in the difference pane, nowhere in the sides.
    expect "$look: pixels diferentes" "$(red_pixels "$tmp/imagem-$look.png" 10 440 1170 718)" -eq 256
    expect "$look: lados sem vermelho" "$(red_pixels "$tmp/imagem-$look.png" 10 200 1170 428)" -eq 0
done
echo ok
