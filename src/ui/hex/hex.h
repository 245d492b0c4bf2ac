#pragma once
// The binary comparison tab (the least the shell needs until its full view).

#include <optional>

#include "engine/hexdiff.h"
#include "ui/widgets/basic_view.h"
#include "ui/shell/jobs.h"
#include "ui/shell/tab.h"

namespace miravel {

class HexView final : public Tab {
public:
    explicit HexView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;
    bool is_busy() const override { return job.has_value(); }

    std::string left_path;
    std::string right_path;
    bool align = false;
    std::optional<JobSlot<Result<HexDiff>>> job;
    std::optional<HexDiff> result;
    BasicOutcome outcome;

private:
    Session session_;
};

// Starts the byte comparison on a worker; a running one is dropped without
// being cancelled.
void hex_start_compare(HexView& tab, GuiContext& gui);

}  // namespace miravel
