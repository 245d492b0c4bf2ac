/*
 * Draws a session as a clickable list row and builds its hover text. The row is one selectable
 * item with an invisible label, and the visible text is painted over it at the position taken
 * beforehand. Opening is not done here: a double click adds an action to the caller's list.
 */
#include "ui/home/session_row.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "ui/core/keyboard_focus.h"
#include "ui/widgets/accessibility.h"
#include "ui/core/sessions.h"
#include "ui/widgets/widget_paint.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

std::string session_row_tooltip(const Session& session) {
    std::string paths;
    // The line break goes before each slot but the first, so the slots "a", "" and "b" give "a", a
    // blank line and "b".
    for (std::size_t i = 0; i < session.paths.size(); ++i) {
        if (i > 0) paths += '\n';
        paths += session.paths[i];
    }
    return fmt::format("{}\n{}", kind_label(session.kind), paths);
}

bool session_row(std::vector<AppAction>& actions, const Session& session, std::string_view text, bool selected) {
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + width, min.y + kSessionRowHeight);
    // The text is painted, not passed as a label: it is the user's.
    const bool clicked = ImGui::Selectable("##session_row", selected, ImGuiSelectableFlags_AllowDoubleClick,
                                           ImVec2(width, kSessionRowHeight));
    focus_stop();
    const bool hovered = ImGui::IsItemHovered();
    describe_item(ItemRole::Row, text, min, max, true, selected);

    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize();
    const ImVec2 extent = text_extent(font, size, text);
    // With a width of 200 and a pad of 2, a text 100 wide starts at 50, while one 198 wide needs
    // 202 and starts at 2.
    const float pad = ImGui::GetStyle().FramePadding.x * 0.5f;
    // Centred like a justified button's label; a text too long starts at the
    // left and is cut at the row's end.
    const float x = extent.x + 2 * pad <= width ? min.x + (width - extent.x) * 0.5f : min.x + pad;
    dl->PushClipRect(min, max, true);
    draw_text(dl, font, size, ImVec2(x, min.y + (kSessionRowHeight - extent.y) * 0.5f),
              ImGui::GetColorU32(ImGuiCol_Text), text);
    dl->PopClipRect();

    if (hovered) hover_text(session_row_tooltip(session));
    // AllowDoubleClick makes the row report the second press itself, the frame in which
    // IsMouseDoubleClicked holds. That frame returns true as well, so the caller sees a click
    // together with the opening.
    if (clicked && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) actions.push_back(OpenAndRun{session});
    return clicked;
}

}  // namespace miravel
