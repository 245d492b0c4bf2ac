#pragma once
// The folder synchronisation tab (the least the shell needs until its full view).

#include <optional>

#include "ui/widgets/basic_view.h"
#include "ui/folder/folder.h"
#include "ui/shell/tab.h"

namespace miravel {

class SyncView final : public Tab {
public:
    explicit SyncView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;
    bool is_busy() const override { return compare_job.has_value(); }

    std::string left_path;
    std::string right_path;
    Options rules;
    SyncMode mode = SyncMode::UpdateRight;
    std::optional<FolderCompareSlot> compare_job;
    std::optional<FolderComparison> result;
    BasicOutcome outcome;

private:
    Session session_;
};

// Compares the two folders on a worker, cancelling a comparison still running.
void start_sync_compare(SyncView& tab, GuiContext& gui);

}  // namespace miravel
