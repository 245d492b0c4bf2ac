/*
 * Paints small two-stroke icons and larger session-kind pictures straight into an ImDrawList,
 * keeping no state between calls. paint_icon and paint_kind_icon each wrap the target rectangle's
 * top-left corner and width in a Frame, then switch on the requested value and hand fractions to
 * helpers that turn them into points. Stroke widths and most radii are derived from the same
 * width, while a few corner roundings are fixed in points. Shapes are added back to front, so the
 * order of calls decides what covers what. Some pictures are composed from others: two kinds call
 * paint_icon on a smaller rectangle.
 */
#include "ui/widgets/kind_icons.h"
#include "ui/core/toolkit_text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace miravel {

namespace {

// Fixed colours that do not follow the palette. Where a picture shows a pair, the first item is
// teal and the second amber; a third, merged item takes its colour from the palette.
constexpr Color kTeal{0x14, 0xa0, 0x94, 255};
constexpr Color kAmber{0xf4, 0xb2, 0x26, 255};
// Used for the arrow that lies on the amber disc of FolderSync.
constexpr Color kDarkTeal{0x11, 0x3b, 0x44, 255};

// Maps fractions of the width to points of the painter.
struct Frame {
    // Top-left corner, in the painter's coordinates.
    ImVec2 origin;
    float w;
    // Both axes are scaled by the width, so shapes keep their proportions even in a rectangle that
    // is not square. With origin (10, 20) and w = 40, at(0.5, 0.25) is (30, 30).
    ImVec2 at(float a, float b) const { return ImVec2(origin.x + a * w, origin.y + b * w); }
};

// The last point is not joined to the first; a closed shape has to repeat its first point, as
// FolderOutline does. The draw list turns the points into vertices during the call, so the local
// vector need not outlive it.
void open_path(ImDrawList* dl, const Frame& f, std::initializer_list<ImVec2> fractions, Stroke s) {
    std::vector<ImVec2> pts;
    pts.reserve(fractions.size());
    for (ImVec2 p : fractions) pts.push_back(f.at(p.x, p.y));
    dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), s.color.u32(), ImDrawFlags_None, s.width);
}

void line(ImDrawList* dl, const Frame& f, float x0, float y0, float x1, float y1, Stroke s) {
    dl->AddLine(f.at(x0, y0), f.at(x1, y1), s.color.u32(), s.width);
}

void hline(ImDrawList* dl, const Frame& f, float x0, float x1, float y, Stroke s) { line(dl, f, x0, y, x1, y, s); }

// Outline with the stroke centred on the rectangle's edge.
void rect_outline(ImDrawList* dl, ImVec2 a, ImVec2 b, float rounding, Stroke s) {
    // Tested before PathRect so that an empty stroke leaves no points behind in the list's path,
    // where the next path would pick them up. PathStroke empties the path itself.
    if (s.width <= 0 || s.color.a == 0) return;
    dl->PathRect(a, b, rounding);
    dl->PathStroke(s.color.u32(), ImDrawFlags_Closed, s.width);
}

// Measures and draws with the same font and size, otherwise the text would sit off centre. An
// extent of 30 x 12 around (50, 40) starts at (35, 34).
void centred_text(ImDrawList* dl, ImFont* font, float size, ImVec2 centre, Color color, const char* text) {
    const ImVec2 extent = text_extent(font, size, text);
    draw_text(dl, font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), color.u32(), text);
}

// The font size is larger than the icon, 23 for a width of 20. It measures the whole line of text,
// not just the capital, so the line's box sticks out a little on both sides of the rectangle.
void letter(ImDrawList* dl, const Frame& f, const char* text, Color color) {
    const float size = 1.15f * f.w;
    centred_text(dl, font_of(FontFamily::Proportional, size), size, f.at(0.5f, 0.5f), color, text);
}

// Kind pictures' glyphs, placed by their top-left corner in fractions.
void folder_glyph(ImDrawList* dl, const Frame& f, float x, float y, Color color) {
    // The tab reaches 0.14 down while the body starts at 0.08, so the two overlap and show no gap.
    // The whole glyph takes 0.52 x 0.46 of the picture's width.
    dl->AddRectFilled(f.at(x, y), f.at(x + 0.22f, y + 0.14f), color.u32(), 3.0f);
    dl->AddRectFilled(f.at(x, y + 0.08f), f.at(x + 0.52f, y + 0.46f), color.u32(), kind_folder_radius(f.w));
}

