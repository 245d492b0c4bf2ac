// The difference map paints each pixel row once, in the colour the one mark
// per differing row (later rows over earlier ones) would leave there.

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <imgui.h>

#include <cmath>
#include <map>
#include <random>

#include "support/test_support.h"
#include "ui/harness.h"
#include "ui/textcmp/textcmp.h"
#include "ui/core/theme.h"
#include "ui/textcmp/textcmp_ui.h"
#include "ui/widgets/accessibility.h"

namespace miravel {
namespace {

using K = TextRowKind;

// Gives the palette slot expected for a row kind, or -1 for a row that gets no mark. Only Minor
// depends on `hide`: slot 15 when shown, -1 when hidden. The tests build their expected picture
// from this table, so it has to agree with the slots the strips carry.
int mark_slot(K kind, bool hide) {
    switch (kind) {
        case K::Changed: return 12;
        case K::LeftOnly:
        case K::RightOnly: return 17;
        case K::Minor: return hide ? -1 : 15;
        case K::Equal: return -1;
    }
    return -1;
}

// A painted span in points, with y0 included and y1 excluded, so that of two bands that touch only
// one can claim a pixel centre on their border.
struct Band {
    double y0, y1;
    int slot;
};

// The slot seen at the centre of each pixel row `from` … `to` − 1 when the
// bands are painted in order; -1 where none covers it.
std::vector<int> picture(const std::vector<Band>& bands, double scale, long long from, long long to) {
    std::vector<int> out;
    for (long long k = from; k < to; ++k) {
        // Pixel k is judged at its centre, converted from pixels to points: at scale 2, pixel 114
        // has its centre at 114.5 / 2 = 57.25.
        const double c = (static_cast<double>(k) + 0.5) / scale;
        int slot = -1;
        // No early exit: a later band covering the same centre replaces the slot, just as later
        // paint covers earlier paint.
        for (const Band& b : bands)
            if (b.y0 <= c && c < b.y1) slot = b.slot;
        out.push_back(slot);
    }
    return out;
}

// One mark per differing row, max(height / n, 2) points tall.
std::vector<Band> one_mark_per_row(const std::vector<TextRow>& rows, bool hide, double top, double height) {
    // At least 1, so that an empty row list does not divide by zero; the loop below then adds no
    // band.
    const double n = static_cast<double>(std::max<std::size_t>(rows.size(), 1));
    // With 33 rows on 20 points a row has about 0.61 points, so its mark grows to 2 and reaches
    // over the places of the next rows.
    const double h = std::max(height / n, 2.0);
    std::vector<Band> out;
    // Bands must be added in row order, because `picture` lets the last one win where they
    // overlap.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (const int slot = mark_slot(rows[i].kind, hide); slot >= 0)
            out.push_back({top + static_cast<double>(i) / n * height, top + static_cast<double>(i) / n * height + h, slot});
    return out;
}

// Builds rows from one letter each; a letter other than c, l, r or m becomes Equal. The line
// numbers are all 0, as the expected picture depends on the kinds alone.
std::vector<TextRow> rows_of(const std::string& kinds) {
    std::vector<TextRow> rows;
    for (char c : kinds) {
        TextRow r;
        r.left = 0;
        r.right = 0;
        r.kind = c == 'c' ? K::Changed : c == 'l' ? K::LeftOnly : c == 'r' ? K::RightOnly : c == 'm' ? K::Minor : K::Equal;
        rows.push_back(r);
    }
    return rows;
}

// The same seed gives the same string on every platform: the standard fixes the output of mt19937,
// and the plain remainder avoids the distributions, whose results may differ between libraries.
// Half of the eight letters are 'e', so equal and differing rows mix.
std::string random_kinds(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += "eeeeclrm"[rng() % 8];
    return s;
}

// Compares pictures rather than rectangles, since strips may join or cut the marks of several rows
// and still leave the same pixels.
TEST(DifferenceMap, StripsPaintThePictureOfOneMarkPerRow) {
    const struct {
        std::string kinds;
        bool hide;
        float top, height, scale;
    } cases[] = {
        {"eecle", false, 100.0f, 300.0f, 1.0f},                  // marks far taller than a pixel
        {"ceclrmmcee" "clcmrlcecc" "eemmcrlcle" "ccc", false, 100.0f, 20.0f, 1.0f},  // 2-point marks overlap
        {"ceclrmmcee" "clcmrlcecc" "eemmcrlcle" "ccc", true, 100.3f, 20.0f, 1.5f},
        {random_kinds(500, 1), false, 57.25f, 123.7f, 1.0f},
        {random_kinds(500, 2), true, 57.25f, 123.7f, 2.0f},
        {random_kinds(3000, 3), false, 0.0f, 411.0f, 1.0f},
        {"eeee", false, 10.0f, 50.0f, 1.0f},                     // nothing differs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} rows, hide {}, top {}, height {}, scale {}", c.kinds.size(), c.hide, c.top,
                                 c.height, c.scale));
        TextCompareView tab{Session{}};
        tab.rows = rows_of(c.kinds);
        tab.hide_unimportant = c.hide;
        ++tab.generation;
        const std::vector<MapStrip>& strips = textcmp_map_strips(tab, c.top, c.height, c.scale);
        std::vector<Band> painted;
        for (const MapStrip& s : strips) painted.push_back({s.y0, s.y1, s.slot});
        // The range starts 3 pixels above the map and ends beyond its bottom, so paint that strays
        // outside shows up as a difference too.
        const long long from = static_cast<long long>(std::floor(c.top * c.scale)) - 3;
        const long long to = static_cast<long long>(std::ceil((c.top + c.height + 3.0f) * c.scale)) + 3;
        EXPECT_EQ(picture(painted, c.scale, from, to),
                  picture(one_mark_per_row(tab.rows, c.hide, c.top, c.height), c.scale, from, to));
        // At most one strip per pixel row of the map, and the 2 points the last
        // mark may reach past its bottom.
        EXPECT_LE(static_cast<double>(strips.size()), std::ceil((c.height + 2.0f) * c.scale) + 1.0);
        // Strips must run downwards without overlap; touching ends are allowed.
        for (std::size_t i = 1; i < strips.size(); ++i) EXPECT_LE(strips[i - 1].y1, strips[i].y0);
    }
}

