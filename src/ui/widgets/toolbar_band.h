#pragma once
// A tab's toolbar: buttons, separators and wider controls left to right on a
// band filled with slot 2 (inner margins 8 left and right, 3 top and bottom,
// items 2 apart), starting a new line when an item would pass the right edge.

#include <imgui.h>

#include <functional>
#include <vector>

#include "ui/core/theme.h"
#include "ui/widgets/kind_icons.h"

namespace miravel {

struct ToolbarItem {
    IconId icon = IconId::House;
    const char* label = nullptr;   // null, with no control: a separator
    const char* tooltip = nullptr;
    bool selected = false;
    bool enabled = true;
    std::function<void()> click = nullptr;  // run after the band is drawn
    // A control other than a button: `control_width` points wide, drawn by
    // `control` with the cursor at the item's top left.
    float control_width = 0;
    std::function<void()> control = nullptr;
};

inline ToolbarItem toolbar_separator() { return {}; }
inline ToolbarItem toolbar_control(float width, std::function<void()> draw) {
    ToolbarItem item;
    item.control_width = width;
    item.control = std::move(draw);
    return item;
}

enum class ToolbarWrap : bool { No, Yes };

// Draws the band at `origin`, `width` wide; runs the clicked item's action and
// leaves the cursor below the band. Returns the band's height.
float toolbar_band(const Palette& palette, const std::vector<ToolbarItem>& items, ImVec2 origin, float width,
                   ToolbarWrap wrap = ToolbarWrap::Yes);
// The same at the cursor, across the space left; the cursor ends below it,
// with the band's width reserved for the window's layout.
float toolbar_band_here(const Palette& palette, const std::vector<ToolbarItem>& items,
                        ToolbarWrap wrap = ToolbarWrap::Yes);

}  // namespace miravel
