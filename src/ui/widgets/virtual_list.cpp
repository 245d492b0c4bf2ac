/*
 * Draws and scrolls a list by keeping its place as a row and an offset, with whole rows in
 * integers and fractions in doubles until the last step. The position functions are pure
 * arithmetic and end in a clamp where their result could leave the list; virtual_list applies them
 * to the caller's state. Within a frame the order matters: clamp the old position, take a pending
 * target, apply the wheel, then the scrollbar drag, and only then find the hovered row and paint.
 * The rows' own button is submitted last, after the painter's widgets.
 */
#include "ui/widgets/virtual_list.h"
#include "ui/core/toolkit_text.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace miravel {

namespace {

constexpr double kWheelRows = 3.0;
constexpr float kMinThumb = 20.0f;

// Orders positions by row first, which is meaningful only while both offsets are below the row
// height.
bool before(ListPosition a, ListPosition b) {
    return a.top_row < b.top_row || (a.top_row == b.top_row && a.top_offset < b.top_offset);
}

// The position `back` points above the top of `row` (or 0).
ListPosition points_above_row(std::uint64_t row, double back, float h) {
    if (back <= 0.0) return {row, 0.0f};
    const double full = std::floor(back / h);
    // With rows of 20, 50 points above row 10 is 2 full rows and 10 points: that starts 3 rows up,
    // with 20 - 10 = 10 points hidden, so {7, 10}.
    const double rem = back - full * h;
    const std::uint64_t whole = static_cast<std::uint64_t>(full) + (rem > 0.0 ? 1 : 0);
    // Checked before the subtraction, which would wrap around; the list's top is the answer
    // instead.
    if (whole > row) return {};
    if (rem > 0.0) return {row - whole, static_cast<float>(h - rem)};
    return {row - whole, 0.0f};
}

double as_rows(ListPosition p, float h) { return static_cast<double>(p.top_row) + p.top_offset / h; }

}  // namespace

// Only notes the wish, as the view's height is not known here. A second call before the list's
// next frame replaces the first.
void scroll_to_row(VirtualListState& state, std::uint64_t row, RowAlign align) {
    state.target = row;
    state.target_align = align;
}

ListPosition last_list_position(std::uint64_t row_count, float row_height, float view_height) {
    if (row_count == 0 || row_height <= 0.0f) return {};
    // The top of the row past the last, less the view's height.
    return points_above_row(row_count, view_height, row_height);
}

ListPosition clamped_list_position(ListPosition pos, std::uint64_t row_count, float row_height, float view_height) {
    if (!(pos.top_offset >= 0.0f)) pos.top_offset = 0.0f;  // also NaN
    // The offset may stem from a frame with taller rows; the row is kept and shown from its top.
    // This comes before the comparison below, which needs a valid offset.
    if (pos.top_offset >= row_height) pos.top_offset = 0.0f;
    const ListPosition last = last_list_position(row_count, row_height, view_height);
    return before(last, pos) ? last : pos;
}

ListPosition list_position_scrolled(ListPosition pos, double points, std::uint64_t row_count, float row_height,
                                    float view_height) {
    if (row_height <= 0.0f || !std::isfinite(points)) return clamped_list_position(pos, row_count, row_height, view_height);
    // Measured from the top of top_row. With rows of 20, {5, 5} moved by -30 gives t = -25 and
    // rows = -2, so the offset is -25 + 40 = 15 and the result {3, 15}.
    const double t = pos.top_offset + points;
    const double rows = std::floor(t / row_height);
    ListPosition out;
    // More rows up than there are above: stop at the top, since the unsigned subtraction below
    // would wrap.
    if (rows < 0.0 && static_cast<double>(pos.top_row) < -rows) {
        out = {};
    } else {
        const double max_step = static_cast<double>(row_count);
        // Bounds the step before the cast, as converting a double that does not fit the integer is
        // undefined. When the bound cuts in, the remainder means nothing, so the offset becomes 0
        // and the final clamp settles the position.
        const double step = std::clamp(rows, -max_step - 1.0, max_step + 1.0);
        const auto whole = static_cast<std::int64_t>(step);
        out.top_row = whole < 0 ? pos.top_row - static_cast<std::uint64_t>(-whole)
                                : pos.top_row + static_cast<std::uint64_t>(whole);
        out.top_offset = rows == step ? static_cast<float>(t - rows * row_height) : 0.0f;
    }
    return clamped_list_position(out, row_count, row_height, view_height);
}

