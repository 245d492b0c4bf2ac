#!/usr/bin/env bash
# The text comparison tab in the real window under Xvfb, light and dark: two
# files with a changed line, a line only on the left and one only on the
# right; the row fills and the changed characters in their palette colours.
source "$(dirname "${BASH_SOURCE[0]}")/../support/screenshot_lib.sh" "$1"

printf 'um\ndois\ntrês\nquatro\ncinco\nseis\n' > "$tmp/a.txt"
printf 'um\nDois!\ntrês\ncinco\nseis\nsete\n' > "$tmp/b.txt"

# Row 2 changed (fill, and the highlight of "!"), row 3 equal, row 4 only on
# the left, row 7 only on the right.
light=("300,214 fde8e8" "714,214 fac4c4" "300,233 ffffff" "300,252 f1eafd" "900,309 f1eafd")
dark=("300,214 482428" "714,214 7a3036" "300,233 1c2328" "300,252 34284e" "900,309 34284e")

for theme in claro escuro; do
    args=(--screenshot "$tmp/$theme.png" "$tmp/a.txt" "$tmp/b.txt")
    [ "$theme" = escuro ] && args=(--tema escuro "${args[@]}")
    xvfb_miravel "$tmp/err-$theme" "${args[@]}"; rc=$?
    [ "$rc" -eq 0 ] || fail "$theme: código $rc: $(cat "$tmp/err-$theme")"
    decode_png "$tmp/$theme.png" "$theme"
    if [ "$theme" = claro ]; then
        check_pixels "$tmp/$theme.png" "$theme" "${light[@]}"
    else
        check_pixels "$tmp/$theme.png" "$theme" "${dark[@]}"
    fi
done
echo ok
