#pragma once
// The folder comparison tab (the least the shell needs until its full view).

#include "ui/basic_view.h"
#include "ui/tab.h"

namespace miravel {

class FolderView final : public Tab {
public:
    explicit FolderView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;

    std::string left_path;
    std::string right_path;
    Options rules;
    BasicOutcome outcome;

private:
    Session session_;
};

// Compares the two folders.
void start_folder_compare(FolderView& tab, GuiContext& gui);

}  // namespace miravel
