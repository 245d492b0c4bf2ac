#pragma once
// The only way text reaches the toolkit's text calls. Those that take a
// begin/end pair read a null begin as a C string (strlen), and an empty
// std::string_view may hold a null pointer (a missing table cell, a default
// name). These take an empty view as empty text, whatever its pointer.

#include <imgui.h>

#include <string_view>

namespace miravel {

// The size of `text` in `font` at `size` points: zero wide and one line high
// when it is empty.
ImVec2 text_extent(ImFont* font, float size, std::string_view text);
// The same in the current font, as the toolkit measures its labels.
ImVec2 text_extent(std::string_view text);

// Paints `text` with its top left at `pos`; an empty text paints nothing.
void draw_text(ImDrawList* painter, ImFont* font, float size, ImVec2 pos, ImU32 color, std::string_view text);
// The same in the current font and size.
void draw_text(ImDrawList* painter, ImVec2 pos, ImU32 color, std::string_view text);

// A label of plain text at the cursor, never read as a format.
void plain_text(std::string_view text);

// Pushes an id made from a text; every empty text gives the same id.
void push_text_id(std::string_view id);

}  // namespace miravel
