#!/usr/bin/env bash
# Help goes to the standard output with code 0; a wrong command line goes to
# the standard error with the usage and code 2, before any window opens.
set -u
bin="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FALHA: $*"; exit 1; }

"$bin" --ajuda >"$tmp/out" 2>"$tmp/err"; rc=$?
[ "$rc" -eq 0 ] || fail "--ajuda: código $rc"
[ -s "$tmp/err" ] && fail "--ajuda escreveu no erro padrão"
[ "$(head -n 1 "$tmp/out")" = "Miravel - comparação, mesclagem e sincronização de arquivos e pastas" ] ||
    fail "--ajuda: $(head -n 1 "$tmp/out")"
[ "$(wc -l <"$tmp/out")" -eq 15 ] || fail "--ajuda: $(wc -l <"$tmp/out") linhas"

for args in "--tema" "--tipo Texto a b" "--x" "-- a"; do
    # shellcheck disable=SC2086
    "$bin" $args >"$tmp/out" 2>"$tmp/err"; rc=$?
    [ "$rc" -eq 2 ] || fail "$args: código $rc"
    [ -s "$tmp/out" ] && fail "$args escreveu na saída padrão"
    [ "$(sed -n 2p "$tmp/err")" = "" ] || fail "$args: falta a linha vazia"
    [ "$(sed -n 3p "$tmp/err")" = "Miravel - comparação, mesclagem e sincronização de arquivos e pastas" ] ||
        fail "$args: falta o uso"
done
[ "$("$bin" --tema 2>&1 >/dev/null | head -n 1)" = "Falta o valor de --tema." ] || fail "mensagem de --tema"

# A path that is not UTF-8 is refused as typed, before any window (none could
# open without a display), even with a look-alike beside it: nothing is
# opened, remembered or written, neither under its name nor the look-alike's.
bin="$(realpath "$bin")"
(
    cd "$tmp" || exit 1
    printf 'pedido\n' >$'pedido\xe9.txt'
    printf 'OUTRO\n' >$'pedido\xef\xbf\xbd.txt'
    printf 'f\n' >f.txt
    mkdir -p $'pasta\xe9' $'pasta\xef\xbf\xbd' outra cfg
    export MIRAVEL_CONFIG_DIR="$tmp/cfg"
    for args in $'pedido\xe9.txt f.txt' $'outra pasta\xe9' $'f.txt f.txt f.txt saida\xe9.txt' \
        $'--tipo mesclar-texto f.txt f.txt f.txt saida\xe9.txt' $'--tipo tabela pedido\xe9.txt f.txt'; do
        # shellcheck disable=SC2086
        env -u DISPLAY -u WAYLAND_DISPLAY "$bin" $args >out 2>err; rc=$?
        [ "$rc" -eq 2 ] || fail "$args: código $rc"
        [ -s out ] && fail "$args escreveu na saída padrão"
        case "$args" in
            *saida*) bad=$'saida\xef\xbf\xbd.txt' ;;
            *pasta*) bad=$'pasta\xef\xbf\xbd' ;;
            *) bad=$'pedido\xef\xbf\xbd.txt' ;;
        esac
        [ "$(head -n 1 err)" = "Caminho com caracteres inválidos (não é UTF-8): $bad" ] ||
            fail "$args: $(head -n 1 err)"
        [ "$(sed -n 2p err)" = "" ] || fail "$args: falta a linha vazia"
        [ "$(sed -n 3p err)" = "Miravel - comparação, mesclagem e sincronização de arquivos e pastas" ] ||
            fail "$args: falta o uso"
        ls saida* >/dev/null 2>&1 && fail "$args escreveu uma saída"
        [ -z "$(ls cfg)" ] || fail "$args gravou as preferências"
    done
    exit 0
) || exit 1
echo ok
