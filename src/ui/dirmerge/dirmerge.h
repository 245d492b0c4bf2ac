#pragma once
// The three-way folder merge tab: three input folders compared on a worker,
// a decision per file reviewed in a list, and the result written into an
// output folder on a second worker after a confirmation. The inputs are only
// ever read.

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/folder_merge.h"
#include "ui/core/job_bodies.h"
#include "ui/core/tab.h"
#include "ui/shared/folder_list_view.h"

namespace miravel {

enum class MergeFilter : std::uint8_t { All, Changes, Conflicts };

using FolderMergeSlot = JobSlot<FolderMergeMessage>;
using FolderMergeWriteSlot = JobSlot<FolderMergeWriteMessage>;

// The six numbers of the summary line.
struct MergeCounts {
    std::uint64_t items = 0;
    std::uint64_t left_changed = 0;
    std::uint64_t right_changed = 0;
    std::uint64_t mergeable = 0;
    std::uint64_t conflicts = 0;
    std::uint64_t pending = 0;  // decision Manual
    bool operator==(const MergeCounts&) const = default;
};

class FolderMergeView final : public Tab {
public:
    explicit FolderMergeView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;
    bool is_busy() const override { return compare_job || write_job; }
    bool file_operation_running() const override { return write_job.has_value(); }

    std::optional<FolderMergeSlot> compare_job;
    std::optional<FolderMergeWriteSlot> write_job;
    Session opened_session;
    std::string left;
    std::string base;
    std::string right;
    std::string output;
    std::string filter_text;
    std::vector<std::string> log;
    std::optional<std::vector<MergeItem>> items;
    std::optional<std::string> error;
    bool confirm_write = false;
    MergeFilter filter = MergeFilter::All;

    // Bumped by every new result; the list's visible indexes and the counts
    // are rebuilt only when it moves (a decision change adjusts the counts).
    std::uint64_t generation = 0;
    std::shared_ptr<FolderListState> list_state = make_folder_list_state();
    std::size_t log_seen = 0;
    // Where the list's first row area began in the last frame it was drawn.
    ImVec2 rows_min{0, 0};
    // The item whose decision list is open (one list for all the rows).
    std::optional<std::size_t> decision_item;

    struct Cache {
        std::uint64_t generation = ~std::uint64_t{0};
        MergeFilter filter = MergeFilter::All;
        std::vector<std::size_t> visible;
        MergeCounts counts;
    };
    Cache cache;
};

// "sem mudança" … "conflito" and the row fill and label slots of a state.
std::size_t merge_state_fill_slot(MergeState state);
std::size_t merge_state_label_slot(MergeState state);

// Starts a comparison of the three folders, cancelling one that runs.
void start_folder_merge_compare(FolderMergeView& tab, GuiContext& gui);
// Sets the cancel flag of whichever jobs run; their slots stay until they end.
void stop_jobs(FolderMergeView& tab);
// Checks the output folder: a refusal is logged, else the dialog opens.
void request_write(FolderMergeView& tab);
// A committed left, base, right or mask field: with no write running and the
// three inputs filled, remembers the session and compares.
void commit_paths(FolderMergeView& tab, ViewContext& ctx, GuiContext& gui);
// Looks at both jobs once, taking what has arrived.
void poll_merge_jobs(FolderMergeView& tab, GuiContext& gui);
// Starts the write of every item with its decision into `output`.
void start_merge_write(FolderMergeView& tab, GuiContext& gui, bool use_trash);

// The indexes of the items the filter shows, and the summary counts (cached).
const std::vector<std::size_t>& visible_merge_items(FolderMergeView& tab);
const MergeCounts& merge_counts(FolderMergeView& tab);
std::string merge_summary_text(const MergeCounts& counts);
// Sets one item's decision and invalidates what was derived from it.
void set_merge_decision(FolderMergeView& tab, std::size_t index, MergeDecision decision);

// The decisions the drop-down of an item offers, in their order.
std::vector<MergeDecision> offered_decisions(const MergeItem& item);

// The three-way text merge session of one item.
Session merge_item_text_session(const MergeItem& item, const std::string& output);

// What the confirmation dialog says.
struct MergeWriteSummary {
    std::uint64_t items = 0;
    std::uint64_t manual = 0;
    bool output_not_empty = false;
    std::string output;
    bool use_trash = true;
};
MergeWriteSummary merge_write_summary(const FolderMergeView& tab, bool use_trash);
// The dialog's lines in order; `warning` marks the line in slot 24.
struct MergeWriteLine {
    std::string text;
    bool warning = false;
};
std::vector<MergeWriteLine> merge_output_lines(const MergeWriteSummary& summary);

// The log lines of a write's outcome, already stamped with `time`.
std::vector<std::string> merge_outcome_lines(const MergeWriteOutcome& outcome, std::string_view time);

}  // namespace miravel
