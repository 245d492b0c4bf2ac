/*
 * Paints the log lines in a child window that keeps up with new ones, and the strip that resizes
 * it. The caller holds the log, the count of lines last seen and the height, and passes them in
 * again each frame.
 */
#include "ui/core/keyboard_focus.h"
#include "ui/shared/folder_log.h"

#include <imgui.h>

#include <algorithm>

#include "ui/widgets/widget_paint.h"

namespace miravel {

std::size_t log_line_slot(const std::string& line) { return line.find("ERRO") != std::string::npos ? 12 : 8; }

void folder_log_panel(const Palette& palette, const std::vector<std::string>& log, std::size_t& seen, ImVec2 size) {
    // ImGui reads zero or negative child sizes as relative to the space left, hence the floor of
    // 1.
    size.x = std::max(size.x, 1.0f);
    size.y = std::max(size.y, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, palette[0].vec4());
    ImGui::BeginChild("folder_log", size, false);
    {
        const ImVec2 top = ImGui::GetWindowPos();
        ImGui::GetWindowDrawList()->AddLine(top, ImVec2(top.x + size.x, top.y), palette.u32(6), 1.0f);
    }
    // Read before the new lines are laid out, because they move the end further down.
    const bool at_end = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f;
    ImGuiListClipper clipper;
    // Only the lines in view are painted, which relies on all lines having the same height.
    clipper.Begin(static_cast<int>(log.size()));
    ImDrawList* painter = ImGui::GetWindowDrawList();
    while (clipper.Step()) {
        for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            const std::string& line = log[static_cast<std::size_t>(i)];
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const ImVec2 pos(at.x + 8.0f, at.y);
            paint_text_line(painter, ImGui::GetFont(), ImGui::GetFontSize(), pos, palette.u32(log_line_slot(line)), line);
            ImGui::Dummy(ImVec2(1.0f, ImGui::GetTextLineHeight()));
        }
    }
    // A reader who scrolled up stays put. The cursor is now past the last line, and 1.0 aligns
    // that point with the bottom.
    if (log.size() != seen && at_end) ImGui::SetScrollHereY(1.0f);
    seen = log.size();
    ImGui::EndChild();
    ImGui::PopStyleColor();
}

void folder_log_splitter(float& height, float width) {
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);  // dragged with the pointer only
    ImGui::InvisibleButton("folder_log_splitter", ImVec2(std::max(width, 1.0f), 4.0f));
    ImGui::PopItemFlag();
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
    // Dragging up gives a negative delta, so the panel grows: -5 turns 100 into 105.
    if (ImGui::IsItemActive()) height -= ImGui::GetIO().MouseDelta.y;
    height = std::clamp(height, kLogMinHeight, kLogMaxHeight);
}

}  // namespace miravel
