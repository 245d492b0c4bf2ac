/*
 * Adapts the shared virtual list to the folder list's own row and frame types, and converts its
 * scroll position to and from a single distance in points. The caller passes the same state object
 * each time, since the position lives there.
 */
#include "ui/shared/folder_list_view.h"

#include <cmath>

#include "ui/widgets/virtual_list.h"

namespace miravel {

struct FolderListState {
    VirtualListState list;
};

std::shared_ptr<FolderListState> make_folder_list_state() { return std::make_shared<FolderListState>(); }

FolderListFrame folder_virtual_list(FolderListState& state, std::uint64_t row_count, float row_height, ImVec2 size,
                                    const std::function<void(const FolderListRow&)>& paint) {
    const VirtualListFrame f = virtual_list("folder_rows", state.list, row_count, row_height, size,
                                            [&](const VisibleRow& row) {
                                                paint(FolderListRow{row.index, row.min, row.max, row.hovered});
                                            });
    FolderListFrame out;
    out.min = f.min;
    out.max = f.max;
    out.first = f.first;
    out.count = f.count;
    out.clicked = f.clicked;
    out.double_clicked = f.double_clicked;
    out.right_clicked = f.right_clicked;
    return out;
}

void folder_list_scroll_to(FolderListState& state, double offset, float row_height) {
    offset = std::max(0.0, offset);
    // The distance splits into whole rows and a rest: 50 points at a row height of 20 give row 2
    // and 10 points into it. row_height divides, so it must be above zero.
    const auto top = static_cast<std::uint64_t>(std::floor(offset / row_height));
    // A target left in the state is dropped so that it cannot compete with the position set here.
    state.list.target.reset();
    state.list.position = ListPosition{top, static_cast<float>(offset - static_cast<double>(top) * row_height)};
}

double folder_list_offset(const FolderListState& state, float row_height) {
    return static_cast<double>(state.list.position.top_row) * row_height + state.list.position.top_offset;
}

}  // namespace miravel
