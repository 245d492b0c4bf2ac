#!/usr/bin/env bash
# The home tab in the real window under Xvfb, light and dark, with saved and
# recent sessions in config.json: panel, card and kind-icon colours, the
# session rows drawn in the side panel, and config.json left untouched.
source "$(dirname "${BASH_SOURCE[0]}")/../support/screenshot_lib.sh" "$1"

mkdir -p "$MIRAVEL_CONFIG_DIR"
cat >"$MIRAVEL_CONFIG_DIR/config.json" <<'EOF'
{
  "dark": false,
  "zoom": 1.0,
  "use_trash": true,
  "sessions": [
    {"name": "Projeto Alfa", "kind": "Text", "paths": ["/dados/alfa/a.txt", "/dados/alfa/b.txt"],
     "output": "", "folder": null, "text": null, "sync_mode": null},
    {"name": "Fotos da viagem", "kind": "Picture", "paths": ["/img/um.png", "/img/dois.png"],
     "output": "", "folder": null, "text": null, "sync_mode": null}
  ],
  "recent": [
    {"name": "", "kind": "Folder", "paths": ["/srv/site", "/backup/site"],
     "output": "", "folder": null, "text": null, "sync_mode": null}
  ]
}
EOF
stored="$(sha256sum <"$MIRAVEL_CONFIG_DIR/config.json")"

# shoot <png> <args...>: a screenshot of the window, decoded.
shoot() {
    local png="$1"; shift
    xvfb_miravel "$png.err" "$@" --screenshot "$png"
    local rc=$?
    [ "$rc" -eq 0 ] || fail "$png: código $rc: $(cat "$png.err")"
    decode_png "$png" "$png"
}

# How many pixels of the band x0..x1, y0..y1 are in the strong text colour
# of the look (slot 7, near black or near white), not the weak one (slot 8).
strong_text() {
    local png="$1" dark="$2" x0="$3" y0="$4" x1="$5" y1="$6" y n=0
    for ((y = y0; y <= y1; y++)); do
        n=$((n + $(od -An -v -tu1 -w4 -j $((24 + y * stride + x0 * 4)) -N $(((x1 - x0 + 1) * 4)) "$png.raw" |
            awk -v dark="$dark" '{
                hi = $1; if ($2 > hi) hi = $2; if ($3 > hi) hi = $3
                lo = $1; if ($2 < lo) lo = $2; if ($3 < lo) lo = $3
                if ((dark && lo > 192) || (!dark && hi < 80)) n++
            } END { print n + 0 }')))
    done
    echo "$n"
}

# Side panel (slot 2), main area (slot 0), a card's fill (slot 1) and its
# outline (slot 6); the teal and amber folders of the "Comparar pastas"
# card are the same in both looks.
shoot "$tmp/claro.png"
check_pixels "$tmp/claro.png" "claro" "100,700 e9eff1" "700,700 f3f6f7" "275,180 ffffff" "259,230 cdd8dd" \
    "385,205 14a094" "423,224 f4b226"

shoot "$tmp/escuro.png" --tema escuro
check_pixels "$tmp/escuro.png" "escuro" "100,700 222b31" "700,700 151b1f" "275,180 1c2328" "259,230 3a464e" \
    "385,205 14a094" "423,224 f4b226"

# The rows "Projeto Alfa", "Fotos da viagem" (saved) and "site" (recent)
# are written in the strong text colour (the hints of empty lists are weak);
# below them the panel is empty.
for look in claro:0 escuro:1; do
    png="$tmp/${look%:*}.png" dark="${look#*:}"
    for band in "460 475" "489 504" "537 552"; do
        set -- $band
        n="$(strong_text "$png" "$dark" 20 "$1" 220 "$2")"
        [ "$n" -gt 20 ] || fail "${look%:*}: sem linha de sessão em y $1..$2 ($n pixels)"
    done
    n="$(strong_text "$png" "$dark" 20 600 220 740)"
    [ "$n" = 0 ] || fail "${look%:*}: $n pixels de texto abaixo das listas"
done

[ "$(sha256sum <"$MIRAVEL_CONFIG_DIR/config.json")" = "$stored" ] || fail "config.json mudou"
echo ok