// All points are fractions of the whole picture, not of the glyph's own frame, so moving a glyph
// means shifting each of them by the same amount.
struct PictureGlyph {
    ImVec2 frame_min, frame_max;
    ImVec2 tri[3];
    ImVec2 sun;
};

// The background is filled first, then the outline, the triangle and the disc go on top. When two
// glyphs overlap, the second one's background is painted over the first.
void picture_glyph(ImDrawList* dl, const Frame& f, const PictureGlyph& g, Color color, float t,
                   const Palette& palette) {
    const ImVec2 a = f.at(g.frame_min.x, g.frame_min.y);
    const ImVec2 b = f.at(g.frame_max.x, g.frame_max.y);
    dl->AddRectFilled(a, b, palette.u32(1), 4.0f);
    rect_outline(dl, a, b, 4.0f, {t, color});
    dl->AddTriangleFilled(f.at(g.tri[0].x, g.tri[0].y), f.at(g.tri[1].x, g.tri[1].y), f.at(g.tri[2].x, g.tri[2].y),
                          color.u32());
    dl->AddCircleFilled(f.at(g.sun.x, g.sun.y), 0.05f * f.w, color.u32());
}

}  // namespace

// The lower limits keep small icons legible: main stays at 1.4 below a width of 15.4, accent at
// 1.6 below 14.4. At 22 they are 2 and about 2.44; the accent is the thicker at any size.
float icon_main_stroke_width(float w) { return std::max(w / 11.0f, 1.4f); }
float icon_accent_stroke_width(float w) { return std::max(w / 9.0f, 1.6f); }
// 48 gives 2; anything below 24 stays at 1.
float kind_stroke_width(float s) { return std::max(s / 24.0f, 1.0f); }
// Cut to whole points: 100 / 16 = 6.25 becomes 6, and a picture narrower than 16 gets square
// corners.
float kind_folder_radius(float s) { return std::floor(std::min(255.0f, s / 16.0f)); }
float kind_document_radius(float s) { return std::floor(std::min(255.0f, s / 14.0f)); }

void icon_arrow(ImDrawList* painter, ImVec2 p, ImVec2 q, Stroke stroke, float w) {
    // An empty stroke paints nothing, not even a hairline.
    if (stroke.width <= 0 || stroke.color.a == 0) return;
    painter->AddLine(p, q, stroke.color.u32(), stroke.width);
    ImVec2 d(q.x - p.x, q.y - p.y);
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // With p equal to q there is no direction; keeping the zero vector avoids a division by zero,
    // and the head collapses onto q.
    const ImVec2 u = len > 0 ? ImVec2(d.x / len, d.y / len) : d;
    const ImVec2 back(0.26f * w * u.x, 0.26f * w * u.y);
    const ImVec2 base(q.x - back.x, q.y - back.y);
    // back turned by a quarter and shortened, so the head is 0.26 w long and 0.8 of that to each
    // side. For p = (2, 10), q = (18, 10) and w = 20, back is (5.2, 0), base (12.8, 10), and the
    // head runs (12.8, 5.84), q, (12.8, 14.16).
    const ImVec2 side(0.8f * back.y, -0.8f * back.x);
    const ImVec2 head[3] = {ImVec2(base.x + side.x, base.y + side.y), q, ImVec2(base.x - side.x, base.y - side.y)};
    painter->AddPolyline(head, 3, stroke.color.u32(), ImDrawFlags_None, stroke.width);
}