ListPosition list_position_showing(ListPosition pos, std::uint64_t row, RowAlign align, std::uint64_t row_count,
                                   float row_height, float view_height) {
    if (row_count == 0) return {};
    row = std::min(row, row_count - 1);
    ListPosition out = pos;
    switch (align) {
        case RowAlign::Top: out = {row, 0.0f}; break;
        case RowAlign::Centre:
            // In a view of 100 with rows of 20 this leaves 40 points above the row. A view shorter
            // than the row gives a negative distance, which shows the row from its top.
            out = points_above_row(row, (static_cast<double>(view_height) - row_height) * 0.5, row_height);
            break;
        case RowAlign::Nearest: {
            // Top and bottom are the two ends of the positions that show the whole row: for row 9,
            // rows of 20 and a view of 50 they are {9, 0} and {7, 10}, and a position between them
            // stays as it is. In a view shorter than a row they change places, so the row's top is
            // preferred.
            const ListPosition top{row, 0.0f};
            // The row's bottom at the view's bottom.
            const ListPosition bottom = points_above_row(row + 1, view_height, row_height);
            if (before(top, pos))
                out = top;
            else if (before(pos, bottom))
                out = view_height >= row_height ? bottom : top;
            break;
        }
    }
    return clamped_list_position(out, row_count, row_height, view_height);
}

std::optional<std::uint64_t> list_row_at(ListPosition pos, float y, std::uint64_t row_count, float row_height) {
    if (y < 0.0f || row_height <= 0.0f) return std::nullopt;
    // At {7, 10} with rows of 20, a point 15 below the view's top is (15 + 10) / 20, one whole row
    // on: row 8.
    const auto step = static_cast<std::uint64_t>(std::floor((static_cast<double>(y) + pos.top_offset) / row_height));
    const std::uint64_t row = pos.top_row + step;
    if (row >= row_count) return std::nullopt;
    return row;
}

double list_position_fraction(ListPosition pos, std::uint64_t row_count, float row_height, float view_height) {
    const double last = as_rows(last_list_position(row_count, row_height, view_height), row_height);
    // The whole list fits, so there is nothing to divide by and the thumb stays at the top.
    if (last <= 0.0) return 0.0;
    return std::clamp(as_rows(pos, row_height) / last, 0.0, 1.0);
}

ListPosition list_position_at_fraction(double fraction, std::uint64_t row_count, float row_height,
                                       float view_height) {
    const ListPosition last = last_list_position(row_count, row_height, view_height);
    // Written as a negation so that NaN lands at the top as well.
    if (!(fraction > 0.0)) return {};
    if (fraction >= 1.0) return last;
    // With the last position at 97.5 rows, a fraction of 0.5 is 48.75 rows: row 48 with 0.75 * 20
    // = 15 points hidden.
    const double t = fraction * as_rows(last, row_height);
    const double row = std::floor(t);
    ListPosition out{static_cast<std::uint64_t>(row), static_cast<float>((t - row) * row_height)};
    return clamped_list_position(out, row_count, row_height, view_height);
}

