#pragma once
// What the text comparison shows of its rows, as plain data: the display
// list under the filter and context rule, the colours of a row, and the
// labels of the side headers and the current-line detail.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/textdiff.h"
#include "engine/textfile.h"

namespace miravel {

enum class LineFilter : std::uint8_t { All, Differences, Equal };

// A run of consecutive differing rows.
struct Hunk {
    std::size_t first = 0;
    std::size_t end = 0;  // excluded

    bool operator==(const Hunk&) const = default;
};

// Whether a row counts as a difference (Minor rows only while unimportant
// differences are not hidden).
bool row_differs(TextRowKind kind, bool hide_unimportant);

std::vector<Hunk> textcmp_hunk_ranges(const std::vector<TextRow>& rows, bool hide_unimportant);
// The hunk holding a row, if any.
std::optional<Hunk> hunk_at(const std::vector<Hunk>& hunks, std::size_t row);

// One 19-point row of the body: an aligned row, or a run of hidden rows.
struct DisplayEntry {
    enum class Kind : std::uint8_t { Row, Hidden };
    Kind kind = Kind::Row;
    // The row index, or the number of hidden rows: four bytes hold any
    // text that can be read, and keep the list of millions of rows small.
    std::uint32_t value = 0;

    bool operator==(const DisplayEntry&) const = default;
};

inline constexpr std::size_t kContextRows = 3;

std::vector<DisplayEntry> textcmp_display_list(const std::vector<TextRow>& rows, LineFilter filter, bool context,
                                               bool hide_unimportant);

// The verdict of the status row and its palette slot, from the hunks under
// the current rules.
struct Verdict {
    std::string text;
    int slot = 26;
};
Verdict textcmp_verdict(const std::vector<TextRow>& rows, const std::vector<Hunk>& hunks);

// Why a filter shows nothing. With "Contexto" on the filter does not count:
// nothing shown then means nothing differs.
const char* empty_filter_text(LineFilter filter, bool context);

// Palette slots of a row by its kind; -1 means none.
struct RowColours {
    int text = 7;
    int fill = -1;
    int highlight = -1;
};
RowColours row_colours(TextRowKind kind, bool hide_unimportant);

// "UTF-8", "UTF-8 com BOM", "UTF-16 LE", "UTF-16 BE", "Windows-1252".
const char* encoding_name(TextEncoding encoding);

// "sem quebra", "Mac antigo (CR)", "Windows (CRLF)" or "Unix (LF)".
template <class Lines>
const char* line_ending_name(const Lines& lines) {
    std::size_t lf = 0, crlf = 0, cr = 0;
    for (const auto& l : lines) {
        if (l.ending == LineEnding::Lf) ++lf;
        else if (l.ending == LineEnding::CrLf) ++crlf;
        else if (l.ending == LineEnding::Cr) ++cr;
    }
    if (lf + crlf + cr == 0) return "sem quebra";
    if (cr >= std::max(lf, crlf)) return "Mac antigo (CR)";
    if (crlf >= lf) return "Windows (CRLF)";
    return "Unix (LF)";
}

// At most `max_bytes` of a text, cut on a character boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

// A line with its invisible characters shown: spaces as "·", tabs as "→"
// and three spaces, then the ending's marker.
std::string shown_line(TextLineView line);

}  // namespace miravel
