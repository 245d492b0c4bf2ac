/*
 * Lays out a heading, one line per label and path, and an optional outcome text as a single ImGui
 * group with a fixed margin. It keeps no state, so the caller passes the full content on each
 * call.
 */
#include "ui/widgets/basic_view.h"

#include <imgui.h>

#include <algorithm>

#include "ui/widgets/widget_paint.h"

namespace miravel {

namespace {

constexpr float kMargin = 16.0f;

// Passing the end pointer makes ImGui draw by length, with no scan for a terminator.
void text(const std::string& s) { ImGui::TextUnformatted(s.data(), s.data() + s.size()); }

}  // namespace

void basic_view_ui(const Palette& palette, const char* heading, const std::vector<BasicViewRow>& rows,
                   const BasicOutcome& outcome) {
    ImGui::SetCursorPos(ImVec2(kMargin, kMargin));
    ImGui::BeginGroup();
    ImGui::PushFont(font_for(TextStyle::Heading));
    ImGui::TextUnformatted(heading);
    ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, 4));
    for (const auto& row : rows) {
        ImGui::PushStyleColor(ImGuiCol_Text, palette[8].vec4());
        ImGui::TextUnformatted(row.label);
        ImGui::PopStyleColor();
        ImGui::SameLine();
        ImGui::PushFont(font_for(TextStyle::Monospace));
        text(row.path.empty() ? std::string("—") : row.path);
        ImGui::PopFont();
    }
    if (!outcome.text.empty()) {
        ImGui::Dummy(ImVec2(0, 8));
        // The wrap width stays at least one point even when no room is left in the region.
        wrapped_label(outcome.text, ImGui::GetFont(), ImGui::GetFontSize(), palette[outcome.error ? 12 : 7],
                      std::max(ImGui::GetContentRegionAvail().x, 1.0f));
    }
    ImGui::EndGroup();
}

}  // namespace miravel
