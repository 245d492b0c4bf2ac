/*
 * Tests the start screen at three levels: the layout, filter and tooltip functions by themselves,
 * a HomeView drawn alone, and the same view inside the running application. Drawn alone, the view
 * changes its own selection and reports what to open as AppActions, which the fixture collects; in
 * the application the effects are read from the tabs, the configuration and the stored file. Items
 * are found by role and label among those described while drawing, so a frame has to be drawn
 * before a lookup.
 */
#include "ui/home/home.h"

#include <gtest/gtest.h>

#include <set>

#include "settings/config_store.h"
#include "support/test_support.h"
#include "ui/widgets/accessibility.h"
#include "ui/harness.h"
#include "ui/home/session_row.h"
#include "ui/core/sessions.h"
#include "ui/widget_frame.h"

namespace miravel {
namespace {

using test::Headless;
using test::WidgetFrame;

// Starting from session_for_kind keeps the kind's defaults for whatever is not passed in. The
// paths replace the default slots entirely, so callers give one entry for each slot.
Session make_session(std::string name, SessionKind kind, std::vector<std::string> paths) {
    Session s = session_for_kind(kind);
    s.name = std::move(name);
    s.paths = std::move(paths);
    return s;
}

// Three saved sessions and two recent ones, shown in that order. The recent ones have no name, so
// their rows are titled from the file names, and since both titles come out the same, tests that
// need one of them go by its index.
Config sample_config() {
    Config c;
    c.sessions = {
        make_session("Projeto Alfa", SessionKind::Text, {"/dados/alfa/a.txt", "/dados/alfa/b.txt"}),
        make_session("Fotos", SessionKind::Picture, {"/img/um.png", "/img/dois.png"}),
        make_session("Relatórios", SessionKind::Folder, {"/srv/r1", "/srv/r2"}),
    };
    c.recent = {
        make_session("", SessionKind::Table, {"/home/u/Orçamento/x.csv", "/tmp/y.csv"}),
        make_session("", SessionKind::Table, {"/outra/x.csv", "/tmp/y.csv"}),  // the same title
    };
    return c;
}

// Keeps the order in which the items were described, so an index is a position on screen. The
// results are copies and stay usable after later frames describe other items.
std::vector<ItemDescription> items_of(ItemRole role) {
    std::vector<ItemDescription> out;
    for (const ItemDescription& d : described_items())
        if (d.role == role) out.push_back(d);
    return out;
}

std::vector<std::string> row_labels() {
    std::vector<std::string> out;
    for (const ItemDescription& d : items_of(ItemRole::Row)) out.push_back(d.label);
    return out;
}

TEST(CardGrid, ColumnsAndWidths) {
    struct Case {
        float available;
        int columns;
        float width;
    } cases[] = {
        {698, 3, (698 - 24) / 3.0f}, {380, 1, 380}, {392, 2, 190}, {593, 2, 290.5f},
        {594, 3, 190},                {1200, 3, 292}, {120, 1, 120},
    };
    // The gap is 12. A further column appears once each card can be 190 wide: 392 gives two of
    // (392 - 12) / 2 = 190, and 594 gives three of (594 - 24) / 3 = 190, while 593 stays at two of
    // 290.5. At 1200 three cards would be 392 wide, but the width stops at 292 and no fourth
    // column is added. Below 190 a single card takes what there is.
    for (const auto& c : cases) {
        CardGrid g = card_grid(c.available);
        EXPECT_EQ(g.columns, c.columns) << c.available;
        EXPECT_FLOAT_EQ(g.card_width, c.width) << c.available;
    }
}

TEST(HomeFilter, MatchesNameOrPaths) {
    // "orçamento" occurs in the first path but not in the row text, so it matches through the
    // path, with case ignored.
    const std::vector<std::string> paths = {"/home/u/Orçamento/x.csv", ""};
    struct Case {
        const char* query;
        const char* row;
        bool match;
    } cases[] = {
        {"", "qualquer", true},
        {"alfa", "Projeto Alfa", true},
        {"alfa ", "Projeto Alfa", false},  // not trimmed: a trailing space finds no word at the end
        {"orçamento", "x.csv ↔ y.csv", true},
        {"x.csv ", "x.csv", true},  // the empty slot still adds its space
        {"nada", "x.csv", false},
    };
    for (const auto& c : cases) EXPECT_EQ(filter_matches(c.query, c.row, paths), c.match) << c.query;
}

TEST(SessionRow, TooltipShowsTheKindAndEverySlot) {
    // Each slot adds a line break and its path, so two empty slots leave two bare breaks after the
    // title. An empty middle slot keeps its line too, which shows which slot the later path
    // belongs to.
    EXPECT_EQ(session_row_tooltip(session_for_kind(SessionKind::Text)), "Comparar texto\n\n");
    Session s = make_session("n", SessionKind::TextMerge, {"/e", "", "/d"});
    // Set to show that the output path stays out of the tooltip.
    s.output = "/saida";
    EXPECT_EQ(session_row_tooltip(s), "Mesclar texto\n/e\n\n/d");
}

class HomeTest : public ::testing::Test {
protected:
    explicit HomeTest(ImVec2 display = ImVec2(1180, 1000)) : f(display) {}

