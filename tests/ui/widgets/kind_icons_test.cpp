/*
 * Checks icon painters by the vertices they emit rather than by pixels. Each painting runs in a
 * real ImGui frame, and paint reduces its vertices to bounds, a set of colours, a count and a
 * finiteness flag, which the tests compare with the target square and the expected palette. Stroke
 * widths and corner radii are tested directly as functions of the icon size.
 */
#include "ui/widgets/kind_icons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ui/widget_frame.h"

namespace miravel {
namespace {

using test::WidgetFrame;

// These three stay fixed, while the other expected colours are looked up in the palette of the
// frame being painted.
constexpr Color kTeal{0x14, 0xa0, 0x94, 255};
constexpr Color kAmber{0xf4, 0xb2, 0x26, 255};
constexpr Color kDarkTeal{0x11, 0x3b, 0x44, 255};

// What one painting left in the window's painter.
struct Painted {
    // The bounds start inside out, so the first opaque vertex sets both corners. They stay that
    // way when nothing opaque is painted, so a test that reads them needs some other sign that
    // something was drawn.
    ImVec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
    std::set<ImU32> colours;  // opaque vertex colours
    int vertices = 0;
    bool finite = true;
};

Painted paint(WidgetFrame& f, const std::function<void(ImDrawList*)>& painter) {
    Painted out;
    f.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // The window's own background is already in the list, so counting starts after it.
        const int first = dl->VtxBuffer.Size;
        painter(dl);
        for (int i = first; i < dl->VtxBuffer.Size; ++i) {
            const ImDrawVert& v = dl->VtxBuffer[i];
            ++out.vertices;
            if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y)) out.finite = false;
            // Fringe vertices still count towards the total and the finiteness check, but they are
            // kept out of the colours and bounds, because they lie slightly outside the shape and
            // carry zero alpha.
            if ((v.col >> IM_COL32_A_SHIFT) == 0) continue;  // antialiasing fringe
            out.colours.insert(v.col);
            out.min = ImVec2(std::min(out.min.x, v.pos.x), std::min(out.min.y, v.pos.y));
            out.max = ImVec2(std::max(out.max.x, v.pos.x), std::max(out.max.y, v.pos.y));
        }
    });
    return out;
}

TEST(KindIcons, StrokesAndRadiiFollowTheSize) {
    EXPECT_FLOAT_EQ(icon_main_stroke_width(12), 1.4f);
    EXPECT_FLOAT_EQ(icon_accent_stroke_width(12), 1.6f);
    // 100 / 11 = 9.09 and 100 / 9 = 11.11. At size 12 the same divisions would give 1.09 and 1.33,
    // below the 1.4 and 1.6 expected above, so small icons are held at a minimum width.
    EXPECT_NEAR(icon_main_stroke_width(100), 9.09f, 0.005f);
    EXPECT_NEAR(icon_accent_stroke_width(100), 11.11f, 0.005f);
    EXPECT_FLOAT_EQ(kind_stroke_width(20), 1.0f);
    EXPECT_FLOAT_EQ(kind_stroke_width(48), 2.0f);
    EXPECT_FLOAT_EQ(kind_folder_radius(48), 3.0f);
    EXPECT_FLOAT_EQ(kind_document_radius(48), 3.0f);
    EXPECT_FLOAT_EQ(kind_folder_radius(100), 6.0f);
    EXPECT_FLOAT_EQ(kind_document_radius(100), 7.0f);
    // A radius that grew in proportion, such as 3 at size 48, would be 625 here; the expected
    // value stops at 255.
    EXPECT_FLOAT_EQ(kind_folder_radius(10000), 255.0f);
}

TEST(KindIcons, EveryIconPaintsInsideItsSquareInItsTwoColours) {
    WidgetFrame f;
    const Color main{10, 20, 30, 255};
    const Color accent{200, 100, 50, 255};
    const ImVec2 min(100, 100), max(140, 140);
    // The cast relies on the icon ids running from 0 to kIconCount - 1 without gaps, so a newly
    // added icon is covered as soon as the count includes it.
    for (int i = 0; i < kIconCount; ++i) {
        const auto icon = static_cast<IconId>(i);
        Painted p = paint(f, [&](ImDrawList* dl) { paint_icon(dl, min, max, icon, main, accent); });
        SCOPED_TRACE(i);
        ASSERT_GT(p.vertices, 0);
        for (ImU32 c : p.colours) EXPECT_TRUE(c == main.u32() || c == accent.u32()) << std::hex << c;
        const bool letter = icon == IconId::LetterE || icon == IconId::LetterB || icon == IconId::LetterD;
        if (letter) {
            // Centred on the square in both directions, and allowed to spill.
            EXPECT_NEAR((p.min.x + p.max.x) / 2, 120, 2.5f);
            EXPECT_NEAR((p.min.y + p.max.y) / 2, 120, 4.0f);
            // The sets must be equal, so a letter uses one colour and no other: main for LetterB,
            // accent for the other two.
            EXPECT_EQ(p.colours, (std::set<ImU32>{icon == IconId::LetterB ? main.u32() : accent.u32()}));
        } else {
            // A stroke centred on the square's edge spills past it by half its width. One full
            // accent width, about 40 / 9 = 4.4 points, leaves room for that and for joins.
            const float margin = icon_accent_stroke_width(40);
            EXPECT_GE(p.min.x, min.x - margin);
            EXPECT_GE(p.min.y, min.y - margin);
            EXPECT_LE(p.max.x, max.x + margin);
            EXPECT_LE(p.max.y, max.y + margin);
        }
    }
    // One-colour icons.
    auto colours_of = [&](IconId icon) {
        return paint(f, [&](ImDrawList* dl) { paint_icon(dl, min, max, icon, main, accent); }).colours;
    };
    EXPECT_EQ(colours_of(IconId::FolderOutline), (std::set<ImU32>{main.u32()}));
    EXPECT_EQ(colours_of(IconId::StopSquare), (std::set<ImU32>{accent.u32()}));
    EXPECT_EQ(colours_of(IconId::TwoArrows), (std::set<ImU32>{main.u32(), accent.u32()}));
}

