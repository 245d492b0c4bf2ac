// What the body shows of the rows: the display list, row colours, header
// labels and the current-line detail.

#include "ui/textcmp/textcmp_display.h"

#include <gtest/gtest.h>

#include <vector>

namespace miravel {
namespace {

using K = TextRowKind;
using E = DisplayEntry;

// Both indexes of a row equal its position, one-sided kinds included, so the cases built here
// differ by kind alone.
std::vector<TextRow> rows_of(std::initializer_list<K> kinds) {
    std::vector<TextRow> rows;
    std::size_t i = 0;
    for (K k : kinds) rows.push_back({i, i, k}), ++i;
    return rows;
}

// The number is a row index here, but a count of collapsed rows in hidden() below.
E row(std::uint32_t i) { return {E::Kind::Row, i}; }
E hidden(std::uint32_t n) { return {E::Kind::Hidden, n}; }

TEST(TextCompareDisplay, ContextShowsThreeRowsAroundEachDifference) {
    // The difference at 10 keeps 10 - 3 = 7 through 10 + 3 = 13, leaving rows 0 to 6 and 14 to 20,
    // seven on each side. The filter passed is Equal, yet the Changed row is expected: context
    // takes precedence over the filter.
    std::vector<TextRow> rows(21, TextRow{0, 0, K::Equal});
    rows[10].kind = K::Changed;
    EXPECT_EQ(textcmp_display_list(rows, LineFilter::Equal, true, false),
              (std::vector<E>{hidden(7), row(7), row(8), row(9), row(10), row(11), row(12), row(13), hidden(7)}));

    // A difference at row 1 has one row before it, so the range stops at 0 and no hidden(0) entry
    // leads the list. It ends at 1 + 3 = 4, which leaves rows 5 to 7 collapsed.
    std::vector<TextRow> early(8, TextRow{0, 0, K::Equal});
    early[1].kind = K::LeftOnly;
    EXPECT_EQ(textcmp_display_list(early, LineFilter::All, true, false),
              (std::vector<E>{row(0), row(1), row(2), row(3), row(4), hidden(3)}));

    const auto minor = rows_of({K::Equal, K::Equal, K::Equal, K::Equal, K::Minor});
    // With unimportant differences hidden, the Minor row no longer anchors any context, so all
    // five rows collapse into one entry.
    EXPECT_EQ(textcmp_display_list(minor, LineFilter::All, true, true), (std::vector<E>{hidden(5)}));
    // Now the Minor row counts: 4 - 3 = 1, so row 0 alone is collapsed.
    EXPECT_EQ(textcmp_display_list(minor, LineFilter::All, true, false),
              (std::vector<E>{hidden(1), row(1), row(2), row(3), row(4)}));
}

TEST(TextCompareDisplay, FiltersByKind) {
    // The hide flag moves row 1, the Minor one, from the differences to the equal rows. Under
    // Differences it then joins row 0 in a single hidden(2); under Equal it is shown and the gap
    // shrinks from four rows to three.
    const auto rows = rows_of({K::Equal, K::Minor, K::Changed, K::LeftOnly, K::RightOnly, K::Equal});
    struct Case {
        LineFilter filter;
        bool hide;
        std::vector<E> shown;
    } cases[] = {
        {LineFilter::All, false, {row(0), row(1), row(2), row(3), row(4), row(5)}},
        {LineFilter::Differences, false, {hidden(1), row(1), row(2), row(3), row(4), hidden(1)}},
        {LineFilter::Differences, true, {hidden(2), row(2), row(3), row(4), hidden(1)}},
        {LineFilter::Equal, false, {row(0), hidden(4), row(5)}},
        {LineFilter::Equal, true, {row(0), row(1), hidden(3), row(5)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textcmp_display_list(rows, c.filter, false, c.hide), c.shown)
            << static_cast<int>(c.filter) << " " << c.hide;
    // No rows give an empty list, not a hidden(0) entry.
    EXPECT_TRUE(textcmp_display_list({}, LineFilter::All, false, false).empty());
}

// Identical files with "Iguais" chosen and then "Contexto": nothing is shown
// because nothing differs, not because no line is equal.
TEST(TextCompareDisplay, WhyAFilterShowsNothing) {
    EXPECT_STREQ(empty_filter_text(LineFilter::Equal, false), "Não há linhas iguais.");
    EXPECT_STREQ(empty_filter_text(LineFilter::Equal, true), "Os arquivos não têm diferenças segundo as regras atuais.");
    EXPECT_STREQ(empty_filter_text(LineFilter::Differences, false),
                 "Os arquivos não têm diferenças segundo as regras atuais.");
}

TEST(TextCompareDisplay, RowColoursByKind) {
    // A Minor row with hide set must look exactly like an Equal one.
    struct Case {
        K kind;
        bool hide;
        int text, fill, highlight;
    } cases[] = {
        {K::Equal, false, 7, -1, -1},    {K::Minor, true, 7, -1, -1},    {K::Minor, false, 15, 16, -1},
        {K::Changed, false, 7, 13, 14},  {K::LeftOnly, false, 17, 18, -1}, {K::RightOnly, true, 17, 18, -1},
    };
    for (const Case& c : cases) {
        const RowColours got = row_colours(c.kind, c.hide);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.fill, c.fill);
        EXPECT_EQ(got.highlight, c.highlight);
    }
}

TEST(TextCompareDisplay, HeaderAndDetailLabels) {
    using L = LineEnding;
    // The text is the same everywhere because the endings alone decide the name.
    auto lines = [](std::initializer_list<L> endings) {
        std::vector<TextLine> out;
        for (L e : endings) out.push_back({"x", e});
        return out;
    };
    EXPECT_STREQ(line_ending_name(lines({L::None})), "sem quebra");
    EXPECT_STREQ(line_ending_name(lines({})), "sem quebra");
    // One CR and one LF tie, and the name expected is that of the first line's ending; the CRLF
    // and LF tie below goes the same way.
    EXPECT_STREQ(line_ending_name(lines({L::Cr, L::Lf, L::None})), "Mac antigo (CR)");
    EXPECT_STREQ(line_ending_name(lines({L::CrLf, L::Lf, L::None})), "Windows (CRLF)");
    // Two LF outvote one CRLF, so the first line does not decide by itself.
    EXPECT_STREQ(line_ending_name(lines({L::CrLf, L::Lf, L::Lf})), "Unix (LF)");
    EXPECT_STREQ(encoding_name(TextEncoding::Utf8Bom), "UTF-8 com BOM");
    EXPECT_STREQ(encoding_name(TextEncoding::Windows1252), "Windows-1252");

    // The tab starts at column 3 and still becomes four characters, an arrow and three spaces, so
    // it is not padded to a multiple of four.
    EXPECT_EQ(shown_line({"a b\tc", L::Lf}), "a·b→   c↵");
    // CR and LF have a mark each, and CRLF shows both in order.
    EXPECT_EQ(shown_line({"x", L::CrLf}), "x¤↵");
    EXPECT_EQ(shown_line({"x", L::Cr}), "x¤");
    EXPECT_EQ(shown_line({"", L::None}), "");
}

}  // namespace
}  // namespace miravel

namespace miravel {
namespace {

TEST(TextCompareDisplay, TheVerdictOfTheStatusRow) {
    // Equal row 3 separates the Minor rows 1 and 2 from row 4, so three Minor rows make two hunks
    // when they count.
    const std::vector<TextRow> minor = {{0, 0, TextRowKind::Equal}, {1, 1, TextRowKind::Minor},
                                        {2, 2, TextRowKind::Minor}, {3, 3, TextRowKind::Equal},
                                        {4, 4, TextRowKind::Minor}};
    const Verdict hidden = textcmp_verdict(minor, textcmp_hunk_ranges(minor, true));
    EXPECT_EQ(hidden.text, "= Só há diferenças sem importância");
    EXPECT_EQ(hidden.slot, 26);
    const Verdict shown = textcmp_verdict(minor, textcmp_hunk_ranges(minor, false));
    EXPECT_EQ(shown.text, "≠ 2 trecho(s) com diferença");
    EXPECT_EQ(shown.slot, 12);
    const std::vector<TextRow> equal = {{0, 0, TextRowKind::Equal}};
    // Without hunks, the rows decide between this text and the one for unimportant differences,
    // which is why the verdict takes both.
    EXPECT_EQ(textcmp_verdict(equal, {}).text, "= Conteúdo igual");
    EXPECT_EQ(textcmp_verdict({}, {}).text, "= Conteúdo igual");
}

}  // namespace
}  // namespace miravel
