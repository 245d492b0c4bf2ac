#pragma once
// The folder comparison tab (the least the shell needs until its full view).

#include <optional>

#include "engine/folder.h"
#include "ui/widgets/basic_view.h"
#include "ui/shell/job_bodies.h"
#include "ui/shell/tab.h"

namespace miravel {

class FolderView final : public Tab {
public:
    explicit FolderView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;
    bool is_busy() const override { return compare_job.has_value(); }

    std::string left_path;
    std::string right_path;
    Options rules;
    std::optional<FolderCompareSlot> compare_job;
    std::optional<FolderComparison> result;
    BasicOutcome outcome;

private:
    Session session_;
};

// Compares the two folders on a worker, cancelling a comparison still running.
void start_folder_compare(FolderView& tab, GuiContext& gui);

// Shared with the synchronisation tab: the job (cancelling the one it
// replaces), one poll of it, and the
// one-line summary of a finished comparison.
void restart_folder_compare(std::optional<FolderCompareSlot>& job, GuiContext& gui, FolderCompareInputs in);
void poll_folder_compare(std::optional<FolderCompareSlot>& job, GuiContext& gui,
                         std::optional<FolderComparison>& result, BasicOutcome& outcome);
BasicOutcome folder_outcome(const std::optional<FolderCompareSlot>& job, const BasicOutcome& outcome);

}  // namespace miravel