TEST(DifferenceMap, StripsFollowTheRowsTheRuleAndTheMapsPlace) {
    TextCompareView tab{Session{}};
    // Four rows on 40 points take 10 each: Changed covers 0 + 10 to 20 and Minor 30 to 40, with an
    // equal row between them that keeps the strips apart.
    tab.rows = rows_of("ecem");
    ++tab.generation;
    const auto first = textcmp_map_strips(tab, 0.0f, 40.0f, 1.0f);
    ASSERT_EQ(first.size(), 2u);  // the Changed row, then the Minor row
    EXPECT_EQ(first[1].slot, 15);

    // The generation stays as it is here, so the new flag alone must be enough to drop the Minor
    // strip.
    tab.hide_unimportant = true;
    EXPECT_EQ(textcmp_map_strips(tab, 0.0f, 40.0f, 1.0f).size(), 1u);
    tab.rows = rows_of("eeel");
    ++tab.generation;
    // Rows and top both change: the last of four rows starts at 20 + 3/4 × 40 = 50 and ends at 60.
    const auto moved = textcmp_map_strips(tab, 20.0f, 40.0f, 1.0f);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].slot, 17);
    EXPECT_FLOAT_EQ(moved[0].y0, 50.0f);
    EXPECT_FLOAT_EQ(moved[0].y1, 60.0f);
}

