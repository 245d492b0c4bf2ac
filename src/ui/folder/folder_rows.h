#pragma once
// One row of the folder list: each side's entry with its expander, icon,
// name, size and date in the colours of its status, and the status glyph
// between the two sides.

#include <imgui.h>

#include <cstddef>
#include <string>

#include "engine/folder.h"
#include "engine/folder_tree.h"
#include "ui/folder/folder_model.h"
#include "ui/core/theme.h"

namespace miravel {

inline constexpr float kFolderRowHeight = 22.0f;
inline constexpr float kFolderIndent = 18.0f;

// The palette slot of one side's text.
std::size_t file_side_slot(EntryStatus status, bool left);
std::size_t folder_side_slot(const CompareNode& node, bool left);

struct StatusGlyph {
    const char* text;
    std::size_t slot;
};
StatusGlyph status_glyph(const CompareNode& node);

// "{relative path}: {status label}".
std::string row_status_text(const CompareNode& node);

// "{} (atalho)" for a link, else the name.
std::string entry_display_name(const CompareNode& node, const ListingEntry& entry);

// Whether a point `x` points from the row's left edge lies on an expander of
// a folder row at `depth` (either half, whether that half has the folder).
bool on_expander(const CompareNode& node, std::size_t depth, const FolderColumns& columns, float x);

struct FolderRowPaint {
    const CompareNode& node;
    std::size_t depth;
    bool selected;
    bool expanded;
    SideSizes sizes;  // the sizes column of each side
};
// Paints the row into its rectangle.
void paint_folder_row(ImDrawList* painter, const Palette& palette, const FolderColumns& columns, ImVec2 min,
                      ImVec2 max, const FolderRowPaint& row);

// The line under every row: slot 6 with each channel times 0.35.
ImU32 row_separator_colour(const Palette& palette);

}  // namespace miravel
