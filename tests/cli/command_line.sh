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
echo ok
