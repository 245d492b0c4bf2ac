/*
 * Lays out a row of buttons, separators and custom controls and draws them on a filled band. It
 * goes through the items twice with the same wrapping test: first to count the lines, since the
 * background must be drawn before the items and needs the full height, then to place them. Both
 * passes must stay in step.
 */
#include "ui/widgets/toolbar_band.h"

#include <algorithm>

#include "ui/widgets/widgets.h"

namespace miravel {

namespace {

constexpr float kMarginX = 8.0f;
constexpr float kMarginY = 3.0f;
constexpr float kButtonHeight = 46.0f;
constexpr float kGap = 2.0f;
constexpr float kSeparatorWidth = 7.0f;

float item_width(const ToolbarItem& item) {
    if (item.control) return std::max(item.control_width, 1.0f);
    return item.label ? toolbar_button_width(item.label) : kSeparatorWidth;
}

}  // namespace

float toolbar_band(const Palette& palette, const std::vector<ToolbarItem>& items, ImVec2 origin, float width,
                   ToolbarWrap wrap) {
    const float left = origin.x + kMarginX;
    const float right = std::max(origin.x + width - kMarginX, left + 1.0f);
    const bool wraps = wrap == ToolbarWrap::Yes;
    int lines = 1;
    float x = left;
    for (const ToolbarItem& item : items) {
        const float w = item_width(item);
        // With left = 8, right = 292 and three items 100 wide, they would start at 8, 110 and 212;
        // the third would end at 312 and wraps. The test x > left keeps an item wider than the
        // band from leaving an empty line before it.
        if (wraps && x > left && x + w > right) {
            ++lines;
            x = left;
        }
        x += w + kGap;
    }
    // Two lines give 6 + 92 + 2 = 100 points; an empty list still gets one line, 52 points.
    const float height = kMarginY * 2 + static_cast<float>(lines) * kButtonHeight + static_cast<float>(lines - 1) * kGap;
    const ImVec2 end(origin.x + std::max(width, 1.0f), origin.y + height);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(origin, end, palette.u32(slot::kFaint));
    ImGui::PushClipRect(origin, end, true);
    const ToolbarItem* clicked = nullptr;
    x = left;
    float y = origin.y + kMarginY;
    for (const ToolbarItem& item : items) {
        const float w = item_width(item);
        if (wraps && x > left && x + w > right) {
            x = left;
            y += kButtonHeight + kGap;
        }
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        if (item.control) {
            ImGui::BeginGroup();
            item.control();
            ImGui::EndGroup();
        } else if (item.label) {
            if (toolbar_button(palette, item.icon, item.label, item.selected, item.enabled,
                               item.tooltip ? item.tooltip : ""))
                clicked = &item;
        } else {
            const float cx = x + kSeparatorWidth * 0.5f;
            dl->AddLine(ImVec2(cx, y + 6.0f), ImVec2(cx, y + kButtonHeight - 6.0f), palette.u32(slot::kBorder), 1.0f);
        }
        // The step uses the declared width, so a control that draws wider than its control_width
        // runs into the next item.
        x += w + kGap;
    }
    ImGui::PopClipRect();
    // An item may have no action, and calling an empty std::function would throw.
    if (clicked && clicked->click) clicked->click();
    ImGui::SetCursorScreenPos(ImVec2(origin.x, end.y));
    return height;
}

float toolbar_band_here(const Palette& palette, const std::vector<ToolbarItem>& items, ToolbarWrap wrap) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const float height = toolbar_band(palette, items, origin, width, wrap);
    // Moving the cursor alone does not extend the window's content; an item does.
    ImGui::Dummy(ImVec2(width, 0.0f));
    return height;
}

}  // namespace miravel
