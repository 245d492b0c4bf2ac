#pragma once
// The home tab: tab 0, never closed, without a session.

#include "ui/tab.h"

namespace miravel {

class HomeView final : public Tab {
public:
    std::string title() const override { return "Início"; }
    std::optional<Session> session() const override { return std::nullopt; }
    void ui(GuiContext& gui, ViewContext& ctx) override;
};

}  // namespace miravel
