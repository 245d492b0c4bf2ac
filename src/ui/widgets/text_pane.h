#pragma once
// One line of a text file painted into a row cell, the line-number cell
// beside it, the hatch of a side without a line, and the content of the
// horizontal scroll strip shared by a tab's panes. Nothing here keeps state:
// the horizontal offset belongs to the calling tab.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/textdiff.h"
#include "ui/core/fonts.h"
#include "ui/core/theme.h"

namespace miravel {

inline constexpr float kTextRowHeight = 19.0f;
inline constexpr float kLineNumberWidth = 54.0f;
inline constexpr std::size_t kPaneMaxColumns = 2000;
inline constexpr std::size_t kPaneTabStop = 4;

// A stretch of the display text, in its bytes.
struct PaneRun {
    std::size_t start = 0;
    std::size_t end = 0;  // excluded
    bool highlighted = false;
    bool operator==(const PaneRun&) const = default;
};

// What a line shows: tabs expanded, control characters as "·", at most 2000
// columns, and the runs that cover it in order.
struct PaneDisplay {
    std::string text;
    std::vector<PaneRun> runs;
};

// `ranges` are byte ranges of `line` on character boundaries, ascending; an
// overlapping one is skipped and ends beyond the line are clamped to it.
PaneDisplay pane_display(std::string_view line, const std::vector<ByteRange>& ranges);
// The same into a record the caller reuses between lines.
void pane_display_into(std::string_view line, const std::vector<ByteRange>& ranges, PaneDisplay& out);

// Paints the line into the cell, its left edge at cell left + 4 - `hoffset`,
// centred vertically, highlighted runs on `highlight`; clipped to the cell.
void paint_text_pane(ImDrawList* painter, ImVec2 cell_min, ImVec2 cell_max, std::string_view line,
                     const std::vector<ByteRange>& ranges, Color text, Color highlight, float hoffset);

// Fills the cell and, with a 0-based line index, writes its 1-based number
// ending 6 points from the right edge.
void line_number_label(ImDrawList* painter, ImVec2 cell_min, ImVec2 cell_max, std::optional<std::uint64_t> line,
                       Color fill, Color text);

// The text cell of a side that has no line in this row.
void paint_absent_line(ImDrawList* painter, ImVec2 cell_min, ImVec2 cell_max, const Palette& palette);

// The strip's content: a small weak label and a slider over 0 … `range`.
void textpane_hscroll(const Palette& palette, float& offset, float range);

// The strip above a body's rows: wheel, clamping and, when there is
// something to scroll, the label and slider.
void text_pane_hscroll_strip(const Palette& palette, float& offset, std::size_t longest, float visible_width);

}  // namespace miravel
