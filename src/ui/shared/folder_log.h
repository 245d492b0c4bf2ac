#pragma once
// The log panel of the folder tabs: stamped lines, the ones naming an
// error in red, in a scroll area that follows new lines while it is at its
// end; and the splitter above it that sets its height.

#include <imgui.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ui/core/theme.h"

namespace miravel {

inline constexpr float kLogMinHeight = 36.0f;
inline constexpr float kLogMaxHeight = 260.0f;

// Slot 12 for a line that contains "ERRO" anywhere, else slot 8.
std::size_t log_line_slot(const std::string& line);

// The lines in order, in an area of `size` points at the cursor. `seen` is
// the number of lines the panel showed last frame: when it was at its end
// and lines came, it scrolls to the new end.
void folder_log_panel(const Palette& palette, const std::vector<std::string>& log, std::size_t& seen, ImVec2 size);

// A strip `width` points wide at the cursor that drags the panel's top edge;
// keeps `height` within 36 … 260 points.
void folder_log_splitter(float& height, float width);

}  // namespace miravel
