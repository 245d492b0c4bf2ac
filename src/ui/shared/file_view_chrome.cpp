/*
 * Draws the pieces that frame a two-file view and builds its first toolbar items. It keeps no
 * state of its own: flags, paths and scroll offset belong to the caller and are changed through
 * references. The path row and the scrollbar write to them during the call, the toolbar callbacks
 * only when they are run.
 */
#include "ui/shared/file_view_chrome.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "ui/widgets/widgets.h"

namespace miravel {

namespace {
constexpr float kScrollbarHeight = 12.0f;
}  // namespace

std::vector<ToolbarItem> row_filter_items(bool& differences_only, bool& scroll_to_cursor, bool has,
                                          std::function<void()> previous, std::function<void()> next) {
    // The callbacks hold references to the caller's two flags, so both flags must outlive the
    // returned items.
    auto show = [&differences_only, &scroll_to_cursor](bool only) {
        return [&differences_only, &scroll_to_cursor, only] {
            differences_only = only;
            scroll_to_cursor = true;
        };
    };
    return {
        {IconId::Lines, "Tudo", "Todas as linhas", !differences_only, has, show(false)},
        {IconId::NotEqual, "Diferenças", "Só linhas diferentes", differences_only, has, show(true)},
        toolbar_separator(),
        {IconId::ArrowUp, "Anterior", "Alt+↑", false, has, std::move(previous)},
        {IconId::ArrowDown, "Próxima", "Alt+↓", false, has, std::move(next)},
        toolbar_separator(),
    };
}

bool file_path_row(GuiContext& gui, const Palette& palette, std::array<std::string, 2>& paths,
                   std::string_view left_hint, std::string_view right_hint) {
    ImGui::Dummy(ImVec2(6.0f, 0.0f));
    ImGui::SameLine(0.0f, 0.0f);
    // The first 6 points are already used up here. With 830 left, each field gets (830 - 30) / 2 =
    // 400.
    const float width = std::max((ImGui::GetContentRegionAvail().x - 30.0f) / 2.0f, 1.0f);
    bool confirmed = path_field(gui, palette, "esquerda", left_hint, paths[0], PathDialogKind::PickFile, width);
    ImGui::SameLine(0.0f, 12.0f);
    // The |= does not short-circuit, so the right field is drawn even when the left one confirmed.
    confirmed |= path_field(gui, palette, "direita", right_hint, paths[1], PathDialogKind::PickFile, width);
    return confirmed;
}

float horizontal_scrollbar(std::string_view id, ImVec2 min, ImVec2 max, float content, float& offset) {
    const float view = std::max(max.x - min.x, 1.0f);
    const float range = std::max(content - view, 0.0f);
    if (range <= 0.0f) {
        offset = 0.0f;
        return 0.0f;
    }
    ImGuiIO& io = ImGui::GetIO();
    if (ImGui::IsMouseHoveringRect(min, max) && ImGui::IsWindowHovered()) {
        offset -= io.MouseWheelH * 40.0f;
        if (io.KeyShift) offset -= io.MouseWheel * 40.0f;
    }
    // Clamped before drawing too, since the wheel or narrower content may have left the offset out
    // of range.
    offset = std::clamp(offset, 0.0f, range);
    const ImRect bar(ImVec2(min.x, std::max(max.y - kScrollbarHeight, min.y)), max);
    // ScrollbarEx counts in whole numbers, so the fraction is dropped: 12.7 points become 12.
    ImS64 value = static_cast<ImS64>(offset);
    const ImGuiID bar_id = ImGui::GetID(id.data(), id.data() + id.size());
    ImGui::ScrollbarEx(bar, bar_id, ImGuiAxis_X, &value, static_cast<ImS64>(view), static_cast<ImS64>(content),
                       ImDrawFlags_RoundCornersAll);
    offset = std::clamp(static_cast<float>(value), 0.0f, range);
    return bar.GetHeight();
}

}  // namespace miravel
