#pragma once
// A tab's toolbar: buttons and separators left to right on a band filled with
// slot 2 (inner margins 8 left and right, 3 top and bottom, buttons 2 apart),
// starting a new line when an item would pass the right edge.

#include <imgui.h>

#include <functional>
#include <vector>

#include "ui/shell/theme.h"

namespace miravel {

struct ToolbarItem {
    int icon = 0;                  // 0 with no label: a separator
    const char* label = nullptr;   // null: a separator
    const char* tooltip = nullptr;
    bool selected = false;
    bool enabled = true;
    std::function<void()> click;   // run after the band is drawn
};

enum class ToolbarWrap : bool { No, Yes };

// Draws the band at `origin`, `width` wide; runs the clicked item's action and
// leaves the cursor below the band. Returns the band's height.
float toolbar_band(const Palette& palette, const std::vector<ToolbarItem>& items, ImVec2 origin, float width,
                   ToolbarWrap wrap = ToolbarWrap::Yes);

}  // namespace miravel
