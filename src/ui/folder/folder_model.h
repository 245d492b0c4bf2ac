#pragma once
// The folder tab's model work, free of drawing: the job polls and what a new
// tree does to the open folders and the selection, the commands on the
// selection, opening an item, the clicks and keys of the list, and the
// cached rows and counts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "ui/folder/folder.h"

namespace miravel {

// With this many files compared on both sides, a first tree opens no folder.
inline constexpr std::uint64_t kAutoOpenLimit = 3000;

// The node of a relative path, found by going down along its "/" prefixes.
const CompareNode* find_compare_node(const CompareNode& root, const std::string& rel_path);

// The first step of every frame: the comparison's end, if it came.
void poll_folder_compare_job(FolderView& tab, GuiContext& gui);
// What a finished comparison does to the tab (also called by tests).
void accept_folder_comparison(FolderView& tab, FolderComparison fresh);
void fail_folder_comparison(FolderView& tab, std::string text);

// The second step: the file operation's end, its outcome logged and the
// folders compared again.
void poll_folder_file_job(FolderView& tab, GuiContext& gui);

// Enter in a path field or a folder picked: remembered and compared, unless
// a file operation runs or a path is empty.
void submit_folder_paths(FolderView& tab, ViewContext& ctx, GuiContext& gui);

// Both refuse while a file operation runs: a second one must never start.
void copy_selection(FolderView& tab, bool toward_right);
void delete_selection(FolderView& tab, bool on_left, bool on_right);
void open_item(FolderView& tab, std::vector<AppAction>& actions, const std::string& rel_path);

// "Confirmar": the plan runs on a worker (never a second one).
void confirm_pending(FolderView& tab, GuiContext& gui, bool use_trash);
// "Aplicar" of the rules window.
void apply_rules(FolderView& tab, GuiContext& gui, Options rules);

// The open folders, each change bumping the generation.
void toggle_folder(FolderView& tab, const std::string& rel_path);
void open_folder(FolderView& tab, const std::string& rel_path);
void close_folder(FolderView& tab, const std::string& rel_path);
void expand_all_folders(FolderView& tab);
void collapse_all_folders(FolderView& tab);

// The rows the list shows and the counts of the root, rebuilt only when the
// tree, the open folders or the filter changed.
const std::vector<FolderListEntry>& folder_visible_rows(FolderView& tab);
const StatusCounts& folder_counts(FolderView& tab);
// The sizes a row shows: a file's entries, or a folder's totals (made for
// the whole tree the first time the tree is asked after it changed).
SideSizes folder_row_sizes(FolderView& tab, const CompareNode& node);
// The row of a path among the visible rows.
std::optional<std::size_t> visible_row_of(FolderView& tab, const std::string& rel_path);

struct RowClick {
    std::size_t row = 0;
    bool ctrl = false;
    bool shift = false;
    bool on_expander = false;
};
void apply_row_click(FolderView& tab, const RowClick& click);
// A right-click: an unselected row becomes the whole selection.
void apply_row_right_click(FolderView& tab, std::size_t row);

enum class RowAction : std::uint8_t { Open, CopyToRight, CopyToLeft, DeleteLeft, DeleteRight, DeleteBoth,
                                      CopyRelativePath };
// "Abrir comparação" (a file) or "Abrir ou fechar pasta", "Copiar para a direita", ...
const char* row_action_label(RowAction action, bool is_dir);
// Copying the relative path hands it to the clipboard (the caller does).
void dispatch_row_action(FolderView& tab, std::vector<AppAction>& actions, const std::string& rel_path,
                         RowAction action);

// The list's keys that do not need the toolkit: Ctrl+A and the arrows.
void select_all_visible(FolderView& tab);
void move_anchor(FolderView& tab, bool down);
void open_anchor_folder(FolderView& tab);
void close_anchor_folder(FolderView& tab);

// Neither job runs and a tree is there.
bool folder_idle(const FolderView& tab);

// The widths of the list's columns at a list width.
struct FolderColumns {
    float side = 1;
    float status = 34;
    float size = 70;
    float date = 0;
    float right_start = 35;
};
FolderColumns folder_columns(float list_width);

// The report's format from a chosen file name: "html", "csv", "txt", ...
std::string report_format_key(const std::string& path);
// Writes the report where the user chose and logs how it went.
void save_folder_report(FolderView& tab, const std::string& path);

// The first four counts and the selection, as the status strip shows them.
std::string folder_status_text(const StatusCounts& counts, std::size_t selected);

}  // namespace miravel
