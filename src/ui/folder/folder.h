#pragma once
// The folder comparison tab: two folders compared on a worker, the tree shown
// as one list with open folders and a selection, copies and deletions of the
// selection after a confirmation, and a log of what happened.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/folder.h"
#include "engine/folder_tree.h"
#include "settings/records.h"
#include "ui/shared/folder_shared.h"
#include "ui/core/job_bodies.h"
#include "ui/core/tab.h"

namespace miravel {

struct FolderListState;

// One row of the list: a node of the tree and its depth (0 below the root).
// A type of the tab's own: the engine's row record and the list widget's
// share one name, so vectors of the engine's would be built by the widget's
// code wherever both are linked.
using FolderListEntry = TreeRow;

// What the list drew from, rebuilt only when its key changed: the rows point
// into `comparison`, so every replacement of the tree bumps the generation.
struct FolderRowsCache {
    std::uint64_t generation = ~std::uint64_t{0};
    FolderFilter filter = FolderFilter::All;
    std::vector<FolderListEntry> rows;
};

struct FolderCountsCache {
    std::uint64_t generation = ~std::uint64_t{0};
    StatusCounts counts;
};

// Each folder's byte totals, made once per tree: summing a folder's files
// in every frame would cost the whole subtree of every folder in view.
struct FolderSizesCache {
    std::uint64_t generation = ~std::uint64_t{0};
    FolderSizes sizes;
};

// A row's context menu: the row and the generation of the list it was
// opened on, so a choice made after the tree changed is dropped.
struct FolderRowMenu {
    std::string rel_path;
    bool is_dir = false;
    std::uint64_t generation = 0;
};

class FolderView final : public Tab {
public:
    explicit FolderView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;
    bool is_busy() const override { return compare_job.has_value() || file_job.has_value(); }
    bool file_operation_running() const override { return file_job.has_value(); }

    std::optional<FolderCompareSlot> compare_job;
    std::optional<FileOperationsSlot> file_job;
    Session opened_session;
    std::string left;
    std::string right;
    Options options;
    std::vector<std::string> log;
    std::optional<FolderComparison> comparison;
    std::optional<std::string> error;
    std::optional<std::string> selection_anchor;
    std::optional<PendingOperation> pending;
    std::optional<Options> edited_rules;
    std::set<std::string> expanded_folders;
    std::uint64_t op_total = 0;
    std::set<std::string> selection;
    bool scroll_to_anchor = false;
    FolderFilter filter = FolderFilter::All;

    // Bumped by every new tree (or its loss) and every change of the open
    // folders; the filter is part of the rows' key of its own.
    std::uint64_t generation = 0;
    std::uint64_t tree_generation = 0;  // bumped only when the tree changes
    FolderRowsCache rows_cache;
    FolderCountsCache counts_cache;
    FolderSizesCache sizes_cache;
    std::optional<FolderRowMenu> row_menu;
    std::shared_ptr<FolderListState> list_state;
    float log_height = 62.0f;
    float status_height = 20.0f;
    std::size_t log_seen = 0;  // lines the log panel has shown, to follow new ones
};

// Compares `left` and `right` under `options` on a worker, cancelling a
// comparison still running; the shown tree stays until the result arrives.
void start_folder_compare(FolderView& tab, GuiContext& gui);

}  // namespace miravel
