#pragma once
// The three-way folder merge tab (the least the shell needs until its full view).

#include <optional>
#include <vector>

#include "engine/folder_merge.h"
#include "ui/widgets/basic_view.h"
#include "ui/shell/jobs.h"
#include "ui/shell/tab.h"

namespace miravel {

class FolderMergeView final : public Tab {
public:
    explicit FolderMergeView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;
    bool is_busy() const override { return compare_job.has_value(); }

    std::string left_path;
    std::string base_path;
    std::string right_path;
    std::string output_path;
    std::string name_filter;
    BasicOutcome outcome;
    std::optional<JobSlot<Result<std::vector<MergeItem>>>> compare_job;
    std::vector<MergeItem> items;

private:
    Session session_;
};

// Compares the three folders.
void start_folder_merge_compare(FolderMergeView& tab, GuiContext& gui);

}  // namespace miravel