VirtualListFrame virtual_list(std::string_view id, VirtualListState& state, std::uint64_t row_count,
                              float row_height, ImVec2 size, const std::function<void(const VisibleRow&)>& paint) {
    VirtualListFrame frame;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    if (size.x <= 0.0f) size.x += avail.x;
    if (size.y <= 0.0f) size.y += avail.y;
    size.x = std::max(size.x, 1.0f);
    size.y = std::max(size.y, 1.0f);
    row_height = std::max(row_height, 1.0f);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImRect area(origin, ImVec2(origin.x + size.x, origin.y + size.y));
    frame.min = area.Min;
    frame.max = area.Max;
    ImGui::ItemSize(size, 0.0f);
    // The space is already reserved, so the layout keeps its size. A pending target is left in the
    // state for a frame that is laid out.
    if (window->SkipItems) return frame;

    // Both ids are made under the list's id, which is popped at once: widgets added by the painter
    // get their ids from the caller's stack, not from this list's id.
    push_text_id(id);
    const ImGuiID rows_id = ImGui::GetID("##rows");
    const ImGuiID bar_id = ImGui::GetID("##scrollbar");
    ImGui::PopID();

    const float view_h = size.y;
    const bool scrollable = static_cast<double>(row_count) * row_height > view_h;
    const float bar_w = scrollable ? std::min(style.ScrollbarSize, std::max(size.x - 1.0f, 0.0f)) : 0.0f;
    const ImRect rows(area.Min, ImVec2(std::max(area.Max.x - bar_w, area.Min.x + 1.0f), area.Max.y));
    frame.max = rows.Max;

    ListPosition& pos = state.position;
    // The row count or the view may have changed since the last frame. Nearest compares with this
    // position, so it has to be valid before the target is applied.
    pos = clamped_list_position(pos, row_count, row_height, view_h);
    if (state.target) {
        pos = list_position_showing(pos, *state.target, state.target_align, row_count, row_height, view_h);
        state.target.reset();
    }

    const ImGuiIO& io = ImGui::GetIO();
    // A text field holding the keyboard does not keep the pointer from the
    // rows (it may be drawn after the list and let go only then).
    const ImGuiID active = ImGui::GetActiveID();
    // ImGui does not let an item be hovered while another one is active, so a click on a row has
    // to release the field before the rows' button is tested further down.
    const bool field_active = active != 0 && active != rows_id && ImGui::GetInputTextState(active) != nullptr;
    // The flag ignores every active item; the condition after it lets through only the rows
    // themselves and text fields. Dragging anything else, this list's scrollbar included, marks no
    // row as hovered.
    const bool window_hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
                                (active == 0 || active == rows_id || field_active);
    // Covers the scrollbar as well as the rows, so the wheel works over both.
    const bool over_area = ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(area.Min, area.Max);
    if (over_area && io.MouseWheel != 0.0f && !io.KeyShift)
        pos = list_position_scrolled(pos, -io.MouseWheel * kWheelRows * row_height, row_count, row_height, view_h);

    // The scrollbar first, so that a drag moves the rows of this frame.
    if (scrollable) {
        const ImRect bar(ImVec2(rows.Max.x, area.Min.y), area.Max);
        const float track = bar.GetHeight();
        const double shown = view_h / (static_cast<double>(row_count) * row_height);
        // The thumb's share of the track equals the share of the list in view, but not below
        // kMinThumb: for 100 rows of 20 in a view of 50 the share is 1.25 points, so the thumb is
        // 20 and travels 30.
        const float thumb_h = std::min(track, std::max(static_cast<float>(track * shown), std::min(kMinThumb, track)));
        const float travel = std::max(track - thumb_h, 1.0f);
        bool bar_hovered = false, held = false, pressed = false;
        if (ImGui::ItemAdd(bar, bar_id, nullptr, ImGuiItemFlags_NoNav))
            pressed = ImGui::ButtonBehavior(bar, bar_id, &bar_hovered, &held,
                                            static_cast<int>(ImGuiButtonFlags_PressedOnClick) | ImGuiButtonFlags_NoNavFocus);
        float thumb_y = bar.Min.y + static_cast<float>(list_position_fraction(pos, row_count, row_height, view_h)) * travel;
        if (pressed) {
            const float y = io.MousePos.y;
            // On the thumb it is held where it was taken; elsewhere its middle jumps under the pointer.
            state.grab = (y >= thumb_y && y < thumb_y + thumb_h) ? y - thumb_y : thumb_h * 0.5f;
        }
        if (held) {
            // Maps the thumb's top, not the pointer, onto the travel; taking off the grab keeps
            // the thumb from jumping when it is picked up.
            const double f = (io.MousePos.y - state.grab - bar.Min.y) / static_cast<double>(travel);
            pos = list_position_at_fraction(std::clamp(f, 0.0, 1.0), row_count, row_height, view_h);
            // The thumb is placed again from the new position, so it is drawn this frame where the
            // drag has put it.
            thumb_y = bar.Min.y + static_cast<float>(list_position_fraction(pos, row_count, row_height, view_h)) * travel;
        }
        ImDrawList* dl = window->DrawList;
        dl->AddRectFilled(bar.Min, bar.Max, ImGui::GetColorU32(ImGuiCol_ScrollbarBg));
        const ImGuiCol grab_col = held ? ImGuiCol_ScrollbarGrabActive
                                       : (bar_hovered ? ImGuiCol_ScrollbarGrabHovered : ImGuiCol_ScrollbarGrab);
        const float inset = std::clamp(std::floor((bar.GetWidth() - 2.0f) * 0.5f), 0.0f, 2.0f);
        dl->AddRectFilled(ImVec2(bar.Min.x + inset, thumb_y), ImVec2(bar.Max.x - inset, thumb_y + thumb_h),
                          ImGui::GetColorU32(grab_col), style.ScrollbarRounding);
    }

    // The row under the pointer, from the position the rows are drawn at.
    std::optional<std::uint64_t> under;
    if (window_hovered && ImGui::IsMouseHoveringRect(rows.Min, rows.Max))
        under = list_row_at(pos, io.MousePos.y - rows.Min.y, row_count, row_height);
    frame.hovered = under;

    if (row_count > pos.top_row) {
        // One row more than the division gives, for the part row at the bottom. At offset 10, rows
        // of 20 and a view of 50 this is 3 + 1 = 4; the fourth starts at the view's edge and is
        // clipped away.
        const std::uint64_t fit = static_cast<std::uint64_t>((view_h + pos.top_offset) / row_height) + 1;
        frame.first = pos.top_row;
        frame.count = std::min(fit, row_count - pos.top_row);
    }
    ImGui::PushClipRect(rows.Min, rows.Max, true);
    for (std::uint64_t i = 0; i < frame.count; ++i) {
        VisibleRow row;
        row.index = frame.first + i;
        // Only the small index within the view is turned into a float, so rows deep in a long list
        // are placed as exactly as the first ones.
        row.min = ImVec2(rows.Min.x, rows.Min.y - pos.top_offset + static_cast<float>(i) * row_height);
        row.max = ImVec2(rows.Max.x, row.min.y + row_height);
        row.hovered = under && *under == row.index;
        paint(row);
    }
    ImGui::PopClipRect();

    // The rows' own item comes after the painter's widgets, which win the pointer.
    if (field_active && under &&
        (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right)))
        ImGui::ClearActiveID();
    bool rows_hovered = false, rows_held = false, pressed = false;
    // The rows take the pointer; the keyboard reaches them through the tab's
    // keys or the widgets a painter puts in them.
    if (ImGui::ItemAdd(rows, rows_id, nullptr, ImGuiItemFlags_NoNav))
        pressed = ImGui::ButtonBehavior(rows, rows_id, &rows_hovered, &rows_held,
                                        static_cast<int>(ImGuiButtonFlags_PressedOnClick) |
                                            ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                            ImGuiButtonFlags_NoNavFocus);
    // rows_hovered is false when a painter's widget took the pointer, so such a click is not
    // reported, although frame.hovered still names the row.
    if (rows_hovered && under) {
        if (pressed && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) frame.clicked = under;
        if (pressed && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) frame.right_clicked = under;
        // Does not exclude the single click: the second press of a double-click can set both
        // clicked and double_clicked.
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) frame.double_clicked = under;
    }
    // Widgets in the rows may have moved the cursor, so it is set explicitly below the area.
    ImGui::SetCursorScreenPos(ImVec2(area.Min.x, area.Max.y + style.ItemSpacing.y));
    return frame;
}

}  // namespace miravel
