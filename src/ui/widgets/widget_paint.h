#pragma once
// Small painting and layout helpers shared by the widgets and the home tab.

#include <imgui.h>

#include <cstddef>
#include <string_view>

#include "ui/core/theme.h"

namespace miravel {

// An outline of `width` points drawn inside the rectangle.
void stroke_rect_inside(ImDrawList* painter, ImVec2 min, ImVec2 max, float rounding, float width, Color color,
                        ImDrawFlags corners = ImDrawFlags_RoundCornersAll);

// The length of the valid UTF-8 sequence at `i` and its code point, or 0
// when the bytes there are not one (no overlong forms, no surrogates).
std::size_t utf8_sequence(std::string_view s, std::size_t i, char32_t& cp);

// Text painted from `pos` (its top left), line by line at each "\n", and of
// each line only the characters that can show inside the painter's clip
// rectangle: a text of any length costs the toolkit no more vertices than
// fit in view (one painter holds at most 65,536).
void paint_text_line(ImDrawList* painter, ImFont* font, float size, ImVec2 pos, ImU32 color, std::string_view text);

// The start of `text` that can show on one line `width` points wide from its
// first character, line breaks counted as spaces: the characters up to the
// first that begins past the width plus one size of slack for overhanging
// glyphs, and at most 2000. Its cost follows the width, not the text, so a
// cell of megabytes costs what a short one does.
std::string_view text_within(std::string_view text, ImFont* font, float size, float width);

// The same for a text wrapped at `wrap_width` points (words cut where one
// does not fit a line); returns the height of the whole wrapped text.
float paint_text_wrapped(ImDrawList* painter, ImFont* font, float size, ImVec2 pos, ImU32 color,
                         std::string_view text, float wrap_width);

// A wrapped text laid out as an item at the cursor, `wrap_width` wide.
void wrapped_label(std::string_view text, ImFont* font, float size, Color color, float wrap_width);

// Text centred on a point.
void paint_text_centred(ImDrawList* painter, ImFont* font, float size, ImVec2 centre, Color color,
                        std::string_view text);

// A label whose lines wrap at the available width and are each centred.
void centred_label(std::string_view text, ImFont* font, Color color);

// Plain text in a tooltip, for the pointer only; never read as a format.
void hover_text(std::string_view text);

// The last item has the keyboard focus and it is shown (keyboard navigation).
bool item_has_keyboard_focus();

}  // namespace miravel
