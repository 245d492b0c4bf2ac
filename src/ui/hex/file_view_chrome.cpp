/*
 * Builds the frame around a file view with Dear ImGui: a wrapping toolbar strip, a row of two path
 * fields and a horizontal scrollbar. The strip works by scope: its constructor opens a group,
 * items are placed while it lives, and its destructor paints the background and moves the cursor
 * below.
 */
#include "ui/hex/file_view_chrome.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "ui/widgets/widgets.h"

namespace miravel {

namespace {
constexpr float kToolbarItemHeight = 46.0f;
constexpr float kScrollbarHeight = 12.0f;
}  // namespace

// The background's height is unknown until the items have wrapped, so items go to channel 1 and
// the fill goes later to channel 0, beneath them.
ToolbarStrip::ToolbarStrip(const Palette& palette) : palette_(palette), painter_(ImGui::GetWindowDrawList()) {
    painter_->ChannelsSplit(2);
    painter_->ChannelsSetCurrent(1);
    start_ = ImGui::GetCursorScreenPos();
    right_ = start_.x + std::max(ImGui::GetContentRegionAvail().x, 1.0f) - 8.0f;
    ImGui::SetCursorScreenPos(ImVec2(start_.x + 8.0f, start_.y + 3.0f));
    ImGui::BeginGroup();
}

ToolbarStrip::~ToolbarStrip() {
    ImGui::EndGroup();
    // Ending the group makes it the last item, so this is the bottom of the lowest toolbar line.
    const ImVec2 end = ImGui::GetItemRectMax();
    painter_->ChannelsSetCurrent(0);
    const float width = std::max(right_ + 8.0f - start_.x, 1.0f);
    painter_->AddRectFilled(start_, ImVec2(start_.x + width, end.y + 3.0f), palette_.u32(slot::kFaint));
    painter_->ChannelsMerge();
    ImGui::SetCursorScreenPos(ImVec2(start_.x, end.y + 3.0f));
    // An empty item after moving the cursor makes the window count the strip in its content size.
    ImGui::Dummy(ImVec2(width, 0.0f));
}

// With the right edge at 500 and the cursor at 460 after the gap, an item 46 wide would end at 506
// and so wraps.
void ToolbarStrip::place(float width) {
    if (first_) {
        first_ = false;
        return;
    }
    ImGui::SameLine(0.0f, 2.0f);
    if (ImGui::GetCursorScreenPos().x + width > right_) ImGui::NewLine();
}

void ToolbarStrip::separator() {
    place(7.0f);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(7.0f, kToolbarItemHeight));
    const float x = std::floor(min.x + 3.5f) + 0.5f;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(x, min.y + 6.0f), ImVec2(x, min.y + kToolbarItemHeight - 6.0f),
                                        palette_.u32(slot::kBorder), 1.0f);
}

bool file_path_row(GuiContext& gui, const Palette& palette, std::array<std::string, 2>& paths,
                   std::string_view left_hint, std::string_view right_hint) {
    ImGui::Dummy(ImVec2(6.0f, 0.0f));
    ImGui::SameLine(0.0f, 0.0f);
    const float width = std::max((ImGui::GetContentRegionAvail().x - 30.0f) / 2.0f, 1.0f);
    bool confirmed = path_field(gui, palette, "esquerda", left_hint, paths[0], PathDialogKind::PickFile, width);
    ImGui::SameLine(0.0f, 12.0f);
    // `|=` doesn't short-circuit, so the right field is still drawn in the frame where the left
    // one confirms.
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
    // Clamped every frame, since the wheel or a resized area can leave the offset out of range. A
    // view of 400 over content of 1000 allows 0 to 600.
    offset = std::clamp(offset, 0.0f, range);
    const ImRect bar(ImVec2(min.x, std::max(max.y - kScrollbarHeight, min.y)), max);
    ImS64 value = static_cast<ImS64>(offset);
    const ImGuiID bar_id = ImGui::GetID(id.data(), id.data() + id.size());
    ImGui::ScrollbarEx(bar, bar_id, ImGuiAxis_X, &value, static_cast<ImS64>(view), static_cast<ImS64>(content),
                       ImDrawFlags_RoundCornersAll);
    offset = std::clamp(static_cast<float>(value), 0.0f, range);
    return bar.GetHeight();
}

}  // namespace miravel
