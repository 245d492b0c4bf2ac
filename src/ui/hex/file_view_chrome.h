#pragma once
// The frame pieces the binary, table and picture tabs share: the filled
// toolbar strip whose items wrap, its separator, the row of two path fields,
// and a horizontal scrollbar for rows wider than the view.

#include <imgui.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/gui_context.h"
#include "ui/shell/theme.h"

namespace miravel {

// Lays toolbar items out left to right, 2 points apart, starting a new line
// when an item would pass the right edge. Fills the strip behind them with
// slot 2 when finished (inner margins 8 left and right, 3 top and bottom).
class ToolbarStrip {
public:
    explicit ToolbarStrip(const Palette& palette);
    ~ToolbarStrip();
    ToolbarStrip(const ToolbarStrip&) = delete;
    ToolbarStrip& operator=(const ToolbarStrip&) = delete;

    // Call before each item of `width` points.
    void place(float width);
    // The 7 x 46 space with a vertical line through its middle.
    void separator();

private:
    const Palette& palette_;
    ImDrawList* painter_;
    ImVec2 start_;
    float right_ = 0;
    bool first_ = true;
};

// The path row: a space of 6, the left field, a space of 12, the right one,
// each (available width - 30) / 2 wide. True when either field confirmed a
// path in this frame.
bool file_path_row(GuiContext& gui, const Palette& palette, std::array<std::string, 2>& paths,
                   std::string_view left_hint, std::string_view right_hint);

// A horizontal scrollbar along the bottom `height` points of the area from
// `min` to `max`, shown only when `content` is wider than the area; Shift and
// the wheel over the area scroll too. Keeps `offset` within 0 ... content -
// view. Returns the height it took (0 when not shown).
float horizontal_scrollbar(std::string_view id, ImVec2 min, ImVec2 max, float content, float& offset);

}  // namespace miravel
