#pragma once
// The three-way folder merge tab (the least the shell needs until its full view).

#include "ui/basic_view.h"
#include "ui/tab.h"

namespace miravel {

class FolderMergeView final : public Tab {
public:
    explicit FolderMergeView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;

    std::string left_path;
    std::string base_path;
    std::string right_path;
    std::string output_path;
    std::string name_filter;
    BasicOutcome outcome;

private:
    Session session_;
};

// Compares the three folders.
void start_folder_merge_compare(FolderMergeView& tab, GuiContext& gui);

}  // namespace miravel
