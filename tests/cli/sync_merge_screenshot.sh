#!/usr/bin/env bash
# The synchronisation preview and the three-way folder merge list in the real
# window under Xvfb, light and dark: the toolbar band, the preview banner and
# the list area of the preview, and the row fills of the merge list (conflict
# slot 13, unchanged slot 1, changed on the left slot 21).
source "$(dirname "${BASH_SOURCE[0]}")/../support/screenshot_lib.sh" "$1"

# Left, base and right: one file changed on both sides (the conflict, first
# in the list), one added on the left, one equal everywhere.
for side in L B R; do mkdir -p "$tmp/$side"; echo igual >"$tmp/$side/igual.txt"; done
echo base >"$tmp/B/a.txt"
echo esquerda >"$tmp/L/a.txt"
echo direita >"$tmp/R/a.txt"
echo novo >"$tmp/L/novo.txt"
touch -d '2024-01-01 10:00' "$tmp"/*/igual.txt
before="$(cd "$tmp" && find L B R -type f -exec sha256sum {} + | sort)"

shoot() {
    local png="$1"; shift
    xvfb_miravel "$png.err" "$@" --screenshot "$png"
    local rc=$?
    [ "$rc" -eq 0 ] || fail "$png: código $rc: $(cat "$png.err")"
    decode_png "$png" "$png"
}

# Sync: toolbar (slot 2), preview banner (slot 10) right of its text, the
# preview area (slot 1) below the rows.
shoot "$tmp/sync-claro.png" --tipo sincronizar "$tmp/L" "$tmp/R"
check_pixels "$tmp/sync-claro.png" "sincronizar claro" "900,95 e9eff1" "1000,201 cfeee9" "600,500 ffffff"
shoot "$tmp/sync-escuro.png" --tipo sincronizar "$tmp/L" "$tmp/R" --tema escuro
check_pixels "$tmp/sync-escuro.png" "sincronizar escuro" "900,95 222b31" "1000,201 174242" "600,500 1c2328"

# Merge: the conflict row (slot 13) first, the equal row (slot 1) below it.
shoot "$tmp/merge-claro.png" --tipo mesclar-pastas "$tmp/L" "$tmp/B" "$tmp/R" "$tmp/saida"
check_pixels "$tmp/merge-claro.png" "mesclar claro" "300,211 fde8e8" "300,239 ffffff" "300,267 dcf4f5" "900,95 e9eff1"
shoot "$tmp/merge-escuro.png" --tipo mesclar-pastas "$tmp/L" "$tmp/B" "$tmp/R" "$tmp/saida" --tema escuro
check_pixels "$tmp/merge-escuro.png" "mesclar escuro" "300,211 482428" "300,239 1c2328" "300,267 143e3c" "900,95 222b31"

after="$(cd "$tmp" && find L B R -type f -exec sha256sum {} + | sort)"
[ "$before" = "$after" ] || fail "as pastas de entrada mudaram"
[ ! -e "$tmp/saida" ] || fail "a saída foi criada sem confirmação"
echo ok
