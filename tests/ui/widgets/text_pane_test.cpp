/*
 * Checks how a line of text becomes what a pane shows. The first test covers pane_display, which
 * turns raw bytes and highlight ranges into display text and runs; the others paint into a real
 * frame and inspect the vertices and clip rectangles left in the draw list. Expected positions are
 * computed from the measured width of one monospace character, so they follow the installed font.
 */
#include "ui/widgets/text_pane.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <set>
#include <string>
#include <utility>

#include "ui/widget_frame.h"

namespace miravel {
namespace {

using test::WidgetFrame;

const std::string kDot = "\xC2\xB7";

TEST(PaneDisplay, ExpandsTabsMarksControlsCapsAndHighlights) {
    const std::string long_line(5000, 'x');
    // The tab starts at column 1998, two short of the next multiple of four, so it becomes two
    // spaces and ends exactly at the cap of 2000; the y and z after it are dropped.
    const std::string tab_near_cap = std::string(1998, 'x') + "\tyz";
    struct Case {
        const char* name;
        std::string line;
        std::vector<ByteRange> ranges;
        std::string shown;
        std::vector<PaneRun> runs;
    } cases[] = {
        {"empty", "", {}, "", {}},
        {"tab after one column", "a\tb", {}, "a   b", {{0, 5, false}}},
        {"tab at column 4", "abcd\tb", {}, "abcd    b", {{0, 9, false}}},
        {"two tabs", "\t\t", {}, "        ", {{0, 8, false}}},
        {"NUL, escape, U+0085, CR", std::string("a\0b\x1b\xC2\x85\r", 7), {}, "a" + kDot + "b" + kDot + kDot + kDot,
         {{0, 10, false}}},
        {"DEL", "\x7F", {}, kDot, {{0, 2, false}}},
        {"invalid byte", "a\xFF", {}, "a\xEF\xBF\xBD", {{0, 4, false}}},
        {"capped at 2000 columns", long_line, {}, std::string(2000, 'x'), {{0, 2000, false}}},
        {"range beyond the cap", long_line, {{2500, 2600}}, std::string(2000, 'x'), {{0, 2000, false}}},
        {"range crossing the cap", long_line, {{1990, 2100}}, std::string(2000, 'x'),
         {{0, 1990, false}, {1990, 2000, true}}},
        {"tab reaching the cap", tab_near_cap, {{1998, 2000}}, std::string(1998, 'x') + "  ",
         {{0, 1998, false}, {1998, 2000, true}}},
        {"overlapping range skipped", "abcdefghij", {{2, 5}, {4, 8}}, "abcdefghij",
         {{0, 2, false}, {2, 5, true}, {5, 10, false}}},
        {"out of order range skipped", "abcdefghij", {{6, 8}, {1, 2}}, "abcdefghij",
         {{0, 6, false}, {6, 8, true}, {8, 10, false}}},
        {"end clamped to the line", "abcdef", {{3, 100}}, "abcdef", {{0, 3, false}, {3, 6, true}}},
        {"empty range dropped", "abc", {{1, 1}, {2, 1}}, "abc", {{0, 3, false}}},
        {"accented letter", "n\xC3\xA9", {{1, 3}}, "n\xC3\xA9", {{0, 1, false}, {1, 3, true}}},
        {"range over a tab", "\tx", {{0, 1}}, "    x", {{0, 4, true}, {4, 5, false}}},
        {"range over a control", "a\x01" "b", {{1, 2}}, "a" + kDot + "b",
         {{0, 1, false}, {1, 3, true}, {3, 4, false}}},
        {"adjacent ranges", "abcd", {{0, 2}, {2, 4}}, "abcd", {{0, 2, true}, {2, 4, true}}},
    };
    for (const auto& c : cases) {
        // Ranges count bytes of the source line, runs count bytes of the display text. In "a,
        // 0x01, b" the range 1 to 2 becomes the run 1 to 3, because the dot that replaces the
        // control character takes two bytes.
        const PaneDisplay d = pane_display(c.line, c.ranges);
        EXPECT_EQ(d.text, c.shown) << c.name;
        // The expected runs cover the display text from start to end without gaps. Neighbouring
        // highlighted ranges stay separate runs, while a skipped range leaves its bytes in the
        // plain run around them.
        EXPECT_EQ(d.runs, c.runs) << c.name;
    }
}

class PanePaint : public ::testing::Test {
protected:
    const ImVec2 cell_min{100, 50};
    const ImVec2 cell_max{400, 69};
    WidgetFrame f;

