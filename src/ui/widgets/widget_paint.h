#pragma once
// Small painting and layout helpers shared by the widgets and the home tab.

#include <imgui.h>

#include <string_view>

#include "ui/shell/theme.h"

namespace miravel {

// An outline of `width` points drawn inside the rectangle.
void stroke_rect_inside(ImDrawList* painter, ImVec2 min, ImVec2 max, float rounding, float width, Color color);

// Text centred on a point.
void paint_text_centred(ImDrawList* painter, ImFont* font, float size, ImVec2 centre, Color color,
                        std::string_view text);

// A label whose lines wrap at the available width and are each centred.
void centred_label(std::string_view text, ImFont* font, Color color);

// Plain text in a tooltip; never read as a format.
void hover_text(std::string_view text);

// The last item has the keyboard focus and it is shown (keyboard navigation).
bool item_has_keyboard_focus();

// A text field holds the keyboard, since the last frame or from this one.
bool text_field_has_keyboard();

}  // namespace miravel
