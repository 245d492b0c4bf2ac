#pragma once
// Icons painted from shapes at any size: the small two-colour icons of the
// toolbar and browse buttons, and the multicoloured pictures of the kinds.
// Every coordinate is a fraction of the rectangle's width, so rectangles are
// meant to be square.

#include <imgui.h>

#include <cstdint>

#include "settings/records.h"
#include "ui/core/theme.h"

namespace miravel {

enum class IconId : std::uint8_t {
    House,
    Lines,
    NotEqual,
    EqualSign,
    MiddleLine,
    ArrowRight,
    ArrowLeft,
    Cross,
    CircleArrow,
    TwoArrows,
    BoxPlus,
    BoxMinus,
    Disk,
    UndoArrow,
    RedoArrow,
    ArrowDown,
    ArrowUp,
    FolderOutline,
    Pencil,
    Page,
    Sliders,
    StopSquare,
    PlayTriangle,
    TwoPanes,
    LetterE,
    LetterB,
    LetterD,
};
inline constexpr int kIconCount = 27;

struct Stroke {
    float width = 0;
    Color color;
};

// The two strokes of a small icon of width w: main and accent.
float icon_main_stroke_width(float w);
float icon_accent_stroke_width(float w);
// The stroke of a kind picture of width s, and the corner radii that grow
// with it (folder bodies and document cards).
float kind_stroke_width(float s);
float kind_folder_radius(float s);
float kind_document_radius(float s);

void paint_icon(ImDrawList* painter, ImVec2 min, ImVec2 max, IconId icon, Color main, Color accent);

// A line from p to q ending in an open arrowhead; w is the icon's width.
void icon_arrow(ImDrawList* painter, ImVec2 p, ImVec2 q, Stroke stroke, float w);

void paint_kind_icon(ImDrawList* painter, ImVec2 min, ImVec2 max, SessionKind kind, const Palette& palette);

// A document card with its top-left corner at `corner`, for a kind picture
// of size s and stroke width t.
void icon_document(ImDrawList* painter, ImVec2 corner, Color outline, float s, float t, const Palette& palette);

}  // namespace miravel
