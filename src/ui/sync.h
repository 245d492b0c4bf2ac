#pragma once
// The folder synchronisation tab (the least the shell needs until its full view).

#include "ui/basic_view.h"
#include "ui/tab.h"

namespace miravel {

class SyncView final : public Tab {
public:
    explicit SyncView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;

    std::string left_path;
    std::string right_path;
    Options rules;
    SyncMode mode = SyncMode::UpdateRight;
    BasicOutcome outcome;

private:
    Session session_;
};

// Compares the two folders.
void start_sync_compare(SyncView& tab, GuiContext& gui);

}  // namespace miravel