TEST(KindIcons, ArrowWithCoincidentEndsHasItsHeadAtTheTip) {
    WidgetFrame f;
    const ImVec2 tip(50, 60);
    // The line has no length, so dividing by it to get a direction would give NaN coordinates; the
    // finite flag catches that. A head of full size would be 0.26 x 20 = 5.2 points long, so the
    // 2.5 limit also proves that it collapses onto the tip.
    Painted p = paint(f, [&](ImDrawList* dl) { icon_arrow(dl, tip, tip, {2.0f, Color{1, 2, 3, 255}}, 20); });
    EXPECT_TRUE(p.finite);
    EXPECT_NEAR(p.min.x, tip.x, 2.5f);
    EXPECT_NEAR(p.max.x, tip.x, 2.5f);
    EXPECT_NEAR(p.min.y, tip.y, 2.5f);
    EXPECT_NEAR(p.max.y, tip.y, 2.5f);

    // A head points back from the tip: an arrow to the right reaches left of
    // the tip by 0.26 x w along the line.
    Painted right = paint(f, [&](ImDrawList* dl) {
        icon_arrow(dl, ImVec2(0, 50), ImVec2(100, 50), {1.0f, Color{1, 2, 3, 255}}, 100);
    });
    // The head is 0.26 x 100 = 26 points long and opens 0.8 x 26 = 20.8 to each side of the line,
    // so its ends lie near y = 29.2 and y = 70.8.
    EXPECT_NEAR(right.min.y, 50 - 0.8f * 26, 1.5f);
    EXPECT_NEAR(right.max.y, 50 + 0.8f * 26, 1.5f);

    // A stroke of zero width must add no vertices, not even transparent ones.
    Painted none = paint(f, [&](ImDrawList* dl) { icon_arrow(dl, ImVec2(0, 0), ImVec2(10, 0), {0.0f, {}}, 10); });
    EXPECT_EQ(none.vertices, 0);
}

TEST(KindIcons, KindPicturesUseTheirSidesColours) {
    WidgetFrame f;
    const Palette& pal = f.palette;
    struct Case {
        SessionKind kind;
        std::set<ImU32> must;
    } cases[] = {
        {SessionKind::Folder, {kTeal.u32(), kAmber.u32()}},
        {SessionKind::FolderMerge, {kTeal.u32(), kAmber.u32(), pal.u32(17)}},
        {SessionKind::FolderSync, {kTeal.u32(), kAmber.u32(), kDarkTeal.u32()}},
        {SessionKind::Text, {kTeal.u32(), kAmber.u32(), pal.u32(1), pal.u32(8)}},
        {SessionKind::TextMerge, {kTeal.u32(), kAmber.u32(), pal.u32(17), pal.u32(1)}},
        {SessionKind::Hex, {kTeal.u32(), kAmber.u32()}},
        {SessionKind::Table, {kTeal.u32(), kAmber.u32(), pal.u32(6)}},
        {SessionKind::Picture, {kTeal.u32(), kAmber.u32(), pal.u32(1)}},
        {SessionKind::TextEdit, {kTeal.u32(), kAmber.u32(), pal.u32(7)}},
    };
    const ImVec2 min(200, 100), max(264, 164);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Painted p = paint(f, [&](ImDrawList* dl) { paint_kind_icon(dl, min, max, c.kind, pal); });
        // Only presence is required: a picture may use further colours, unlike the exact sets for
        // the plain icons.
        for (ImU32 colour : c.must) EXPECT_TRUE(p.colours.count(colour)) << std::hex << colour;
        EXPECT_GE(p.min.x, min.x - 1.5f);
        EXPECT_GE(p.min.y, min.y - 1.5f);
        EXPECT_LE(p.max.x, max.x + 1.5f);
        EXPECT_LE(p.max.y, max.y + 1.5f);
    }
    // The third side follows the theme's violet.
    WidgetFrame dark(ImVec2(900, 700), true);
    Painted merge = paint(dark, [&](ImDrawList* dl) {
        paint_kind_icon(dl, min, max, SessionKind::FolderMerge, dark.palette);
    });
    // The third colour is looked up in the dark frame's palette, while teal is the same constant
    // as in the light frame.
    EXPECT_TRUE(merge.colours.count(dark.palette.u32(17)));
    EXPECT_TRUE(merge.colours.count(kTeal.u32()));
}

}  // namespace
}  // namespace miravel