    // The vertices one painting adds, as (x, y, colour).
    std::vector<ImDrawVert> painted(const std::function<void(ImDrawList*)>& paint) {
        // The vertices are copied out during the frame because ImGui reuses the draw list for the
        // next one, and some tests compare two paintings.
        std::vector<ImDrawVert> out;
        f.frame([&] {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            // Vertices before this index belong to the window background.
            const int first = dl->VtxBuffer.Size;
            paint(dl);
            for (int i = first; i < dl->VtxBuffer.Size; ++i) out.push_back(dl->VtxBuffer[i]);
        });
        return out;
    }
    // Whether a command of the last frame draws clipped to the rectangle.
    bool clipped_to(ImVec2 min, ImVec2 max) const {
        // Commands without elements draw nothing, so their clip rectangles prove nothing. The
        // comparison is exact and looks at the last frame only, so it must follow the painting it
        // checks.
        for (const ImDrawCmd& c : f.draw_list()->CmdBuffer)
            if (c.ElemCount > 0 && c.ClipRect.x == min.x && c.ClipRect.y == min.y && c.ClipRect.z == max.x &&
                c.ClipRect.w == max.y)
                return true;
        return false;
    }
    static bool has(const std::vector<ImDrawVert>& v, ImU32 col) {
        for (const auto& x : v)
            if (x.col == col) return true;
        return false;
    }
};

TEST_F(PanePaint, EmptyLinePaintsNothing) {
    const auto v = painted([&](ImDrawList* dl) {
        paint_text_pane(dl, cell_min, cell_max, "", {}, f.palette[7], f.palette[13], 0.0f);
    });
    // An empty line adds no vertex at all, not even for a background.
    EXPECT_TRUE(v.empty());
}

TEST_F(PanePaint, HighlightOnlyWhereARangeIs) {
    const Color hl = f.palette[13];
    const auto plain = painted([&](ImDrawList* dl) {
        paint_text_pane(dl, cell_min, cell_max, "abcdef", {}, f.palette[7], hl, 0.0f);
    });
    const auto marked = painted([&](ImDrawList* dl) {
        paint_text_pane(dl, cell_min, cell_max, "abcdef", {{1, 3}}, f.palette[7], hl, 0.0f);
    });
    EXPECT_FALSE(has(plain, hl.u32()));
    ASSERT_TRUE(has(marked, hl.u32()));
    // The background spans the two highlighted characters, one point around them.
    float left = 1e9f, right = -1e9f;
    // The extent of the background is read from the vertices in the highlight colour, which no
    // text vertex shares.
    for (const auto& v : marked)
        if (v.col == hl.u32()) left = std::min(left, v.pos.x), right = std::max(right, v.pos.x);
    ImFont* font = font_of(FontFamily::Monospace, kLineTextSize);
    const float m = font->CalcTextSizeA(kLineTextSize, FLT_MAX, 0.0f, "m").x;
    // Text starts 4 points inside the cell. The range 1 to 3 covers the second and third
    // characters, so the background runs from one character width to three, widened by 1 point on
    // each side.
    EXPECT_FLOAT_EQ(left, cell_min.x + 4.0f + m - 1.0f);
    EXPECT_FLOAT_EQ(right, cell_min.x + 4.0f + 3.0f * m + 1.0f);
}

TEST_F(PanePaint, OffsetShiftsTextLeftAndCellClips) {
    const std::string line = "0123456789abcdefghijklmnopqrstuvwxyz";
    const auto at0 = painted([&](ImDrawList* dl) {
        paint_text_pane(dl, cell_min, cell_max, line, {}, f.palette[7], f.palette[13], 0.0f);
    });
    const auto at40 = painted([&](ImDrawList* dl) {
        paint_text_pane(dl, cell_min, cell_max, line, {}, f.palette[7], f.palette[13], 40.0f);
    });
    ASSERT_FALSE(at40.empty());
    std::set<std::pair<float, float>> shifted;
    // Offset 40 must move every glyph by exactly 40 points, so coordinates are matched without
    // tolerance. The check goes one way only: the shifted painting may leave out glyphs, but may
    // not place one anywhere new.
    for (const auto& v : at0) shifted.insert({v.pos.x - 40.0f, v.pos.y});
    for (const auto& v : at40) EXPECT_TRUE(shifted.count({v.pos.x, v.pos.y})) << v.pos.x;
    // Some glyph starts left of the cell: the text begins 36 points before it.
    float leftmost = 1e9f;
    for (const auto& v : at40) leftmost = std::min(leftmost, v.pos.x);
    EXPECT_LT(leftmost, cell_min.x);
    // A glyph that straddles the edge keeps its full vertices, and the clip rectangle cuts off the
    // part outside.
    EXPECT_TRUE(clipped_to(cell_min, cell_max));
}

TEST_F(PanePaint, LineNumberCell) {
    const ImVec2 nmin{0, 50}, nmax{54, 69};
    const Color fill = f.palette[2], ink = f.palette[8];
    struct Case {
        std::optional<std::uint64_t> line;
        int glyphs;
    } cases[] = {{std::nullopt, 0}, {0, 1}, {1234, 4}, {9'999'999, 8}};
    // Eight glyphs are expected for 9,999,999, one more than its own digits and as many as
    // 10,000,000 has. An absent number gives no ink, but the fill is still required.
    for (const auto& c : cases) {
        const auto v = painted([&](ImDrawList* dl) { line_number_label(dl, nmin, nmax, c.line, fill, ink); });
        int ink_vertices = 0;
        float right = -1e9f;
        for (const auto& x : v)
            if (x.col == ink.u32()) ++ink_vertices, right = std::max(right, x.pos.x);
        EXPECT_TRUE(has(v, fill.u32()));
        // ImGui draws each visible glyph as a quad of four vertices, so the ink vertices divided
        // by four give the number of digits.
        EXPECT_EQ(ink_vertices, 4 * c.glyphs);
        if (c.glyphs > 0) {
            // The label is aligned to the right, 6 points inside the cell: 54 - 6 = 48. Its last
            // vertex may pass that by half a point for rounding, or stop up to 3 short for the
            // blank space beside a glyph.
            EXPECT_LE(right, nmax.x - 6.0f + 0.5f);
            EXPECT_GT(right, nmax.x - 6.0f - 3.0f);
        }
    }
}

TEST_F(PanePaint, AbsentLineHatchStaysInTheCell) {
    const auto v = painted([&](ImDrawList* dl) { paint_absent_line(dl, cell_min, cell_max, f.palette); });
    // Both colours must appear among the vertices, and the clip check below keeps the pattern from
    // running into neighbouring cells.
    EXPECT_TRUE(has(v, f.palette.u32(19)));
    EXPECT_TRUE(has(v, f.palette.u32(6)));
    EXPECT_TRUE(clipped_to(cell_min, cell_max));
}

TEST_F(PanePaint, StripOnlyWhenThereIsSomethingToScroll) {
    // Ten columns fit easily in 800 points, so this leftover offset must fall back to 0; otherwise
    // short text would stay scrolled out of view with no strip to bring it back.
    float offset = 500.0f;
    bool drawn = false;
    f.frame([&] {
        const float y = ImGui::GetCursorPosY();
        text_pane_hscroll_strip(f.palette, offset, 10, 800.0f);
        // A submitted item moves the layout cursor down, so an unchanged position means that no
        // strip was drawn.
        drawn = ImGui::GetCursorPosY() != y;
    });
    EXPECT_FALSE(drawn);
    EXPECT_EQ(offset, 0.0f);
    // Far beyond any possible end, to show that the strip pulls the offset back to its maximum.
    offset = 1e9f;
    f.frame([&] {
        const float y = ImGui::GetCursorPosY();
        text_pane_hscroll_strip(f.palette, offset, 100000, 800.0f);
        drawn = ImGui::GetCursorPosY() != y;
    });
    ImFont* font = font_of(FontFamily::Monospace, kLineTextSize);
    const float m = font->CalcTextSizeA(kLineTextSize, FLT_MAX, 0.0f, "m").x;
    EXPECT_TRUE(drawn);
    // The 100,000 columns asked for count as 2000, the same cap that pane_display applies. With a
    // character 7 points wide the maximum would be 14,000 - 800 + 60 = 13,260, which leaves 60
    // points free after the last column.
    EXPECT_FLOAT_EQ(offset, m * 2000 - 800.0f + 60.0f);
}

}  // namespace
}  // namespace miravel
