#!/usr/bin/env bash
# The real window under Xvfb, through the screenshot mode: exit codes, the
# picture's size and opacity, palette colours of the panels, and that the
# settings file is never written.
source "$(dirname "${BASH_SOURCE[0]}")/../support/screenshot_lib.sh" "$1"
run() { xvfb_miravel "$@"; }

# check_png <png> <label> then pairs of "x,y rrggbb": size, opacity, pixels.
check_png() {
    local png="$1" label="$2"; shift 2
    decode_png "$png" "$label"
    local transparent
    transparent="$(tail -c +25 "$png.raw" | od -An -v -tu1 -w4 | awk '$4 != 255 { n++ } END { print n + 0 }')"
    [ "$transparent" = 0 ] || fail "$label: $transparent pixels não opacos"
    check_pixels "$png" "$label" "$@"
}

# Menu bar (slot 1), tab strip (slot 3), central panel (slot 0).
light=("2,2 ffffff" "1175,45 d2dce1" "1175,750 f3f6f7" "600,750 f3f6f7")
dark=("2,2 1c2328" "1175,45 0e1316" "1175,750 151b1f" "600,750 151b1f")

run "$tmp/err1" --screenshot "$tmp/home.png"; rc=$?
[ "$rc" -eq 0 ] || fail "início: código $rc: $(cat "$tmp/err1")"
check_png "$tmp/home.png" "início" "${light[@]}"

printf 'um\ndois\n' > "$tmp/a.txt"
printf 'um\ntrês\n' > "$tmp/b.txt"
run "$tmp/err2" --screenshot "$tmp/texto.png" "$tmp/a.txt" "$tmp/b.txt"; rc=$?
[ "$rc" -eq 0 ] || fail "texto: código $rc: $(cat "$tmp/err2")"
check_png "$tmp/texto.png" "texto" "${light[@]}"
[ "$(sha256sum < "$tmp/home.png")" = "$(sha256sum < "$tmp/texto.png")" ] &&
  fail "texto: a aba de comparação não apareceu"

run "$tmp/err3" --tema escuro --screenshot "$tmp/escuro.png"; rc=$?
[ "$rc" -eq 0 ] || fail "escuro: código $rc: $(cat "$tmp/err3")"
check_png "$tmp/escuro.png" "escuro" "${dark[@]}"

# A relative path into folders that do not exist yet.
(cd "$tmp" && run "$tmp/err4" --screenshot "novas/pastas/rel.png"); rc=$?
[ "$rc" -eq 0 ] || fail "relativo: código $rc: $(cat "$tmp/err4")"
[ -s "$tmp/novas/pastas/rel.png" ] || fail "relativo: imagem não criada"

mkdir "$tmp/pasta"
run "$tmp/err5" --screenshot "$tmp/pasta"; rc=$?
[ "$rc" -eq 2 ] || fail "pasta: código $rc"
grep -q '^Não foi possível salvar a captura: ' "$tmp/err5" || fail "pasta: mensagem '$(cat "$tmp/err5")'"

# No display to open the window on: code 1 and the message on the error
# output only (no message box in screenshot mode).
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 60 "$bin" --screenshot "$tmp/sem-tela.png" \
    >"$tmp/out6" 2>"$tmp/err6"; rc=$?
[ "$rc" -eq 1 ] || fail "sem tela: código $rc"
grep -qx 'Não foi possível abrir a janela do Miravel.' "$tmp/err6" || fail "sem tela: '$(cat "$tmp/err6")'"
grep -q '^Detalhe: ' "$tmp/err6" || fail "sem tela: falta o detalhe"
[ -e "$tmp/sem-tela.png" ] && fail "sem tela: imagem criada"

# Timing runs: the line "presented" once the first frame drawn after the
# comparison is on screen, and exit code 0 right then.
out="$(MIRAVEL_CONFIG_DIR="$tmp/cfg-timing" MIRAVEL_EXIT_AFTER=result \
    xvfb_miravel "$tmp/err7" "$tmp/a.txt" "$tmp/b.txt")"; rc=$?
[ "$rc" -eq 0 ] || fail "cronometragem: código $rc: $(cat "$tmp/err7")"
[ "$out" = presented ] || fail "cronometragem: saída '$out'"

[ -e "$MIRAVEL_CONFIG_DIR/config.json" ] && fail "config.json foi gravado no modo de captura"
echo ok
