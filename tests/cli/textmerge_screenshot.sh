#!/usr/bin/env bash
# The three-way text merge and the editor in the real window under Xvfb,
# light and dark: a conflict row (slot 13) and a left-changed row (slot 21)
# in the source panes and in the result pane, and the editor's text drawn
# on its body over the toolbar band.
source "$(dirname "${BASH_SOURCE[0]}")/../support/screenshot_lib.sh" "$1"

# Line 2 changed on both sides (a conflict), line 7 only on the left.
printf 'a\nL1\nc\nd\ne\nf\nL7\nh\n' >"$tmp/esq.txt"
printf 'a\nB1\nc\nd\ne\nf\nB7\nh\n' >"$tmp/base.txt"
printf 'a\nR1\nc\nd\ne\nf\nB7\nh\n' >"$tmp/dir.txt"
printf 'Olá, mundo\r\nsegunda linha\r\n' >"$tmp/nota.txt"

shoot() {
    local png="$1"; shift
    xvfb_miravel "$png.err" "$@" --screenshot "$png"
    local rc=$?
    [ "$rc" -eq 0 ] || fail "$png: código $rc: $(cat "$png.err")"
    decode_png "$png" "$png"
}

# Pixels of the band x0..x1, y0..y1 that differ from the colour rrggbb.
not_colour() {
    local png="$1" want="$2" x0="$3" y0="$4" x1="$5" y1="$6" y n=0
    for ((y = y0; y <= y1; y++)); do
        n=$((n + $(od -An -v -tx1 -w4 -j $((24 + y * stride + x0 * 4)) -N $(((x1 - x0 + 1) * 4)) "$png.raw" |
            awk -v want="$want" '{ if ($1 $2 $3 != want) n++ } END { print n + 0 }')))
    done
    echo "$n"
}

# look, conflict, left-changed, body, toolbar
for look in "claro fde8e8 dcf4f5 ffffff e9eff1" "escuro 482428 143e3c 1c2328 222b31"; do
    set -- $look
    name="$1" conflict="$2" left="$3" body="$4" band="$5"
    args=()
    [ "$name" = escuro ] && args=(--tema escuro)
    shoot "$tmp/mesclar-$name.png" "${args[@]}" "$tmp/esq.txt" "$tmp/base.txt" "$tmp/dir.txt" "$tmp/saida.txt"
    # Source rows 2 and 7 of the left and right panes, then the result rows.
    check_pixels "$tmp/mesclar-$name.png" "mesclar $name" \
        "200,187 $conflict" "1000,187 $conflict" "200,282 $left" "600,282 $left" \
        "600,527 $conflict" "600,622 $left" "200,244 $body" "600,95 $band"
    [ -e "$tmp/saida.txt" ] && fail "mesclar $name: a saída foi gravada sem pedido"

    shoot "$tmp/editor-$name.png" "${args[@]}" --tipo editar "$tmp/nota.txt"
    check_pixels "$tmp/editor-$name.png" "editor $name" "600,400 $body" "600,95 $band"
    n="$(not_colour "$tmp/editor-$name.png" "$body" 8 164 90 180)"
    [ "$n" -gt 20 ] || fail "editor $name: o texto não aparece ($n pixels)"
done
cmp -s "$tmp/nota.txt" <(printf 'Olá, mundo\r\nsegunda linha\r\n') || fail "o editor mudou o arquivo"
echo ok
