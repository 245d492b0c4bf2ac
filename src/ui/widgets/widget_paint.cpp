#include "ui/widgets/widget_paint.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

namespace miravel {

void stroke_rect_inside(ImDrawList* painter, ImVec2 min, ImVec2 max, float rounding, float width, Color color) {
    if (width <= 0) return;
    const float h = width * 0.5f;
    painter->PathRect(ImVec2(min.x + h, min.y + h), ImVec2(max.x - h, max.y - h), std::max(rounding - h, 0.0f));
    painter->PathStroke(color.u32(), ImDrawFlags_Closed, width);
}

void paint_text_centred(ImDrawList* painter, ImFont* font, float size, ImVec2 centre, Color color,
                        std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end);
    painter->AddText(font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), color.u32(), begin,
                     end);
}

void centred_label(std::string_view text, ImFont* font, Color color) {
    ImGui::PushFont(font);
    ImGui::PushStyleColor(ImGuiCol_Text, color.vec4());
    const float left = ImGui::GetCursorPosX();
    const float avail = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const float scale = ImGui::GetFontSize() / font->FontSize;
    const char* s = text.data();
    const char* end = s + text.size();
    while (s <= end) {
        const char* para_end = std::find(s, end, '\n');
        const char* line = s;
        do {
            const char* eol = font->CalcWordWrapPositionA(scale, line, para_end, avail);
            if (eol == line && line < para_end) eol = line + 1;  // nothing fits: one byte at least
            while (eol < para_end && (static_cast<unsigned char>(*eol) & 0xC0) == 0x80) ++eol;
            const float w = ImGui::CalcTextSize(line, eol).x;
            ImGui::SetCursorPosX(left + std::max((avail - w) * 0.5f, 0.0f));
            ImGui::TextUnformatted(line, eol);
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
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::EndTooltip();
}

bool item_has_keyboard_focus() { return ImGui::IsItemFocused() && !GImGui->NavDisableHighlight; }

bool text_field_has_keyboard() {
    if (ImGui::GetIO().WantTextInput) return true;
    const ImGuiID active = ImGui::GetActiveID();
    return active != 0 && ImGui::GetInputTextState(active) != nullptr;
}

}  // namespace miravel