    // Each frame gets a fresh action list, whose entries are then moved into the fixture's own.
    // That one grows across frames, so an action raised in any frame of a click is kept, and a
    // test clears it before the next action it wants to check.
    WidgetFrame::Body body() {
        return [this] {
            std::vector<AppAction> frame_actions;
            ViewContext ctx{config, frame_actions, nullptr, f.palette, true};
            home.ui(f.gui, ctx);
            for (AppAction& a : frame_actions) actions.push_back(std::move(a));
        };
    }
    void frame() { f.frame(body()); }
    void click(ItemRole role, const std::string& label) {
        // Draws first so that the item's position reflects the state the test has just set.
        frame();
        auto item = described_item(role, label);
        ASSERT_TRUE(item) << label;
        f.click(item->centre(), body());
    }
    // The session of the frame's only action, when it is of that kind.
    const Session* only_action(AppAction::Kind kind) {
        if (actions.size() != 1 || actions[0].kind != kind) return nullptr;
        return &actions[0].session;
    }

    WidgetFrame f;
    Config config = sample_config();
    std::vector<AppAction> actions;
    HomeView home;
};

TEST_F(HomeTest, CardsAndNovaOpenEmptySessionsOfTheirKind) {
    frame();
    EXPECT_EQ(items_of(ItemRole::Card).size(), 9u);
    click(ItemRole::Card, "Comparar texto");
    auto* open = only_action(AppAction::Kind::OpenAndRun);
    ASSERT_NE(open, nullptr);
    // Equality covers every compared field, so the card must pass on the kind's defaults and
    // nothing left over.
    EXPECT_EQ(*open, session_for_kind(SessionKind::Text));

    actions.clear();
    click(ItemRole::Button, "Mesclar pastas");  // the "Nova" entry
    open = only_action(AppAction::Kind::OpenAndRun);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(*open, session_for_kind(SessionKind::FolderMerge));
    // A folder merge has three path slots where the comparisons above have two.
    EXPECT_EQ(open->paths.size(), 3u);
    // Opening a new session from a card or an entry leaves the list without a selection.
    EXPECT_EQ(home.selection, HomeSelection{});
}

TEST_F(HomeTest, ClickSelectsAndTheDetailFrameOpens) {
    frame();
    EXPECT_EQ(row_labels(), (std::vector<std::string>{"Projeto Alfa", "Fotos", "Relatórios", "x.csv ↔ y.csv",
                                                      "x.csv ↔ y.csv"}));
    // The detail buttons exist just while a row is selected.
    EXPECT_FALSE(described_item(ItemRole::Button, "Abrir"));

    click(ItemRole::Row, "Fotos");
    EXPECT_EQ(home.selection, HomeSelection::saved(1));
    EXPECT_TRUE(actions.empty());  // a single click only selects
    // The selected flags are set while drawing, so the new selection needs a frame to show in
    // them.
    frame();
    auto rows = items_of(ItemRole::Row);
    EXPECT_TRUE(rows[1].selected);
    EXPECT_FALSE(rows[0].selected);
    ASSERT_TRUE(described_item(ItemRole::Button, "Excluir sessão"));

    // "Abrir" opens the session and starts it, while "Editar caminhos" below opens it without
    // starting, so the two are told apart by the kind of action.
    click(ItemRole::Button, "Abrir");
    auto* run = only_action(AppAction::Kind::OpenAndRun);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(*run, config.sessions[1]);

    actions.clear();
    click(ItemRole::Button, "Editar caminhos");
    auto* open = only_action(AppAction::Kind::Open);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(*open, config.sessions[1]);
    EXPECT_EQ(home.selection, HomeSelection::saved(1));  // opening keeps the selection
}

TEST_F(HomeTest, DoubleClickOpensOnceAndSelects) {
    frame();
    // The position is taken once and used for both clicks, so they land on the same point and
    // count as a double click. The first one selects and raises nothing; the second raises the
    // single action.
    const ImVec2 at = described_item(ItemRole::Row, "Projeto Alfa")->centre();
    f.click(at, body());
    EXPECT_TRUE(actions.empty());
    f.click(at, body());
    auto* run = only_action(AppAction::Kind::OpenAndRun);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(*run, config.sessions[0]);
    EXPECT_EQ(home.selection, HomeSelection::saved(0));
}

TEST_F(HomeTest, RecentSelectionIsAPosition) {
    frame();
    const auto rows = items_of(ItemRole::Row);
    // Index 3 is the first recent row, after the three saved ones; its label would fit both recent
    // rows.
    f.click(rows[3].centre(), body());
    EXPECT_EQ(home.selection, HomeSelection::recent(0));
    frame();
    EXPECT_TRUE(described_item(ItemRole::Button, "Abrir"));
    EXPECT_FALSE(described_item(ItemRole::Button, "Excluir sessão"));  // never for a recent one

    // A new head of the list takes the selected position.
    Session newer = make_session("", SessionKind::Hex, {"/bin/a", "/bin/b"});
    // The new session goes to the front of the recent list. The selection still says position 0,
    // so "Abrir" now opens the new session and not the one that was clicked.
    remember_recent(config, newer);
    click(ItemRole::Button, "Abrir");
    auto* run = only_action(AppAction::Kind::OpenAndRun);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->paths, newer.paths);

