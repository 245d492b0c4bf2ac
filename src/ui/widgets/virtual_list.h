#pragma once
// A scroll area over fixed-height rows that lays out only the rows in view.
// Rows are addressed by a 64-bit index and the position is a row plus the
// points of it hidden above the view, never a float offset from the top of
// the whole list (floats lose whole rows past a few million), so scrolling,
// dragging the scrollbar and clicking are as exact at row 10,000,000 as at
// row 0. The list draws its own scrollbar and opens no window of its own.

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace miravel {

// Where a list stands: the first row at least partly in view and how many
// points of it lie above the view (0 <= top_offset < row height).
struct ListPosition {
    std::uint64_t top_row = 0;
    float top_offset = 0.0f;
    bool operator==(const ListPosition&) const = default;
};

enum class RowAlign : std::uint8_t { Nearest, Top, Centre };

// Kept by the caller from frame to frame, one per list.
struct VirtualListState {
    ListPosition position;
    // Set by scroll_to_row; taken by the next frame of the list.
    std::optional<std::uint64_t> target;
    RowAlign target_align = RowAlign::Nearest;
    // Where the pointer holds the scrollbar's thumb while dragging it.
    float grab = 0.0f;
};

// Brings `row` into view in the list's next frame.
void scroll_to_row(VirtualListState& state, std::uint64_t row, RowAlign align = RowAlign::Nearest);

// One row handed to the caller's painter.
struct VisibleRow {
    std::uint64_t index = 0;
    ImVec2 min, max;       // its rectangle on the screen
    bool hovered = false;  // the pointer is over it
};

// What one frame of a list saw.
struct VirtualListFrame {
    ImVec2 min, max;  // the rows' area, without the scrollbar
    std::uint64_t first = 0;  // rows first … first + count - 1 are (partly) in view
    std::uint64_t count = 0;
    std::optional<std::uint64_t> hovered;
    std::optional<std::uint64_t> clicked;         // left button pressed on a row
    std::optional<std::uint64_t> double_clicked;  // left button double-clicked
    std::optional<std::uint64_t> right_clicked;   // secondary button pressed
};

// The list at the cursor, `size` points (a size of 0 or less in x or y takes
// the space left plus it, at least 1 point); calls `paint` for each row in
// view, in order, with the toolkit's clip set to the rows' area. Widgets the
// painter adds inside a row take the pointer before the list does. The wheel
// scrolls three rows a notch (not with Shift, which scrolls sideways).
VirtualListFrame virtual_list(std::string_view id, VirtualListState& state, std::uint64_t row_count,
                              float row_height, ImVec2 size, const std::function<void(const VisibleRow&)>& paint);

// The arithmetic of the list, for a view `view_height` points tall.
// The last position: the last row's bottom at the view's bottom, or 0.
ListPosition last_list_position(std::uint64_t row_count, float row_height, float view_height);
// A position kept within 0 … the last position.
ListPosition clamped_list_position(ListPosition pos, std::uint64_t row_count, float row_height, float view_height);
// Moved by `points` (down when positive), kept within range.
ListPosition list_position_scrolled(ListPosition pos, double points, std::uint64_t row_count, float row_height,
                                    float view_height);
// The position that shows `row` as `align` says (Nearest: moves only when
// the row is not wholly in view).
ListPosition list_position_showing(ListPosition pos, std::uint64_t row, RowAlign align, std::uint64_t row_count,
                                   float row_height, float view_height);
// The row under a point `y` points below the view's top, if there is one.
std::optional<std::uint64_t> list_row_at(ListPosition pos, float y, std::uint64_t row_count, float row_height);
// Position as a fraction of the last one, 0 … 1, and back (the scrollbar).
double list_position_fraction(ListPosition pos, std::uint64_t row_count, float row_height, float view_height);
ListPosition list_position_at_fraction(double fraction, std::uint64_t row_count, float row_height,
                                       float view_height);

}  // namespace miravel
