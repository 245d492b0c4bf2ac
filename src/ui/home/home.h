#pragma once
// The home tab: tab 0, never closed, without a session. Cards and a "Nova"
// list open empty tabs of each kind; the saved and recent sessions are
// listed with a search, shown in detail and opened from there. It changes
// nothing itself but the saved sessions (deletion); every opening is an
// AppAction carried out at the end of the frame.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/tab.h"

namespace miravel {

// The row last clicked in the side panel's lists. A position, not a copy:
// when a list changes under it, it designates whatever is now there.
struct HomeSelection {
    enum class Row : std::uint8_t { Saved, Recent, None };
    Row row = Row::None;
    std::size_t index = 0;

    static HomeSelection saved(std::size_t i) { return {Row::Saved, i}; }
    static HomeSelection recent(std::size_t i) { return {Row::Recent, i}; }
    bool operator==(const HomeSelection&) const = default;
};

// The card grid for an available width: the width used (at most 900), the
// number of columns and the width of each card.
struct CardGrid {
    float width = 0;
    int columns = 1;
    float card_width = 0;
};
CardGrid card_grid(float available_width);

inline constexpr float kCardHeight = 132.0f;
inline constexpr float kCardGap = 12.0f;

// The line under a card's title.
const char* card_description(SessionKind kind);

// Whether a row passes the search: `query` is already lower-cased; the row
// matches on its text or on its paths joined with spaces.
bool filter_matches(std::string_view query, std::string_view row_text, const std::vector<std::string>& paths);

// The question of the delete confirmation.
std::string delete_session_text(std::string_view name);

inline constexpr float kSidePanelMinWidth = 180.0f;
inline constexpr float kSidePanelMaxWidth = 420.0f;

class HomeView final : public Tab {
public:
    std::string title() const override { return "Início"; }
    std::optional<Session> session() const override { return std::nullopt; }
    void ui(GuiContext& gui, ViewContext& ctx) override;

    // The saved session whose deletion is being confirmed.
    std::optional<std::size_t> pending_delete;
    HomeSelection selection;
    std::string search;

    float side_panel_width() const { return side_width_; }

private:
    void side_panel(GuiContext& gui, ViewContext& ctx, float height);
    void side_panel_edge(const Palette& palette, float height);
    void lists(ViewContext& ctx, const std::string& query);
    void card_area(ViewContext& ctx);
    void selected_session_panel(ViewContext& ctx, const Session& session);
    void delete_confirmation(GuiContext& gui, ViewContext& ctx);

    float side_width_ = 230.0f;
    float drag_start_width_ = 230.0f;
};

}  // namespace miravel