    // A position past the end shows no detail and is harmless.
    home.selection = HomeSelection::recent(40);
    frame();
    EXPECT_FALSE(described_item(ItemRole::Button, "Abrir"));
}

TEST_F(HomeTest, SearchFiltersRows) {
    struct Case {
        const char* search;
        std::vector<std::string> rows;
    } cases[] = {
        {"alfa", {"Projeto Alfa"}},
        {"RELATÓRIOS", {"Relatórios"}},
        {"ORÇAMENTO", {"x.csv ↔ y.csv"}},  // by a folder name, not the title
        {"alfa ", {}},
        {"y.csv", {"x.csv ↔ y.csv", "x.csv ↔ y.csv"}},
        {"", {"Projeto Alfa", "Fotos", "Relatórios", "x.csv ↔ y.csv", "x.csv ↔ y.csv"}},
    };
    // One view serves all the cases, so each search must start again from the full list; the empty
    // one at the end brings back all five rows.
    for (const auto& c : cases) {
        home.search = c.search;
        frame();
        EXPECT_EQ(row_labels(), c.rows) << c.search;
    }
}

// The panel starts at 230 and its edge is 5 wide, so each drag begins 2 pixels inside the edge.
// The first goes to 330, the second would reach 730 and stops at 420, and the third would reach
// -80 and stops at 180.
TEST_F(HomeTest, SidePanelResizesWithinItsLimits) {
    frame();
    EXPECT_FLOAT_EQ(home.side_panel_width(), 230);
    ImGuiIO& io = ImGui::GetIO();
    // The pointer rests on the edge for a frame before the button goes down, and the move is split
    // in two, so hovering, pressing and dragging are each seen in a frame of their own.
    auto drag = [&](float from, float by) {
        io.MousePos = ImVec2(from, 300);
        frame();
        io.MouseDown[0] = true;
        frame();
        io.MousePos = ImVec2(from + by * 0.5f, 300);
        frame();
        io.MousePos = ImVec2(from + by, 300);
        frame();
        io.MouseDown[0] = false;
        frame();
    };
    drag(232, 100);
    EXPECT_FLOAT_EQ(home.side_panel_width(), 330);
    frame();
    // The cards move with the panel.
    EXPECT_FLOAT_EQ(described_item(ItemRole::Card, "Comparar pastas")->min.x, 330 + 5 + 24);
    drag(332, 400);
    EXPECT_FLOAT_EQ(home.side_panel_width(), 420);
    drag(422, -500);
    EXPECT_FLOAT_EQ(home.side_panel_width(), 180);
}

// The grid as laid out at a few window widths.
struct GridCase {
    ImVec2 display;
    int columns;
    float width;
};

class HomeGridTest : public ::testing::TestWithParam<GridCase> {};

// The side panel, its edge and the margins take 230 + 5 + 48 = 283. A window of 1180 leaves 897,
// and (897 - 24) / 3 = 291; 1500 leaves enough to reach the limit of 292; 700 leaves 417 for two
// cards of 202.5; 560 leaves 277 for one.
TEST_P(HomeGridTest, ColumnsAndWidthsInTheWindow) {
    const GridCase c = GetParam();
    WidgetFrame f(c.display);
    Config config;
    std::vector<AppAction> actions;
    HomeView home;
    f.frames(2, [&] {
        ViewContext ctx{config, actions, nullptr, f.palette, true};
        home.ui(f.gui, ctx);
    });
    auto cards = items_of(ItemRole::Card);
    ASSERT_EQ(cards.size(), 9u);
    // Cards in one column share their left edge, so the number of different edges is the number of
    // columns.
    std::set<float> lefts;
    for (const auto& card : cards) {
        EXPECT_FLOAT_EQ(card.max.x - card.min.x, c.width);
        EXPECT_FLOAT_EQ(card.max.y - card.min.y, kCardHeight);
        lefts.insert(card.min.x);
    }
    EXPECT_EQ(static_cast<int>(lefts.size()), c.columns);
    EXPECT_FLOAT_EQ(cards[0].min.x, 230 + 5 + 24);
    if (c.columns > 1) {
        EXPECT_FLOAT_EQ(cards[1].min.x - cards[0].max.x, kCardGap);
    }
    // The card at index columns is the first of the second row. With nine cards and at most three
    // columns it always exists.
    EXPECT_FLOAT_EQ(cards[c.columns].min.y - cards[0].max.y, kCardGap);
}

// The main area is the window less the side panel, its edge and 2 x 24.
INSTANTIATE_TEST_SUITE_P(Widths, HomeGridTest,
                         ::testing::Values(GridCase{ImVec2(1180, 900), 3, 291},
                                           GridCase{ImVec2(1500, 900), 3, 292},
                                           GridCase{ImVec2(700, 1400), 2, 202.5f},
                                           GridCase{ImVec2(560, 2000), 1, 277}));

// At 200 the window is narrower than the panel's 230, so the width left for the cards is below
// zero, yet each must still be at least a pixel wide.
TEST(HomeNarrow, AWindowNarrowerThanTheSidePanelStillDrawsEveryCard) {
    WidgetFrame f(ImVec2(200, 500));
    Config config;
    std::vector<AppAction> actions;
    HomeView home;
    f.frames(2, [&] {
        ViewContext ctx{config, actions, nullptr, f.palette, true};
        home.ui(f.gui, ctx);
    });
    auto cards = items_of(ItemRole::Card);
    ASSERT_EQ(cards.size(), 9u);
    for (const auto& card : cards) EXPECT_GE(card.max.x - card.min.x, 1.0f);
}

// Through the application: tabs opened, config.json written.
class HomeInAppTest : public ::testing::Test {
protected:
    void start(const Config& config) {
        // The file has to exist before the application starts, since it is loaded then. A true
        // value from save_config means that writing failed.
        ASSERT_FALSE(save_config(config, h.config_file()));
        // Kept as the exact bytes on disk, so a test can show that an action wrote nothing new.
        saved_text = test::read_file(h.config_file());
        h.start();
        h.frame();
    }
    // Unlike the fixture above, this draws no frame first, so a test calls h.frame() itself when
    // the screen has changed since the last one.
    void click(ItemRole role, const std::string& label) {
        auto item = described_item(role, label);
        ASSERT_TRUE(item) << label;
        h.click(item->centre());
    }
    // The cast is unchecked and relies on the start screen staying the first tab.
    HomeView& home() { return static_cast<HomeView&>(*h.app().tabs()[0]); }