void paint_icon(ImDrawList* dl, ImVec2 min, ImVec2 max, IconId icon, Color main, Color accent) {
    // Only the width counts: the rectangle is meant to be square.
    const float w = max.x - min.x;
    const Frame f{min, w};
    const Stroke M{icon_main_stroke_width(w), main};
    const Stroke A{icon_accent_stroke_width(w), accent};
    auto arrow = [&](float x0, float y0, float x1, float y1, Stroke s) {
        icon_arrow(dl, f.at(x0, y0), f.at(x1, y1), s, w);
    };
    auto outline = [&](float x0, float y0, float x1, float y1, Stroke s) {
        rect_outline(dl, f.at(x0, y0), f.at(x1, y1), 2.0f, s);
    };

    // No default: an IconId without a case here paints nothing.
    switch (icon) {
        case IconId::House:
            open_path(dl, f, {{0.08f, 0.48f}, {0.50f, 0.12f}, {0.92f, 0.48f}}, A);
            open_path(dl, f, {{0.22f, 0.45f}, {0.22f, 0.88f}, {0.78f, 0.88f}, {0.78f, 0.45f}}, M);
            break;
        case IconId::Lines:
            for (float y : {0.22f, 0.50f, 0.78f}) hline(dl, f, 0.14f, 0.86f, y, M);
            break;
        // The bars match those of EqualSign; only the colour and the slash differ.
        case IconId::NotEqual:
            for (float y : {0.38f, 0.64f}) hline(dl, f, 0.16f, 0.84f, y, A);
            line(dl, f, 0.66f, 0.14f, 0.34f, 0.88f, A);
            break;
        case IconId::EqualSign:
            for (float y : {0.38f, 0.64f}) hline(dl, f, 0.16f, 0.84f, y, M);
            break;
        case IconId::MiddleLine:
            for (float y : {0.16f, 0.84f}) hline(dl, f, 0.14f, 0.86f, y, M);
            hline(dl, f, 0.14f, 0.86f, 0.50f, A);
            break;
        case IconId::ArrowRight: arrow(0.10f, 0.50f, 0.90f, 0.50f, A); break;
        case IconId::ArrowLeft: arrow(0.90f, 0.50f, 0.10f, 0.50f, A); break;
        case IconId::Cross:
            line(dl, f, 0.22f, 0.22f, 0.78f, 0.78f, A);
            line(dl, f, 0.78f, 0.22f, 0.22f, 0.78f, A);
            break;
        case IconId::CircleArrow: {
            constexpr int kPoints = 25;
            ImVec2 pts[kPoints];
            // 25 points make 24 segments over 5 radians, from 0.55 to 5.55, which leaves the
            // circle open by about 1.28. The last point falls near (0.75, 0.27), where the
            // arrowhead below is placed.
            for (int i = 0; i < kPoints; ++i) {
                // Angles grow clockwise on screen, since y points down.
                const float a = 0.55f + 5.0f * static_cast<float>(i) / (kPoints - 1);
                pts[i] = f.at(0.50f + 0.34f * std::cos(a), 0.50f + 0.34f * std::sin(a));
            }
            dl->AddPolyline(pts, kPoints, A.color.u32(), ImDrawFlags_None, A.width);
            open_path(dl, f, {{0.64f, 0.20f}, {0.86f, 0.24f}, {0.76f, 0.46f}}, A);
            break;
        }
        case IconId::TwoArrows:
            arrow(0.10f, 0.32f, 0.90f, 0.32f, M);
            arrow(0.90f, 0.68f, 0.10f, 0.68f, A);
            break;
        case IconId::BoxPlus:
            outline(0.18f, 0.18f, 0.82f, 0.82f, M);
            line(dl, f, 0.32f, 0.50f, 0.68f, 0.50f, A);
            line(dl, f, 0.50f, 0.32f, 0.50f, 0.68f, A);
            break;
        case IconId::BoxMinus:
            outline(0.18f, 0.18f, 0.82f, 0.82f, M);
            line(dl, f, 0.32f, 0.50f, 0.68f, 0.50f, A);
            break;
        case IconId::Disk:
            outline(0.14f, 0.14f, 0.86f, 0.86f, M);
            outline(0.30f, 0.54f, 0.70f, 0.86f, A);
            line(dl, f, 0.32f, 0.30f, 0.66f, 0.30f, M);
            break;
        case IconId::UndoArrow:
            open_path(dl, f, {{0.30f, 0.20f}, {0.14f, 0.42f}, {0.36f, 0.56f}}, M);
            open_path(dl, f, {{0.16f, 0.42f}, {0.62f, 0.36f}, {0.84f, 0.56f}, {0.70f, 0.80f}, {0.42f, 0.82f}}, A);
            break;
        case IconId::RedoArrow:
            // UndoArrow mirrored: each x is 1 minus the one there (0.30 becomes 0.70) and y is the
            // same, so the two stay a pair only if changed together.
            open_path(dl, f, {{0.70f, 0.20f}, {0.86f, 0.42f}, {0.64f, 0.56f}}, M);
            open_path(dl, f, {{0.84f, 0.42f}, {0.38f, 0.36f}, {0.16f, 0.56f}, {0.30f, 0.80f}, {0.58f, 0.82f}}, A);
            break;
        case IconId::ArrowDown: arrow(0.50f, 0.12f, 0.50f, 0.88f, A); break;
        case IconId::ArrowUp: arrow(0.50f, 0.88f, 0.50f, 0.12f, A); break;
        case IconId::FolderOutline:
            open_path(dl, f,
                      {{0.10f, 0.78f}, {0.10f, 0.22f}, {0.40f, 0.22f}, {0.50f, 0.34f}, {0.90f, 0.34f},
                       {0.90f, 0.78f}, {0.10f, 0.78f}},
                      M);
            break;
        case IconId::Pencil:
            open_path(dl, f,
                      {{0.18f, 0.82f}, {0.24f, 0.60f}, {0.70f, 0.14f}, {0.86f, 0.30f}, {0.40f, 0.76f},
                       {0.18f, 0.82f}},
                      M);
            line(dl, f, 0.60f, 0.24f, 0.76f, 0.40f, A);
            break;
        case IconId::Page:
            outline(0.22f, 0.10f, 0.78f, 0.90f, M);
            for (float y : {0.34f, 0.52f, 0.70f}) hline(dl, f, 0.34f, 0.66f, y, A);
            break;
        case IconId::Sliders: {
            struct Knob {
                float y, x;
            };
            for (Knob k : {Knob{0.24f, 0.64f}, Knob{0.50f, 0.36f}, Knob{0.76f, 0.58f}}) {
                hline(dl, f, 0.12f, 0.88f, k.y, M);
                // Painted after its own line to cover it. The diameter of 0.22 is less than the
                // 0.26 between lines, so knobs do not touch.
                dl->AddCircleFilled(f.at(k.x, k.y), 0.11f * w, accent.u32());
            }
            break;
        }
        case IconId::StopSquare: dl->AddRectFilled(f.at(0.26f, 0.26f), f.at(0.74f, 0.74f), accent.u32(), 2.0f); break;
        case IconId::PlayTriangle:
            dl->AddTriangleFilled(f.at(0.26f, 0.16f), f.at(0.84f, 0.50f), f.at(0.26f, 0.84f), accent.u32());
            break;
        case IconId::TwoPanes:
            outline(0.08f, 0.16f, 0.42f, 0.84f, M);
            outline(0.58f, 0.16f, 0.92f, 0.84f, A);
            break;
        case IconId::LetterE: letter(dl, f, "E", accent); break;
        case IconId::LetterB: letter(dl, f, "B", main); break;
        case IconId::LetterD: letter(dl, f, "D", accent); break;
    }
}

