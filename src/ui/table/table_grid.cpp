// The grid of the table tab: a header band over both sides and the compared
// rows, of which only the rows and the columns in view are painted.

#include <imgui.h>

#include <algorithm>

#include "ui/shared/file_view_chrome.h"
#include "ui/table/table.h"
#include "ui/widgets/text_pane.h"
#include "ui/widgets/virtual_list.h"
#include "ui/widgets/widget_paint.h"
#include "ui/widgets/widgets.h"

namespace miravel {

namespace {

// Paints the two tables as one wide strip that shifts sideways by a single offset, so header and
// rows stay aligned. Each frame table_grid brings the tab's caches up to date, derives one
// geometry from them, paints the header outside the list and then has the virtual list call back
// for each visible row. Header and rows walk the same cached column widths from the same left
// edge, so a change to the gutter, the gap of 16 or the widths must reach both. A click or a
// pending scroll request is translated between positions in the list and indices into the tab's
// rows.
constexpr float kHeaderHeight = 26.0f;
constexpr float kGridRowHeight = 22.0f;
constexpr float kGutter = 48.0f;
constexpr float kHeaderSize = 13.5f;
constexpr float kCellSize = 13.0f;

// Worked out once per frame and shared by header and rows. Side 1 starts at left + side_width +
// 16, the 16 being the gap between the sides.
struct GridGeometry {
    float side_width = 0;     // W: the gutter and every column of one side
    float content_width = 0;  // both sides
    float left = 0;           // the screen x of the content's left edge
    // The visible screen range in x. Columns wholly outside it are skipped.
    float clip_min = 0, clip_max = 0;
};

// What can show of a cell `width` points wide, on one line: CR and LF
// become spaces. Only that much is measured, copied and painted.
std::string_view one_line(std::string_view text, float size, float width, std::string& scratch) {
    text = text_within(text, font_of(FontFamily::Proportional, size), size, width);
    if (text.find_first_of("\r\n") == std::string_view::npos) return text;
    // From here the result points into scratch, so it holds only until the next call with the same
    // buffer. Each break byte becomes one space, so CRLF gives two.
    scratch.assign(text);
    std::replace(scratch.begin(), scratch.end(), '\r', ' ');
    std::replace(scratch.begin(), scratch.end(), '\n', ' ');
    return scratch;
}

// Fills the place of a row that this side lacks. The band runs from top + 1 to top + 21, which
// leaves a point free above and below within the 22-point row.
void hatch(ImDrawList* painter, const Palette& palette, float x, float top, float width) {
    const ImVec2 min(x, top + 1.0f), max(x + width, top + 21.0f);
    painter->AddRectFilled(min, max, palette.u32(slot::kNeutral));
    painter->PushClipRect(min, max, true);
    // Each stroke leans 20 points to the right, so the first starts 20 points before the left edge
    // to cover that corner too. The clip rectangle cuts off what sticks out at either end.
    for (float X = x - 20.0f; X < x + width; X += 11.0f) {
        painter->AddLine(ImVec2(X, top + 21.0f), ImVec2(X + 20.0f, top + 1.0f), palette.u32(slot::kBorder), 1.0f);
    }
    painter->PopClipRect();
}

// Leaves the gutter blank and places names over the columns exactly as paint_row places cells.
void paint_header(ImDrawList* painter, const TableView& tab, const Palette& palette, const GridGeometry& g,
                  float top) {
    painter->AddRectFilled(ImVec2(g.left, top), ImVec2(g.left + g.content_width, top + kHeaderHeight),
                           palette.u32(slot::kFaint));
    ImFont* header_font = font_of(FontFamily::Proportional, kHeaderSize);
    std::string scratch;
    for (int s = 0; s < 2; ++s) {
        float x = g.left + static_cast<float>(s) * (g.side_width + 16.0f) + kGutter;
        for (std::size_t i = 0; i < tab.column_widths.size(); ++i) {
            const float w = tab.column_widths[i];
            if (x > g.clip_max) break;
            if (x + w >= g.clip_min) {
                const std::string_view name =
                    text_within(table_header_name(tab, s, i, scratch), header_font, kHeaderSize, w);
                // An empty key_column equals no index, so no name gets the prefix when rows are
                // matched by order. The string is a local because the view handed to cell_text
                // points into it.
                const std::string text = tab.key_column == i ? "[chave] " + std::string(name) : std::string();
                cell_text(painter, ImVec2(x, top), ImVec2(x + w, top + kHeaderHeight),
                          tab.key_column == i ? std::string_view(text) : name, FontFamily::Proportional, kHeaderSize,
                          palette[slot::kText], false);
            }
            // Advances for skipped columns as well, since those left of the view still set where
            // the next one begins.
            x += w;
        }
    }
}

// Needs loaded tables and an index within tab.rows. Fills go down before text and borders, which
// would otherwise be covered.
void paint_row(ImDrawList* painter, const TableView& tab, const Palette& palette, const GridGeometry& g,
               std::size_t index, float top, std::string& scratch) {
    const TableDiffRow& row = tab.rows[index];
    const TableData* sides[2] = {&tab.tables->first, &tab.tables->second};
    const bool one_sided = row.kind == TableRowKind::LeftOnly || row.kind == TableRowKind::RightOnly;
    for (int s = 0; s < 2; ++s) {
        const float x0 = g.left + static_cast<float>(s) * (g.side_width + 16.0f);
        const auto& at = s == 0 ? row.left : row.right;
        // A side without a line index has no cells to read, so it gets the hatch across its whole
        // width, gutter included.
        if (!at) {
            hatch(painter, palette, x0, top, g.side_width);
            continue;
        }
        line_number_label(painter, ImVec2(x0, top), ImVec2(x0 + kGutter, top + kGridRowHeight), *at,
                          palette[slot::kFaint], palette[slot::kWeakText]);
        const TableRow& cells = sides[s]->rows[*at];
        float x = x0 + kGutter;
        for (std::size_t i = 0; i < tab.column_widths.size(); ++i) {
            const float w = tab.column_widths[i];
            if (x > g.clip_max) break;
            if (x + w >= g.clip_min) {
                Color colour = palette[slot::kText];
                // A row found on one side only is tinted in every column, with no look at differs.
                if (one_sided) {
                    painter->AddRectFilled(ImVec2(x, top), ImVec2(x + w, top + kGridRowHeight),
                                           palette.u32(slot::kVioletFaint));
                    // differs may be shorter than the column list, so the index is checked before
                    // it is read.
                    colour = palette[slot::kViolet];
                } else if (row.kind == TableRowKind::Changed && i < row.differs.size() && row.differs[i]) {
                    painter->AddRectFilled(ImVec2(x, top), ImVec2(x + w, top + kGridRowHeight),
                                           palette.u32(slot::kRedFaint));
                    colour = palette[slot::kRed];
                }
                // A row may have fewer cells than there are columns. The missing ones still get
                // their tint and border, only no text.
                if (i < cells.size()) {
                    cell_text(painter, ImVec2(x, top), ImVec2(x + w, top + kGridRowHeight),
                              one_line(cells[i], kCellSize, w, scratch), FontFamily::Proportional, kCellSize, colour,
                              false);
                }
                painter->AddLine(ImVec2(x + w, top), ImVec2(x + w, top + kGridRowHeight), palette.u32(slot::kBorder),
                                 0.5f);
            }
            x += w;
        }
    }
    painter->AddLine(ImVec2(g.left, top + kGridRowHeight), ImVec2(g.left + g.content_width, top + kGridRowHeight),
                     palette.u32(slot::kBorder), 0.5f);
    // Centred 1.5 points in and 3 thick, the bar covers exactly the first 3 points of the content
    // and scrolls sideways with it.
    if (index == tab.cursor)
        painter->AddLine(ImVec2(g.left + 1.5f, top), ImVec2(g.left + 1.5f, top + kGridRowHeight),
                         palette.u32(slot::kAccent), 3.0f);
}

}  // namespace

// The caches must be refreshed first, as the widths and the filtered list below come from them.
// Sizes are raised to at least 1 so that a collapsed pane gives no zero or negative extent.
void table_grid(TableView& tab, const Palette& palette, ImVec2 size) {
    table_refresh_caches(tab);
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 avail(std::max(size.x, 1.0f), std::max(size.y, 1.0f));
    GridGeometry g;
    g.side_width = tab.side_width;
    // Narrow tables are stretched to the pane less 14 points, so they need no scrolling. With a
    // side_width of 208 the content is 432; in a pane 400 wide, 432 + 14 exceeds 400 and the
    // offset may run from 0 to 46.
    g.content_width = std::max(2.0f * g.side_width + 16.0f, avail.x - 14.0f);
    const bool scrolls = g.content_width + 14.0f > avail.x;
    const float bar = scrolls ? 12.0f : 0.0f;
    const float list_height = std::max(avail.y - kHeaderHeight - bar, 1.0f);
    // Clamped every frame, because a wider pane or narrower columns can leave the old offset
    // beyond the new end.
    tab.hoffset = std::clamp(tab.hoffset, 0.0f, std::max(g.content_width + 14.0f - avail.x, 0.0f));
    g.left = min.x - tab.hoffset;
    g.clip_min = min.x;
    g.clip_max = min.x + avail.x;

    // Without vertical spacing the list starts directly under the header, as list_height assumes.
    // Both ways out of the function must pop this.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    painter->PushClipRect(min, ImVec2(min.x + avail.x, min.y + kHeaderHeight), true);
    paint_header(painter, tab, palette, g, min.y);
    painter->PopClipRect();
    ImGui::Dummy(ImVec2(avail.x, kHeaderHeight));

    const bool filtered = tab.differences_only;
    const std::uint64_t shown = filtered ? tab.differing.size() : tab.rows.size();
    // Returning here leaves scroll_to_cursor set, so the request waits until there are rows to
    // show.
    if (shown == 0) {
        ImGui::PopStyleVar();
        message_panel(palette, "Nenhuma diferença", "As tabelas têm os mesmos valores.", false);
        return;
    }
    if (tab.scroll_to_cursor) {
        tab.scroll_to_cursor = false;
        // The list counts shown rows while cursor indexes tab.rows. The search relies on differing
        // being in ascending order: with {4, 9, 15}, cursor 9 gives position 1, and cursor 10,
        // itself not listed, gives 2.
        const std::uint64_t p =
            filtered ? static_cast<std::uint64_t>(std::lower_bound(tab.differing.begin(), tab.differing.end(),
                                                                   tab.cursor) -
                                                  tab.differing.begin())
                     : tab.cursor;
        // Puts the cursor row a third of the way down: position 100 in a list 300 high scrolls to
        // 2200 - 100 = 2100. Rows near the start stop at 0. Double keeps the product precise for
        // long tables, where float would round.
        const double points = std::max(0.0, static_cast<double>(p) * kGridRowHeight - list_height / 3.0);
        tab.list->target.reset();
        tab.list->position = list_position_scrolled(ListPosition{}, points, shown, kGridRowHeight, list_height);
    }
    std::string scratch;
    const ImVec2 rows_min = ImGui::GetCursorScreenPos();
    const VirtualListFrame frame = virtual_list(
        "tablerows", *tab.list, shown, kGridRowHeight, ImVec2(avail.x, list_height), [&](const VisibleRow& row) {
            // The reverse mapping: with differing {4, 9, 15}, list row 1 paints tab.rows[9].
            const std::size_t index = filtered ? tab.differing[row.index] : static_cast<std::size_t>(row.index);
            paint_row(painter, tab, palette, g, index, row.min.y, scratch);
        });
    ImGui::PopStyleVar();
    // Mapped back so that cursor stays an index into tab.rows and survives switching the filter.
    // The rows are already painted by now, so the bar moves on the next frame.
    if (frame.clicked) tab.cursor = filtered ? tab.differing[*frame.clicked] : static_cast<std::size_t>(*frame.clicked);
    if (scrolls) {
        // Reserves the strip under the list at a position computed from list_height, wherever the
        // list left the layout cursor.
        ImGui::SetCursorScreenPos(ImVec2(min.x, rows_min.y + list_height));
        ImGui::Dummy(ImVec2(avail.x, bar));
    }
    horizontal_scrollbar("tablehscroll", min, ImVec2(min.x + avail.x, rows_min.y + list_height + bar),
                         g.content_width + 14.0f, tab.hoffset);
}

}  // namespace miravel
