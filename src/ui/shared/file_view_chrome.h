#pragma once
// The frame pieces the binary, table and picture tabs share: the row of two
// path fields, a horizontal scrollbar for rows wider than the view, and the
// status when no difference lies further in a direction.

#include <imgui.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui_context.h"
#include "ui/core/theme.h"
#include "ui/widgets/toolbar_band.h"

namespace miravel {

inline constexpr const char* kNoFurtherDifference = "Não há outra diferença nessa direção.";

// The first toolbar items of the binary and table tabs: "Tudo" and
// "Diferenças" choose the rows shown, "Anterior" and "Próxima" move between
// differences; each needs a loaded comparison (`has`).
std::vector<ToolbarItem> row_filter_items(bool& differences_only, bool& scroll_to_cursor, bool has,
                                          std::function<void()> previous, std::function<void()> next);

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