void icon_document(ImDrawList* dl, ImVec2 corner, Color outline, float s, float t, const Palette& palette) {
    // Scaled by the size of the whole picture, not of the card: for s = 100 the card is 42 x 62.
    auto at = [&](float a, float b) { return ImVec2(corner.x + a * s, corner.y + b * s); };
    const ImVec2 a = corner;
    const ImVec2 b = at(0.42f, 0.62f);
    const float radius = kind_document_radius(s);
    dl->AddRectFilled(a, b, palette.u32(1), radius);
    rect_outline(dl, a, b, radius, {t, outline});
    const Stroke weak{t, palette[8]};
    dl->AddLine(at(0.08f, 0.14f), at(0.34f, 0.14f), weak.color.u32(), weak.width);
    dl->AddLine(at(0.08f, 0.26f), at(0.26f, 0.26f), weak.color.u32(), weak.width);
    // The one line in the card's own colour, and more than twice as thick, so it stands out among
    // the weak ones.
    dl->AddLine(at(0.08f, 0.38f), at(0.34f, 0.38f), outline.u32(), 2.2f * t);
    dl->AddLine(at(0.08f, 0.50f), at(0.26f, 0.50f), weak.color.u32(), weak.width);
}

void paint_kind_icon(ImDrawList* dl, ImVec2 min, ImVec2 max, SessionKind kind, const Palette& palette) {
    const float s = max.x - min.x;
    const Frame f{min, s};
    const float t = kind_stroke_width(s);
    auto document = [&](float x, float y, Color color) { icon_document(dl, f.at(x, y), color, s, t, palette); };
    const Color base = palette[17];

    switch (kind) {
        case SessionKind::Folder:
            folder_glyph(dl, f, 0.06f, 0.18f, kTeal);
            folder_glyph(dl, f, 0.42f, 0.38f, kAmber);
            break;
        case SessionKind::FolderMerge:
            folder_glyph(dl, f, 0.02f, 0.06f, kTeal);
            folder_glyph(dl, f, 0.46f, 0.06f, kAmber);
            // The upper folders end at 0.06 + 0.46 = 0.52, just where this one begins.
            folder_glyph(dl, f, 0.24f, 0.52f, base);
            break;
        case SessionKind::FolderSync:
            folder_glyph(dl, f, 0.08f, 0.20f, kTeal);
            dl->AddCircleFilled(f.at(0.70f, 0.68f), 0.22f * s, kAmber.u32());
            // The square shares the disc's centre (0.70, 0.68), and its half diagonal of about
            // 0.21 stays within the radius of 0.22. paint_icon takes its strokes from this smaller
            // width, 0.30 s.
            paint_icon(dl, f.at(0.55f, 0.53f), f.at(0.85f, 0.83f), IconId::CircleArrow, kDarkTeal, kDarkTeal);
            break;
        case SessionKind::Text:
            document(0.05f, 0.19f, kTeal);
            document(0.53f, 0.19f, kAmber);
            break;
        case SessionKind::TextMerge:
            document(0.03f, 0.04f, kTeal);
            document(0.55f, 0.04f, kAmber);
            // Painted last, over the inner lower corners of the two cards above.
            document(0.29f, 0.34f, base);
            break;
        case SessionKind::Hex: {
            // Rows are 0.25 apart, so lines of this size leave 0.05 between them.
            const float size = 0.20f * s;
            ImFont* font = font_of(FontFamily::Monospace, size);
            centred_text(dl, font, size, f.at(0.50f, 0.24f), kTeal, "01 A4");
            centred_text(dl, font, size, f.at(0.50f, 0.49f), kAmber, "FF 3C");
            centred_text(dl, font, size, f.at(0.50f, 0.74f), kTeal, "7E 00");
            break;
        }
        case SessionKind::Table: {
            // Cells are 0.25 x 0.14 at steps of 0.27 and 0.165, leaving thin gaps. The loop limits
            // below have to match the lengths of these arrays.
            const float rows[] = {0.18f, 0.345f, 0.51f, 0.675f};
            const float cols[] = {0.10f, 0.37f, 0.64f};
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 3; ++c) {
                    // Later tests override earlier ones: the palette colour for plain cells, teal
                    // for the top row, amber for the middle cell of the third row.
                    Color color = palette[6];
                    if (r == 0) color = kTeal;
                    if (r == 2 && c == 1) color = kAmber;
                    dl->AddRectFilled(f.at(cols[c], rows[r]), f.at(cols[c] + 0.25f, rows[r] + 0.14f), color.u32(),
                                      2.0f);
                }
            }
            break;
        }
        case SessionKind::Picture:
            picture_glyph(dl, f,
                          {{0.06f, 0.16f}, {0.60f, 0.64f}, {{0.12f, 0.58f}, {0.28f, 0.36f}, {0.48f, 0.58f}},
                           {0.46f, 0.29f}},
                          kTeal, t, palette);
            // The first glyph with every point moved by (0.34, 0.18), painted over its lower right
            // part.
            picture_glyph(dl, f,
                          {{0.40f, 0.34f}, {0.94f, 0.82f}, {{0.46f, 0.76f}, {0.62f, 0.54f}, {0.82f, 0.76f}},
                           {0.80f, 0.47f}},
                          kAmber, t, palette);
            break;
        case SessionKind::TextEdit:
            document(0.16f, 0.19f, kTeal);
            // The pencil's box starts inside the card and runs past its right edge at 0.58, so it
            // has to come after the card.
            paint_icon(dl, f.at(0.44f, 0.40f), f.at(0.90f, 0.86f), IconId::Pencil, palette[7], kAmber);
            break;
    }
}

}  // namespace miravel
