#pragma once
// The binary comparison tab (the least the shell needs until its full view).

#include "ui/basic_view.h"
#include "ui/tab.h"

namespace miravel {

class HexView final : public Tab {
public:
    explicit HexView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;

    std::string left_path;
    std::string right_path;
    BasicOutcome outcome;

private:
    Session session_;
};

// Compares the two files byte by byte.
void hex_start_compare(HexView& tab, GuiContext& gui);

}  // namespace miravel
