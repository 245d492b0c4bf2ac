#!/usr/bin/env bash
# The real window under Xvfb, through the screenshot mode: exit codes, the
# picture's size and opacity, palette colours of the panels, and that the
# settings file is never written.
set -u
bin="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export MIRAVEL_CONFIG_DIR="$tmp/cfg"
fail() { echo "FALHA: $*"; exit 1; }

run() {  # run <stderr file> <args...>
    local err="$1"; shift
    timeout 120 xvfb-run -a -s '-screen 0 1280x800x24' "$bin" "$@" 2>"$err"
}

be32() { od -An -tu1 -j "$2" -N 4 "$1" | awk '{ print ($1 * 16777216) + ($2 * 65536) + ($3 * 256) + $4 }'; }

# check_png <png> <label> then pairs of "x,y rrggbb"
check_png() {
    local png="$1" label="$2"; shift 2
    [ -s "$png" ] || fail "$label: nenhuma imagem"
    local raw="$png.pixdata"
    gdk-pixbuf-pixdata "$png" "$raw" || fail "$label: PNG ilegível"
    local stride width height
    stride="$(be32 "$raw" 12)"; width="$(be32 "$raw" 16)"; height="$(be32 "$raw" 20)"
    [ "$width" = 1180 ] && [ "$height" = 760 ] || fail "$label: tamanho ${width}x${height}"
    [ "$stride" = $((1180 * 4)) ] || fail "$label: não é RGBA ($stride bytes por linha)"
    local transparent
    transparent="$(tail -c +25 "$raw" | od -An -v -tu1 -w4 | awk '$4 != 255 { n++ } END { print n + 0 }')"
    [ "$transparent" = 0 ] || fail "$label: $transparent pixels não opacos"
    for spec in "$@"; do
        local xy="${spec% *}" want="${spec#* }"
        local x="${xy%,*}" y="${xy#*,}"
        local got
        got="$(od -An -tx1 -j $((24 + y * stride + x * 4)) -N 3 "$raw" | tr -d ' \n')"
        [ "$got" = "$want" ] || fail "$label: pixel ($x,$y) = $got, esperado $want"
    done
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

[ -e "$MIRAVEL_CONFIG_DIR/config.json" ] && fail "config.json foi gravado no modo de captura"
echo ok