    Headless h;
    std::string saved_text;
};

TEST_F(HomeInAppTest, CardOpensAnEmptyTabWithoutStartingIt) {
    start(sample_config());
    click(ItemRole::Card, "Comparar binários");
    App& app = h.app();
    ASSERT_EQ(app.tabs().size(), 2u);
    EXPECT_EQ(app.active(), 1u);
    auto s = app.tabs()[1]->session();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, SessionKind::Hex);
    EXPECT_EQ(s->paths, (std::vector<std::string>{"", ""}));
    // The card asks to open and run, but with both paths empty nothing starts, so nothing is
    // remembered and the file stays as it was.
    EXPECT_EQ(app.config().recent.size(), 2u);
    EXPECT_EQ(test::read_file(h.config_file()), saved_text);
}

TEST_F(HomeInAppTest, DeletingASavedSessionAfterConfirmation) {
    start(sample_config());
    click(ItemRole::Row, "Fotos");
    click(ItemRole::Button, "Excluir sessão");
    EXPECT_EQ(home().pending_delete, std::optional<std::size_t>(1));
    ASSERT_TRUE(h.dialog_visible("Excluir sessão"));

    // Cancelling leaves everything as it was.
    h.click(*h.dialog_button("Excluir sessão", {"Excluir", "Cancelar"}, 1));
    EXPECT_FALSE(home().pending_delete);
    EXPECT_EQ(h.app().config().sessions.size(), 3u);
    EXPECT_EQ(test::read_file(h.config_file()), saved_text);
    EXPECT_EQ(home().selection, HomeSelection::saved(1));

    h.frame();
    click(ItemRole::Button, "Excluir sessão");
    h.frame();
    h.click(*h.dialog_button("Excluir sessão", {"Excluir", "Cancelar"}, 0));
    EXPECT_FALSE(home().pending_delete);
    // The selection is dropped with the session; index 1 would otherwise now mean "Relatórios".
    EXPECT_EQ(home().selection, HomeSelection{});
    // Read back from disk, so the deletion must have been saved and not just made in memory. The
    // recent list is untouched by it.
    LoadedConfig stored = load_config(h.config_file());
    ASSERT_EQ(stored.config.sessions.size(), 2u);
    EXPECT_EQ(stored.config.sessions[0].name, "Projeto Alfa");
    EXPECT_EQ(stored.config.sessions[1].name, "Relatórios");
    EXPECT_EQ(stored.config.recent.size(), 2u);
    h.frame();
    EXPECT_FALSE(described_item(ItemRole::Button, "Abrir"));
    EXPECT_FALSE(described_item(ItemRole::Row, "Fotos"));
}

