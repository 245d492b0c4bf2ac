#pragma once
// The folder synchronisation tab: two folders compared on a worker, the plan
// of the chosen mode shown as a preview in which every operation can be
// unticked, and the ticked ones run after a confirmation. Nothing changes on
// disk before that.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/folder.h"
#include "engine/plan_op.h"
#include "settings/records.h"
#include "ui/shared/folder_list_view.h"
#include "ui/shared/folder_shared.h"
#include "ui/core/job_bodies.h"
#include "ui/core/tab.h"

namespace miravel {

using SyncOpKey = std::pair<std::string, OpKind>;

// What the preview banner counts, over a set of operations.
struct SyncTotals {
    std::uint64_t copies = 0;
    std::uint64_t copy_bytes = 0;
    std::uint64_t deletions = 0;
    bool operator==(const SyncTotals&) const = default;
};

class SyncView final : public Tab {
public:
    explicit SyncView(Session session);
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
    std::vector<PlanOp> plan;
    std::vector<std::string> read_errors;
    std::vector<std::string> log;
    std::optional<FolderComparison> comparison;
    std::optional<std::string> error;
    std::optional<PendingOperation> pending;
    std::optional<Options> edited_rules;
    std::set<SyncOpKey> unticked;
    std::uint64_t op_total = 0;
    SyncMode mode = SyncMode::UpdateRight;

    // Totals of the whole plan (set when it is rebuilt) and of its unticked
    // operations (kept as rows are ticked), so the banner never walks the plan.
    SyncTotals plan_totals;
    SyncTotals unticked_totals;
    std::shared_ptr<FolderListState> list_state = make_folder_list_state();
    std::size_t log_seen = 0;
    float log_height = 60.0f;
    // Where the preview's rows began in the last frame they were drawn.
    ImVec2 rows_min{0, 0};
};

// The five modes in the order of the selector, their labels and descriptions.
const std::vector<SyncMode>& sync_mode_order();
const char* sync_mode_label(SyncMode mode);
const char* sync_mode_description(SyncMode mode);
bool sync_mode_deletes(SyncMode mode);

// Compares the two folders on a worker, cancelling a comparison that runs;
// the plan and the ticks are cleared.
void start_sync_compare(SyncView& tab, GuiContext& gui);
// The worker's body: refuses a folder that is the other or lies inside it.
FolderCompareMessage sync_compare_job(const FolderCompareInputs& in, JobControl& control,
                                      std::atomic<std::uint64_t>& ops_done);
// The plan and read errors for the comparison and mode; every row ticked.
void rebuild_sync_plan(SyncView& tab);
// A finished edit of a path field: with no run going and both paths
// filled, remembers the session and compares.
void submit_sync_paths(SyncView& tab, ViewContext& ctx, GuiContext& gui);
// Looks at both jobs once; a finished run is logged and the folders are
// compared again.
void poll_sync_jobs(SyncView& tab, GuiContext& gui);

SyncOpKey sync_op_key(const PlanOp& op);
bool sync_op_filter(const SyncView& tab, const PlanOp& op);
bool sync_op_ticked(const SyncView& tab, std::size_t index);
// Ticks or unticks the plan's operation `index`.
void set_sync_op_ticked(SyncView& tab, std::size_t index, bool ticked);

// The ticked operations in plan order and a copy of the read errors.
struct IncludedSyncOps {
    std::vector<PlanOp> ops;
    std::vector<std::string> read_errors;
};
IncludedSyncOps included_sync_ops(const SyncView& tab);
SyncTotals sync_included_totals(const SyncView& tab);
bool sync_has_ticked_op(const SyncView& tab);
// "Prévia: copiar … Nada foi alterado ainda."
std::string sync_preview_text(const SyncView& tab);
// Parks the ticked operations for the confirmation ("Sincronizar agora").
void request_sync(SyncView& tab);
// The comparison tab for the pair of a relative path, if the path is in the
// comparison.
std::optional<Session> sync_pair_session(const SyncView& tab, const std::string& rel_path);

}  // namespace miravel
