// The rows of the binary tab: offsets, hex cells and text cells of both
// sides, differing positions on their fills, the cursor bar.

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "ui/shared/file_view_chrome.h"
#include "ui/hex/hex.h"
#include "ui/hex/hex_model.h"
#include "ui/core/fonts.h"
#include "ui/widgets/virtual_list.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

constexpr float kHexRowHeight = 19.0f;
constexpr char kDigits[] = "0123456789ABCDEF";

// Horizontal positions in a row are multiples of `c`. Within a side of 78 cells the offset starts
// at 0.5, the hex pairs take 10 to 57 at three cells a byte, and the text takes 60 to 76.
struct RowGeometry {
    float c = 8.0f;  // the width of "0" in the 13-point monospace font
    ImFont* mono13 = nullptr;
    ImFont* mono12 = nullptr;
};

// The digit count is tested before the shift, so a shift never exceeds 60 bits and 16 digits at
// most reach the buffer. The offset 0x123456789 is written with nine digits.
void paint_offset(ImDrawList* painter, const RowGeometry& g, float x, float centre, std::uint64_t offset,
                  ImU32 colour) {
    char text[17];
    int n = 0;
    // Eight digits at least; a larger offset keeps all of its digits.
    int digits = 8;
    while (digits < 16 && (offset >> (4 * digits)) != 0) ++digits;
    for (int i = digits - 1; i >= 0; --i) text[n++] = kDigits[(offset >> (4 * i)) & 0xF];
    draw_text(painter, g.mono12, 12.0f, ImVec2(x, centre - 6.0f), colour,
              std::string_view(text, static_cast<std::size_t>(n)));
}

// Needs tab.result to be set and data_row to lie within the comparison; beyond its end, `end -
// first` would wrap around.
void paint_row(ImDrawList* painter, const HexView& tab, const Palette& palette, const RowGeometry& g,
               std::uint64_t data_row, ImVec2 min, float width) {
    const HexDiff& diff = *tab.result;
    const float c = g.c;
    const float left = min.x;
    const float top = min.y;
    const float bottom = top + kHexRowHeight;
    const float centre = top + kHexRowHeight * 0.5f;
    const std::uint64_t first = data_row * kHexRowBytes;
    // The last row may be short: with 40 positions, row 2 covers 32 to 39 and has 8 cells.
    const std::uint64_t end = std::min(first + kHexRowBytes, hex_position_count(diff));

    HexCell cells[kHexRowBytes];
    for (std::uint64_t p = first; p < end; ++p) cells[p - first] = hex_cell(diff, p);
    const std::size_t count = static_cast<std::size_t>(end - first);

    for (int side = 0; side < 2; ++side) {
        const float e = left + (side == 0 ? 0.0f : 78.0f * c + 12.0f);
        // In an aligned comparison the label is the file index of the first byte this side has in
        // the row, so leading gaps are passed over. A side with no byte in the row gets no label.
        for (std::size_t j = 0; j < count; ++j) {
            const auto& index = side == 0 ? cells[j].left_index : cells[j].right_index;
            if (!index) continue;
            paint_offset(painter, g, e + 0.5f * c, centre, tab.result->aligned ? *index : 16 * data_row,
                         palette.u32(slot::kWeakText));
            break;
        }
        for (std::size_t j = 0; j < count; ++j) {
            const HexCell& cell = cells[j];
            const auto& byte = side == 0 ? cell.left : cell.right;
            const float hex_x = e + (10.0f + 3.0f * static_cast<float>(j)) * c;
            const float text_x = e + (60.0f + static_cast<float>(j)) * c;
            // The fills go down before the characters. A gap opposite a byte gets the neutral fill
            // and then no text. The hex fill is 2.8 cells wide on a pitch of 3, which leaves a
            // thin space between neighbouring bytes.
            if (cell.differs) {
                const ImU32 fill = palette.u32(byte ? slot::kRedFaint : slot::kNeutral);
                painter->AddRectFilled(ImVec2(hex_x - 0.4f * c, top), ImVec2(hex_x + 2.4f * c, bottom), fill);
                painter->AddRectFilled(ImVec2(text_x, top), ImVec2(text_x + c, bottom), fill);
            }
            if (!byte) continue;
            const ImU32 colour = palette.u32(cell.differs ? slot::kRed : slot::kText);
            const char hex[2] = {kDigits[*byte >> 4], kDigits[*byte & 0xF]};
            draw_text(painter, g.mono13, 13.0f, ImVec2(hex_x, centre - 6.5f), colour, std::string_view(hex, 2));
            // Only printable ASCII is drawn as itself. A single byte from 0x80 up would not be
            // valid UTF-8, so it becomes a dot like the control codes.
            if (*byte >= 0x20 && *byte <= 0x7E) {
                const char ch = static_cast<char>(*byte);
                draw_text(painter, g.mono13, 13.0f, ImVec2(text_x, centre - 6.5f), colour, std::string_view(&ch, 1));
            } else {
                draw_text(painter, g.mono13, 13.0f, ImVec2(text_x, centre - 6.5f), colour, "·");
            }
        }
    }
    const float line_x = left + 78.0f * c + 5.0f;
    painter->AddLine(ImVec2(line_x, top), ImVec2(line_x, bottom), palette.u32(slot::kBorder), 1.0f);
    if (data_row == tab.cursor)
        painter->AddLine(ImVec2(left + 1.5f, top), ImVec2(left + 1.5f, bottom), palette.u32(slot::kAccent), 3.0f);
    (void)width;
}

}  // namespace