// The mark rectangles of the last frame's draw data: filled, square, inset
// 3 points into the map, in a mark colour.
std::vector<Band> painted_marks(const ItemDescription& map, const std::map<ImU32, int>& slot_of) {
    std::vector<Band> out;
    // ImGui keeps this data valid only until the next NewFrame, so the marks must be read before
    // another frame runs.
    const ImDrawData* data = ImGui::GetDrawData();
    // Accepts an x on either inset edge, with a small tolerance for float rounding. All three
    // corners must pass, which leaves out other shapes drawn in a mark colour.
    auto inset = [&](float x) {
        return std::fabs(x - (map.min.x + 3.0f)) < 0.01f || std::fabs(x - (map.max.x - 3.0f)) < 0.01f;
    };
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (int i = 0; i + 2 < list->IdxBuffer.Size; i += 3) {
            const ImDrawVert* v[3] = {&list->VtxBuffer[list->IdxBuffer[i]], &list->VtxBuffer[list->IdxBuffer[i + 1]],
                                      &list->VtxBuffer[list->IdxBuffer[i + 2]]};
            const auto slot = slot_of.find(v[0]->col);
            if (slot == slot_of.end() || v[1]->col != v[0]->col || v[2]->col != v[0]->col) continue;
            if (!inset(v[0]->pos.x) || !inset(v[1]->pos.x) || !inset(v[2]->pos.x)) continue;
            // Either triangle of an upright rectangle spans its full height, so both give the same
            // y0 and y1 and the second can be recognised as a repeat.
            const double y0 = std::min({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y});
            const double y1 = std::max({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y});
            // The two triangles of one rectangle.
            if (!out.empty() && out.back().y0 == y0 && out.back().y1 == y1 && out.back().slot == slot->second) continue;
            out.push_back({y0, y1, slot->second});
        }
    }
    return out;
}

TEST(DifferenceMap, AFrameOfThousandsOfBlocksPaintsAtMostOneMarkPerPixelRow) {
    test::TempDir dir;
    std::string left, right;
    for (int i = 0; i < 6000; ++i) {
        const std::string line = fmt::format("linha {}\n", i);
        left += line;
        // Every third line differs, with two equal lines between, so 6000 lines give 2000 separate
        // blocks, far more than the map has pixel rows.
        right += i % 3 == 1 ? "outra " + line : line;
    }
    test::write_file(dir.file("a.txt"), left);
    test::write_file(dir.file("b.txt"), right);
    test::Headless h;
    App& app = h.start_on(SessionKind::Text, {dir.file("a.txt"), dir.file("b.txt")});
    h.frames(3);
    auto& tab = dynamic_cast<TextCompareView&>(*app.tabs().at(1));
    ASSERT_EQ(textcmp_map_marks(tab).size(), 2000u);
    const auto map = described_item(ItemRole::Button, "Mapa de diferenças");
    ASSERT_TRUE(map);

    // Marks are recognised by colour, so the palette must be that of the theme the frame was drawn
    // with.
    const Palette palette = palette_for(app.config().dark);
    const std::vector<Band> marks = painted_marks(*map, {{palette.u32(12), 12}, {palette.u32(15), 15}, {palette.u32(17), 17}});
    const double height = map->max.y - map->min.y;
    // The upper limit below would also hold if no mark had been recognised at all.
    EXPECT_GT(marks.size(), 0u);
    EXPECT_LE(static_cast<double>(marks.size()), std::ceil(height + 2.0) + 1.0);
    const long long from = static_cast<long long>(std::floor(map->min.y)) - 3;
    const long long to = static_cast<long long>(std::ceil(map->max.y)) + 6;
    // The rows come from the real comparison and the bands from the drawn frame, so this covers
    // the whole way from files to pixels, at one pixel per point.
    EXPECT_EQ(picture(marks, 1.0, from, to), picture(one_mark_per_row(tab.rows, tab.hide_unimportant, map->min.y, height), 1.0, from, to));
}

}  // namespace
}  // namespace miravel
