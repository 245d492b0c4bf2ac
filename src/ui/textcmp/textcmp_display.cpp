/*
 * Turns compared rows into plain display data: which rows to show, the verdict, palette slots and
 * labels. The display list is built in passes: rows are first marked as shown or not, by the
 * context rule or else by the filter, and the marks are then folded into Row entries and Hidden
 * runs. Two Hidden entries never stand side by side, which the body's search for the cursor relies
 * on. These functions keep no state, so a caller has to pass the same hide_unimportant to those
 * that must agree.
 */
#include "ui/textcmp/textcmp_display.h"

#include <fmt/format.h>

namespace miravel {

std::vector<DisplayEntry> textcmp_display_list(const std::vector<TextRow>& rows, LineFilter filter, bool context,
                                               bool hide_unimportant) {
    const std::size_t n = rows.size();
    std::vector<char> shown(n, 0);
    if (context) {
        for (std::size_t i = 0; i < n; ++i) {
            // Each differing row marks itself and three rows on either side: row 10 marks 7 to 13,
            // and row 1 marks 0 to 4. Overlapping spans merge, as marking twice changes nothing.
            if (!row_differs(rows[i].kind, hide_unimportant)) continue;
            const std::size_t from = i >= kContextRows ? i - kContextRows : 0;
            const std::size_t to = std::min(n, i + kContextRows + 1);
            for (std::size_t j = from; j < to; ++j) shown[j] = 1;
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const TextRowKind k = rows[i].kind;
            bool show = true;
            switch (filter) {
                case LineFilter::All: show = true; break;
                case LineFilter::Differences:
                    // Minor rows change sides with the setting: hidden as unimportant they count
                    // as equal, otherwise as differences, so a row falls under exactly one of the
                    // two filters.
                    show = k == TextRowKind::Minor ? !hide_unimportant : k != TextRowKind::Equal;
                    break;
                case LineFilter::Equal:
                    show = k == TextRowKind::Minor ? hide_unimportant : k == TextRowKind::Equal;
                    break;
            }
            shown[i] = show ? 1 : 0;
        }
    }
    // Counted first so that the list is allocated once, at its size.
    std::size_t count = 0;
    // A shown row after a hidden one adds two entries, itself and the run before it; a run at the
    // end is added below. Marks 0 0 1 1 0 give 2 + 1 + 1 = 4: Hidden 2, Row 2, Row 3, Hidden 1.
    for (std::size_t i = 0; i < n; ++i)
        if (shown[i]) count += (i > 0 && !shown[i - 1]) ? 2 : 1;
    if (n > 0 && !shown[n - 1]) ++count;
    std::vector<DisplayEntry> entries;
    entries.reserve(count);
    const auto u32 = [](std::size_t v) { return static_cast<std::uint32_t>(v); };
    std::size_t hidden = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (shown[i]) {
            if (hidden) entries.push_back({DisplayEntry::Kind::Hidden, u32(hidden)});
            hidden = 0;
            entries.push_back({DisplayEntry::Kind::Row, u32(i)});
        } else {
            ++hidden;
        }
    }
    if (hidden) entries.push_back({DisplayEntry::Kind::Hidden, u32(hidden)});
    return entries;
}

Verdict textcmp_verdict(const std::vector<TextRow>& rows, const std::vector<Hunk>& hunks) {
    if (!hunks.empty()) return {fmt::format("≠ {} trecho(s) com diferença", hunks.size()), 12};
    // Without hunks, a row that is not Equal can only be a difference that the current rules leave
    // out.
    const bool minor_only =
        std::any_of(rows.begin(), rows.end(), [](const TextRow& r) { return r.kind != TextRowKind::Equal; });
    return {minor_only ? "= Só há diferenças sem importância" : "= Conteúdo igual", 26};
}

const char* empty_filter_text(LineFilter filter, bool context) {
    if (filter == LineFilter::Equal && !context) return "Não há linhas iguais.";
    return "Os arquivos não têm diferenças segundo as regras atuais.";
}

RowColours row_colours(TextRowKind kind, bool hide_unimportant) {
    switch (kind) {
        case TextRowKind::Equal: return {7, -1, -1};
        case TextRowKind::Minor: return hide_unimportant ? RowColours{7, -1, -1} : RowColours{15, 16, -1};
        case TextRowKind::Changed: return {7, 13, 14};
        case TextRowKind::LeftOnly:
        case TextRowKind::RightOnly: return {17, 18, -1};
    }
    return {};
}

const char* encoding_name(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8: return "UTF-8";
        case TextEncoding::Utf8Bom: return "UTF-8 com BOM";
        case TextEncoding::Utf16Le: return "UTF-16 LE";
        case TextEncoding::Utf16Be: return "UTF-16 BE";
        case TextEncoding::Windows1252: return "Windows-1252";
    }
    return "";
}

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    // Steps back while the first byte left out continues a character. For "aé" (61 C3 A9) and a
    // limit of 2, byte 2 is A9, so n drops to 1 and "a" is returned. The early return above makes
    // text[n] valid.
    std::size_t n = max_bytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

std::string shown_line(TextLineView line) {
    std::string out;
    out.reserve(line.text.size() + 8);
    for (char c : line.text) {
        if (c == ' ')
            out += "·";
        else if (c == '\t')
            out += "→   ";
        else
            out.push_back(c);
    }
    switch (line.ending) {
        case LineEnding::Lf: out += "↵"; break;
        case LineEnding::CrLf: out += "¤↵"; break;
        case LineEnding::Cr: out += "¤"; break;
        case LineEnding::None: break;
    }
    return out;
}

}  // namespace miravel
