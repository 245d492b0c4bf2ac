#pragma once
// The folder list's scroll area: the shared virtual list seen through types
// of its own, so that the list's files need not include both the widget's
// and the engine's row records (they share a name).

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace miravel {

struct FolderListState;
std::shared_ptr<FolderListState> make_folder_list_state();

struct FolderListRow {
    std::uint64_t index = 0;
    ImVec2 min, max;
    bool hovered = false;
};

struct FolderListFrame {
    ImVec2 min, max;
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    std::optional<std::uint64_t> clicked;
    std::optional<std::uint64_t> double_clicked;
    std::optional<std::uint64_t> right_clicked;
};

FolderListFrame folder_virtual_list(FolderListState& state, std::uint64_t row_count, float row_height, ImVec2 size,
                                    const std::function<void(const FolderListRow&)>& paint);

// Puts the list's top `offset` points below its first row (kept in range
// by the list's next frame).
void folder_list_scroll_to(FolderListState& state, double offset, float row_height);
// How far the list's top is below its first row, in points.
double folder_list_offset(const FolderListState& state, float row_height);

}  // namespace miravel
