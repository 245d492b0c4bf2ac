#pragma once
// The tab strip: one tab per Tab of the App, wrapping onto further rows, with
// requests to make a tab active or to close it.

#include <imgui.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/tab.h"
#include "ui/core/theme.h"

namespace miravel {

inline constexpr float kTabHeight = 32.0f;
inline constexpr float kTabSpacing = 3.0f;

// A title of 35 characters or more becomes its first 33 and "…".
std::string shown_tab_title(const std::string& title);

struct StripTab {
    std::string title;  // full
    std::string shown;
    bool unsaved = false;
    float width = 0;
};

// Titles and widths of the tabs, measured in the strip's font.
std::vector<StripTab> strip_tabs(const std::vector<std::unique_ptr<Tab>>& tabs);

struct StripLayout {
    std::vector<ImVec2> positions;  // top-left of each tab, relative to the strip
    float height = 0;               // of all rows
};

// Left to right, a new row when a tab does not fit in `width`.
StripLayout layout_strip(const std::vector<StripTab>& tabs, float width);

// Draws the tabs at `origin` (screen position); a click makes a tab active at
// once, a close button or a middle click leaves `close_request`.
void tab_strip(const std::vector<StripTab>& strip, const StripLayout& layout, ImVec2 origin, std::size_t& active, const Palette& palette,
               std::optional<std::size_t>& close_request);

}  // namespace miravel