TEST_F(HomeInAppTest, DeletingTheLastSavedSessionAndAStalePendingOne) {
    Config config;
    config.sessions = {make_session("Única", SessionKind::Text, {"/a", "/b"})};
    start(config);
    click(ItemRole::Row, "Única");
    click(ItemRole::Button, "Excluir sessão");
    h.frame();
    h.click(*h.dialog_button("Excluir sessão", {"Excluir", "Cancelar"}, 0));
    EXPECT_TRUE(h.app().config().sessions.empty());
    EXPECT_TRUE(load_config(h.config_file()).config.sessions.empty());
    h.frame();
    EXPECT_TRUE(row_labels().empty());
    EXPECT_FALSE(described_item(ItemRole::Button, "Abrir"));

    // A pending index past the end removes nothing but still clears.
    home().pending_delete = 5;
    const std::string before = test::read_file(h.config_file());
    h.frame();
    h.frame();
    h.click(*h.dialog_button("Excluir sessão", {"Excluir", "Cancelar"}, 0));
    EXPECT_FALSE(home().pending_delete);
    EXPECT_EQ(test::read_file(h.config_file()), before);
}

TEST_F(HomeInAppTest, SavedSessionOpensFromItsRow) {
    // Real files are needed here because the double click starts the comparison.
    test::TempDir files;
    test::write_file(files.file("a.txt"), "um\n");
    test::write_file(files.file("b.txt"), "dois\n");
    Config config;
    config.sessions = {make_session("Textos", SessionKind::Text, {files.file("a.txt"), files.file("b.txt")})};
    start(config);
    const ImVec2 row = described_item(ItemRole::Row, "Textos")->centre();
    h.click(row);
    h.click(row);
    App& app = h.app();
    ASSERT_EQ(app.tabs().size(), 2u);
    EXPECT_EQ(app.tabs()[1]->title(), "Textos");
    // Started, so remembered and written.
    ASSERT_EQ(app.config().recent.size(), 1u);
    EXPECT_EQ(load_config(h.config_file()).config.recent.size(), 1u);
    app.set_active(0);
    h.frame();
    EXPECT_EQ(home().selection, HomeSelection::saved(0));
}

}  // namespace
}  // namespace miravel
