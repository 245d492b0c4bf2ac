/*
 * Paints text and outlines into an ImGui draw list, leaving out characters that cannot show inside
 * the painter's clip rectangle. The multi-line painters split their text and hand single lines to
 * paint_one_line, which steps through them with char_advance. The label functions add layout on
 * top, declaring ImGui items for what they paint. Nothing is kept between calls, but the clip
 * rectangle is read from the painter, so a caller must push its own before painting.
 */
#include "ui/widgets/widget_paint.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "ui/core/keyboard_focus.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

// The advance of the character at `p` and its length in bytes, as the
// toolkit's text painter steps through it.
float char_advance(ImFont* font, float scale, const char* p, const char* end, int& length) {
    // `p` must be below `end`, because the first byte is read unchecked. `length` comes out as 1
    // or more, which lets the loops that add it to `p` finish.
    unsigned int c = static_cast<unsigned char>(*p);
    length = 1;
    if (c >= 0x80) {
        length = ImTextCharFromUtf8(&c, p, end);
        if (length <= 0) length = 1;
    }
    if (c == '\r') return 0.0f;
    return font->GetCharAdvance(static_cast<ImWchar>(c <= 0xFFFF ? c : IM_UNICODE_CODEPOINT_INVALID)) * scale;
}

// One line without "\n", painted from the first character that reaches the
// clip rectangle to the first that lies past it.
void paint_one_line(ImDrawList* painter, ImFont* font, float size, ImVec2 pos, ImU32 color, const char* begin,
                    const char* end, float clip_left, float clip_right) {
    const float scale = size / font->FontSize;
    // Glyphs may overhang their advance a little: keep one size of slack.
    const float left = clip_left - size;
    const float right = clip_right + size;
    float x = pos.x;
    const char* p = begin;
    int n = 0;
    while (p < end) {
        const float adv = char_advance(font, scale, p, end, n);
        // Skips characters whose right edge stays short of `left`. With pos.x 0, clip_left 100,
        // size 10 and advances of 6, `left` is 90 and the loop stops at x = 84, the fifteenth
        // character.
        if (x + adv >= left) break;
        x += adv;
        p += n;
    }
    const char* first = p;
    const float first_x = x;
    while (p < end && x <= right) {
        x += char_advance(font, scale, p, end, n);
        p += n;
    }
    // Empty when the whole line lies to one side of the clip rectangle. Starting at first_x keeps
    // the glyphs where they would stand had the line been painted whole.
    if (first < p)
        draw_text(painter, font, size, ImVec2(first_x, pos.y), color,
                  std::string_view(first, static_cast<std::size_t>(p - first)));
}

}  // namespace

// `i` must be below s.size(). `cp` may hold a partial value after a return of 0, so read it only
// on a nonzero length.
std::size_t utf8_sequence(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t n;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // `min` is the smallest code point that needs `n` bytes, so C1 81, which decodes to 0x41, is
    // turned down as overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}


std::string_view text_within(std::string_view text, ImFont* font, float size, float width) {
    constexpr std::size_t kMostCharacters = 2000;
    const float scale = size / font->FontSize;
    const float space = font->GetCharAdvance(' ') * scale;
    const float limit = width + size;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* p = begin;
    float x = 0.0f;
    int n = 0;
    // With width 50, size 10 and advances of 6, `limit` is 60; the character starting at x = 60 is
    // still taken and 11 come back. The count ends the loop for long runs of characters without
    // advance, which leave x in place.
    for (std::size_t count = 0; p < end && x <= limit && count < kMostCharacters; ++count) {
        const bool line_break = *p == '\r' || *p == '\n';
        const float adv = char_advance(font, scale, p, end, n);
        x += line_break ? space : adv;
        p += n;
    }
    return text.substr(0, static_cast<std::size_t>(p - begin));
}

void paint_text_line(ImDrawList* painter, ImFont* font, float size, ImVec2 pos, ImU32 color, std::string_view text) {
    const ImVec2 clip_min = painter->GetClipRectMin();
    const ImVec2 clip_max = painter->GetClipRectMax();
    const char* s = text.data();
    const char* end = s + text.size();
    float y = pos.y;
    while (s < end) {
        if (y > clip_max.y) break;
        const char* eol = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
        if (!eol) eol = end;
        if (y + size >= clip_min.y) paint_one_line(painter, font, size, ImVec2(pos.x, y), color, s, eol, clip_min.x, clip_max.x);
        y += size;
        s = eol < end ? eol + 1 : end;
    }
}

float paint_text_wrapped(ImDrawList* painter, ImFont* font, float size, ImVec2 pos, ImU32 color,
                         std::string_view text, float wrap_width) {
    const ImVec2 clip_min = painter->GetClipRectMin();
    const ImVec2 clip_max = painter->GetClipRectMax();
    const float scale = size / font->FontSize;
    const float width = std::max(wrap_width, 1.0f);
    const char* s = text.data();
    const char* end = s + text.size();
    float y = pos.y;
    int lines = 0;
    while (s < end) {
        const char* para_end = static_cast<const char*>(std::memchr(s, '\n', static_cast<std::size_t>(end - s)));
        if (!para_end) para_end = end;
        const char* line = s;
        // Runs at least once per paragraph, so an empty one still takes a line. Lines below the
        // clip rectangle are wrapped too, unlike in paint_text_line, because the returned height
        // counts them.
        do {
            const char* eol = font->CalcWordWrapPositionA(scale, line, para_end, width);
            // Without this step a width too narrow for one character could leave `line` in place,
            // and the loop would not end.
            if (eol <= line && line < para_end) {  // nothing fits: one character at least
                int n = 0;
                char_advance(font, scale, line, para_end, n);
                eol = line + n;
            }
            if (y + size >= clip_min.y && y <= clip_max.y)
                paint_one_line(painter, font, size, ImVec2(pos.x, y), color, line, eol, clip_min.x, clip_max.x);
            y += size;
            ++lines;
            // Blanks at a wrap point are dropped, so the next line starts with a word and blanks
            // left at the end add no line; a paragraph's leading blanks stay.
            line = eol;
            while (line < para_end && (*line == ' ' || *line == '\t')) ++line;
        } while (line < para_end);
        s = para_end < end ? para_end + 1 : end;
    }
    // Empty text counts as one line. At size 10, "a\n\nb" gives 30 and "a\n" gives 10.
    return static_cast<float>(std::max(lines, 1)) * size;
}

void wrapped_label(std::string_view text, ImFont* font, float size, Color color, float wrap_width) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return;
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float height = paint_text_wrapped(window->DrawList, font, size, pos, color.u32(), text, wrap_width);
    const ImRect bb(pos, ImVec2(pos.x + std::max(wrap_width, 1.0f), pos.y + height));
    ImGui::ItemSize(bb.GetSize(), 0.0f);
    ImGui::ItemAdd(bb, 0);
}