// tab.list must exist, and tab.result too whenever a scroll is pending or a row is painted.
void hex_rows_area(HexView& tab, const Palette& palette, ImVec2 size) {
    RowGeometry g;
    g.mono13 = font_of(FontFamily::Monospace, 13.0f);
    g.mono12 = font_of(FontFamily::Monospace, 12.0f);
    g.c = std::max(text_extent(g.mono13, 13.0f, "0").x, 1.0f);

    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 avail(std::max(size.x, 1.0f), std::max(size.y, 1.0f));
    // 156 cells plus 12 hold both sides. With c = 8 that is 1260, so the horizontal bar appears
    // once the area is narrower than 1274; in a wider area the row grows to fill it.
    const float row_width = std::max(avail.x - 14.0f, 156.0f * g.c + 12.0f);
    const ImVec2 max(min.x + avail.x, min.y + avail.y);
    // The scrollbar goes under the rows, so the rows' height is known first.
    const float bar = row_width + 14.0f > avail.x ? 12.0f : 0.0f;
    const float list_height = std::max(avail.y - bar, 1.0f);
    const std::uint64_t shown = hex_shown_rows(tab);

    // The flag is cleared at once, so a request moves the list a single time and the user can
    // scroll freely afterwards.
    if (tab.scroll_to_cursor) {
        tab.scroll_to_cursor = false;
        const auto& rows = tab.result->diff_rows;
        // Turns the data row into a shown row. With differing rows 3, 7 and 20, cursor 7 gives 1,
        // and cursor 8 gives 2, the next differing row. The search needs diff_rows in ascending
        // order.
        const std::uint64_t u =
            tab.differences_only
                ? static_cast<std::uint64_t>(std::lower_bound(rows.begin(), rows.end(), tab.cursor) - rows.begin())
                : tab.cursor;
        // Puts the cursor row a third of the way down: row 100 in a list 600 high scrolls to 1900
        // - 200 = 1700. Rows near the start stop at 0.
        const double points = std::max(0.0, static_cast<double>(u) * kHexRowHeight - list_height / 3.0);
        tab.list->target.reset();
        tab.list->position = list_position_scrolled(ListPosition{}, points, shown, kHexRowHeight, list_height);
    }

    ImDrawList* painter = ImGui::GetWindowDrawList();
    // Copied before the rows are painted. The scrollbar below may change tab.hoffset, and that
    // shows from the next frame.
    const float hoffset = tab.hoffset;
    const VirtualListFrame frame =
        virtual_list("hexrows", *tab.list, shown, kHexRowHeight, ImVec2(avail.x, list_height),
                     [&](const VisibleRow& row) {
                         paint_row(painter, tab, palette, g, hex_data_row(tab, row.index),
                                   ImVec2(row.min.x - hoffset, row.min.y), row_width);
                     });
    // The list reports a shown index, which differs from the data row when only differences are
    // listed. The rows are already painted, so the cursor bar moves in the next frame.
    if (frame.clicked) tab.cursor = hex_data_row(tab, *frame.clicked);
    if (bar > 0.0f) {
        ImGui::SetCursorScreenPos(ImVec2(min.x, min.y + list_height));
        ImGui::Dummy(ImVec2(avail.x, bar));
    }
    // Called even when no bar is shown, because it also brings the offset back into range after
    // the area has grown.
    horizontal_scrollbar("hexhscroll", min, ImVec2(max.x, min.y + list_height + bar), row_width + 14.0f,
                         tab.hoffset);
}

}  // namespace miravel
