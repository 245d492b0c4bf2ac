/*
 * Hands string views to the toolkit as begin/end pairs, so a view needs no terminating zero.
 * Measuring and painting answer an empty text themselves, while labels and ids pass it on as a
 * valid empty range.
 */
#include "ui/core/toolkit_text.h"

#include <cfloat>

namespace miravel {

namespace {

// A view the toolkit can read: never a null pointer, even when empty.
struct Range {
    const char* begin;
    const char* end;
};

// The literal's address serves as both ends, which makes a zero-length range with a non-null
// begin.
Range range_of(std::string_view text) {
    if (text.empty()) return {"", ""};
    return {text.data(), text.data() + text.size()};
}

}  // namespace

ImVec2 text_extent(ImFont* font, float size, std::string_view text) {
    if (text.empty()) return ImVec2(0.0f, size);
    const Range r = range_of(text);
    return font->CalcTextSizeA(size, FLT_MAX, 0.0f, r.begin, r.end);
}

ImVec2 text_extent(std::string_view text) {
    if (text.empty()) return ImVec2(0.0f, ImGui::GetFontSize());
    const Range r = range_of(text);
    return ImGui::CalcTextSize(r.begin, r.end);
}

void draw_text(ImDrawList* painter, ImFont* font, float size, ImVec2 pos, ImU32 color, std::string_view text) {
    if (text.empty()) return;
    const Range r = range_of(text);
    painter->AddText(font, size, pos, color, r.begin, r.end);
}

void draw_text(ImDrawList* painter, ImVec2 pos, ImU32 color, std::string_view text) {
    if (text.empty()) return;
    const Range r = range_of(text);
    painter->AddText(pos, color, r.begin, r.end);
}

// An empty text is still submitted, so it takes its place in the layout like any other label.
void plain_text(std::string_view text) {
    const Range r = range_of(text);
    ImGui::TextUnformatted(r.begin, r.end);
}

// The caller must balance this with ImGui::PopID.
void push_text_id(std::string_view id) {
    const Range r = range_of(id);
    ImGui::PushID(r.begin, r.end);
}

}  // namespace miravel