void stroke_rect_inside(ImDrawList* painter, ImVec2 min, ImVec2 max, float rounding, float width, Color color,
                        ImDrawFlags corners) {
    if (width <= 0) return;
    // The stroke is centred on its path, so the path moves in by half the width: for a side from 0
    // to 20 and width 2 it runs from 1 to 19. The radius shrinks equally to keep the outer corner
    // at `rounding`.
    const float h = width * 0.5f;
    painter->PathRect(ImVec2(min.x + h, min.y + h), ImVec2(max.x - h, max.y - h), std::max(rounding - h, 0.0f), corners);
    painter->PathStroke(color.u32(), ImDrawFlags_Closed, width);
}

void paint_text_centred(ImDrawList* painter, ImFont* font, float size, ImVec2 centre, Color color,
                        std::string_view text) {
    const ImVec2 extent = text_extent(font, size, text);
    paint_text_line(painter, font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), color.u32(),
                    text);
}

void centred_label(std::string_view text, ImFont* font, Color color) {
    ImGui::PushFont(font);
    ImGui::PushStyleColor(ImGuiCol_Text, color.vec4());
    const float left = ImGui::GetCursorPosX();
    const float avail = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const float scale = ImGui::GetFontSize() / font->FontSize;
    const char* s = text.data();
    const char* end = s + text.size();
    // A final "\n" adds an empty line here, which paint_text_wrapped does not count; empty text
    // takes one line.
    while (s <= end) {
        const char* para_end = std::find(s, end, '\n');
        const char* line = s;
        do {
            const char* eol = font->CalcWordWrapPositionA(scale, line, para_end, avail);
            // The next loop then takes in the character's continuation bytes, so it is not split.
            if (eol == line && line < para_end) eol = line + 1;  // nothing fits: one byte at least
            while (eol < para_end && (static_cast<unsigned char>(*eol) & 0xC0) == 0x80) ++eol;
            const std::string_view shown(line, static_cast<std::size_t>(eol - line));
            const float w = text_extent(shown).x;
            ImGui::SetCursorPosX(left + std::max((avail - w) * 0.5f, 0.0f));
            const ImVec2 pos = ImGui::GetCursorScreenPos();
            const ImRect bb(pos, ImVec2(pos.x + std::max(w, 1.0f), pos.y + ImGui::GetFontSize()));
            ImGui::ItemSize(bb.GetSize(), 0.0f);
            // ItemSize has already moved the cursor, so a line that ItemAdd reports as clipped
            // keeps its height and just goes unpainted.
            if (ImGui::ItemAdd(bb, 0))
                paint_text_line(ImGui::GetWindowDrawList(), font, ImGui::GetFontSize(), pos,
                                ImGui::GetColorU32(ImGuiCol_Text), shown);
            line = eol;
            while (line < para_end && (*line == ' ' || *line == '\t')) ++line;
        } while (line < para_end);
        if (para_end == end) break;
        s = para_end + 1;
    }
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

void hover_text(std::string_view text) {
    if (!hover_is_pointer()) return;
    ImGui::BeginTooltip();
    plain_text(text);
    ImGui::EndTooltip();
}

bool item_has_keyboard_focus() { return has_keyboard_focus(ImGui::GetItemID()); }

}  // namespace miravel
