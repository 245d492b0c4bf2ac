#!/usr/bin/env bash
# The ui's folders depend one way: app -> tabs -> shared -> widgets -> core.
# Lists every include that points up or sideways between tab folders.
set -u
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../src" && pwd)"
rank() {
    case "$1" in
        core) echo 0 ;; widgets) echo 1 ;; shared) echo 2 ;; app) echo 4 ;; *) echo 3 ;;
    esac
}
bad=0
while IFS= read -r line; do
    file="${line%%:*}"
    from="$(basename "$(dirname "$file")")"
    to="$(sed -E 's/.*"ui\/([a-z_]+)\/.*/\1/' <<<"$line")"
    [ "$from" = "$to" ] && continue
    rf="$(rank "$from")"; rt="$(rank "$to")"
    if [ "$rt" -gt "$rf" ] || { [ "$rt" -eq 3 ] && [ "$rf" -eq 3 ]; }; then
        echo "FALHA: ${file#"$src"/} inclui ui/$to"
        bad=1
    fi
done < <(grep -rHE '#include "ui/[a-z_]+/' "$src/ui")
if grep -rqE '#include "ui/' "$src/engine" "$src/settings" "$src/platform"; then
    echo "FALHA: engine, settings ou platform inclui ui"
    bad=1
fi
exit "$bad"
