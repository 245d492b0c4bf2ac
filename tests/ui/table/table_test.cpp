/*
 * Checks the table comparison tab at two levels: directly, through table_load, table_recompute and
 * the difference navigation, and as drawn, through frames with key presses and clicks. The tests
 * write small files into a temporary folder, build a TableView over their paths and compare the
 * aligned rows, cursor, labels and status with fixed expectations. TableFrame keeps the
 * configuration and the action list beside the widget frame, so what the tab records while it is
 * drawn can be read afterwards. Setting the paths loads nothing by itself: a test must call
 * table_load, press F5 or confirm a path in the interface.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "support/test_support.h"
#include "ui/core/sessions.h"
#include "ui/widgets/virtual_list.h"
#include "ui/table/table.h"
#include "ui/widget_frame.h"
#include "ui/widgets/accessibility.h"

namespace miravel {
namespace {

using test::TempDir;
using test::WidgetFrame;
using test::write_file;

Session table_session(const std::string& left, const std::string& right) {
    Session s = session_for_kind(SessionKind::Table);
    s.paths = {left, right};
    return s;
}

struct TableFrame {
    WidgetFrame frame;
    Config config;
    std::vector<AppAction> actions;

    explicit TableFrame(ImVec2 size = ImVec2(1280, 700)) : frame(size) {}
    void draw(TableView& tab) {
        // After a draw the list holds only that frame's actions. Tests with a body lambda of their
        // own bypass this and gather actions over several frames.
        actions.clear();
        ViewContext ctx{config, actions, nullptr, frame.palette, true};
        frame.frame([&] { tab.ui(frame.gui, ctx); });
    }
    void press(Key key, Modifiers mods = {}) { frame.gui.key_queue.push(KeyPress{key, mods, false}); }
};

std::vector<TableRowKind> kinds(const TableView& tab) {
    std::vector<TableRowKind> out;
    for (const TableDiffRow& r : tab.rows) out.push_back(r.kind);
    return out;
}

TEST(TableTab, OnePathLoadsAgainstAnEmptyTableAndHatchesTheOtherSide) {
    TempDir d;
    write_file(d.file("a.csv"), "id,nome\n1,ana\n2,rui\n");
    TableView tab(table_session(d.file("a.csv"), ""));
    TableFrame f;
    // Drawing alone must not read the file. The key pressed next waits in the queue until the
    // following draw, which does the loading.
    f.draw(tab);
    EXPECT_FALSE(tab.tables);
    f.press(Key::F5);
    f.draw(tab);
    ASSERT_TRUE(tab.tables);
    EXPECT_EQ(kinds(tab), (std::vector{TableRowKind::LeftOnly, TableRowKind::LeftOnly}));
    EXPECT_EQ(table_status_line(tab), "2 de 2 linha(s) com diferença · somente leitura   ");
    // One more frame, so that the colours are looked for in a drawing that began with the rows
    // already loaded.
    f.draw(tab);
    EXPECT_TRUE(test::has_colour(f.frame.draw_list(), f.frame.palette.u32(slot::kNeutral)));
    EXPECT_TRUE(test::has_colour(f.frame.draw_list(), f.frame.palette.u32(slot::kVioletFaint)));

    // Nothing to load while both paths are empty.
    TableView none(table_session("", ""));
    f.press(Key::F5);
    f.draw(none);
    EXPECT_FALSE(none.tables);
    EXPECT_FALSE(none.load_error);
}

TEST(TableTab, KeyColumnPairsDuplicatesInOrderAndIsDroppedWhenItGoes) {
    TempDir d;
    // Semicolons, a quoted line break and a TSV file, written as a user would.
    write_file(d.file("a.csv"), "id;nome;obs\nk;ana;\"linha\r\nquebrada\"\nk;rui;x\nz;lia;y\n");
    write_file(d.file("b.tsv"), "id\tnome\tobs\nz\tlia\ty\nk\tAna\tlinha\r\nquebrada\n");
    TableView tab(table_session(d.file("a.csv"), d.file("b.tsv")));
    table_load(tab);
    ASSERT_TRUE(tab.tables) << tab.load_error.value_or("");
    tab.key_column = 0;
    table_recompute(tab);
    // The first "k" pairs with the only right "k"; letter case differs.
    ASSERT_EQ(tab.rows.size(), 4u);
    // Left row 0 (k, ana) pairs with right row 1 (k, Ana) and differs in column 1; the second k
    // finds no partner, and z matches right row 0. The unquoted line break in the TSV ends its
    // record there, so "quebrada" becomes a right record of its own and gives the fourth row.
    EXPECT_EQ(kinds(tab), (std::vector{TableRowKind::Changed, TableRowKind::LeftOnly, TableRowKind::Same,
                                       TableRowKind::RightOnly}));
    EXPECT_EQ(tab.rows[0].right, std::optional<std::size_t>(1));
    EXPECT_TRUE(tab.rows[0].differs[1]);
    EXPECT_EQ(table_key_label(tab), "id");
    EXPECT_EQ(tab.cursor, 0u);

    // Next and previous, with the message at either end.
    table_next_difference(tab);
    // The differences are at aligned rows 0, 1 and 3. Row 2 is the same on both sides, so the next
    // step jumps from 1 to 3.
    EXPECT_EQ(tab.cursor, 1u);
    table_next_difference(tab);
    EXPECT_EQ(tab.cursor, 3u);
    table_next_difference(tab);
    EXPECT_EQ(tab.cursor, 3u);
    EXPECT_EQ(tab.status, "Não há outra diferença nessa direção.");
    table_previous_difference(tab);
    EXPECT_EQ(tab.cursor, 1u);
    EXPECT_TRUE(tab.status.empty());

    // Without a header the key at index 2 still exists; at 5 it never did.
    tab.first_row_is_header = false;
    tab.key_column = 5;
    table_load(tab);
    EXPECT_FALSE(tab.key_column);
    EXPECT_EQ(table_key_label(tab), "nenhuma (pela ordem)");
    EXPECT_EQ(tab.tables->first.columns, (std::vector<std::string>{"A", "B", "C"}));
}

TEST(TableTab, ColumnWidthsAndFilteredScroll) {
    TableData left;
    left.columns = {"a", "nome muito comprido de coluna"};
    left.rows.push_back({"ção", std::string(100, 'x')});
    TableData right;
    right.columns = {"a", "b", "c"};
    const auto widths = table_column_widths(left, right);
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_FLOAT_EQ(widths[0], 60.0f);                 // three characters, at least 60
    EXPECT_FLOAT_EQ(widths[1], 260.0f);                // at most 260
    EXPECT_FLOAT_EQ(widths[2], 60.0f);

    TempDir d;
    std::string a = "id\n", b = "id\n";
    for (int i = 0; i < 3000; ++i) {
        a += std::to_string(i) + "\n";
        // Only row 2500 differs, -1 against 2500, so loading must put the cursor there, far below
        // the first screenful.
        b += std::to_string(i == 2500 ? -1 : i) + "\n";
    }
    write_file(d.file("a.csv"), a);
    write_file(d.file("b.csv"), b);
    TableView tab(table_session(d.file("a.csv"), d.file("b.csv")));
    table_load(tab);
    ASSERT_TRUE(tab.tables);
    EXPECT_EQ(tab.cursor, 2500u);
    TableFrame f;
    f.draw(tab);
    EXPECT_GT(tab.list->position.top_row, 2400u);
    EXPECT_LT(tab.list->position.top_row, 2500u);
    EXPECT_TRUE(test::has_colour(f.frame.draw_list(), f.frame.palette.u32(slot::kRedFaint)));
    tab.differences_only = true;
    tab.scroll_to_cursor = true;
    f.draw(tab);
    // The filter leaves one row. Scrolling to the cursor must therefore use its place among the
    // rows shown, which is 0, and not its index 2500.
    EXPECT_EQ(tab.list->position.top_row, 0u);

    // Nothing is asserted here: the point is that a window too small for the grid still draws,
    // filtered or not.
    TableFrame tiny(ImVec2(200, 150));
    tiny.draw(tab);
    tab.differences_only = false;
    tiny.draw(tab);
}

// Ragged files: rows longer or shorter than the header, empty fields, a
// header alone, no record at all. Every frame draws, the combo open too, and
// a column without a header name shows an empty one everywhere.
TEST(TableTab, RaggedFilesDrawWithTheNamesEachSideHas) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        const char* left;
        const char* right;
        std::optional<std::size_t> key;
        std::array<Names, 2> header;  // each side's name over every grid column
        Names key_entries;            // the combo's entries after "nenhuma (pela ordem)"
        std::vector<TableRowKind> kinds;
    };
    using K = TableRowKind;
    // Rows are paired by position unless a key is given. "1,2" equals "1,2,," because missing
    // fields count as empty, and the header ",," against "x,y,z" makes no difference since headers
    // are not compared. In the last case the key is column 1, which only the data rows have: x is
    // on the left only, y is on both sides and z on the right only.
    const Case cases[] = {
        {"cabeçalho mais curto que uma linha", "a,b\n1,2,3\n", "a,b\n1,2,4\n", {},
         {Names{"a", "b", ""}, Names{"a", "b", ""}}, {"a", "b", ""}, {K::Changed}},
        {"cabeçalho mais longo que todas as linhas", "a,b,c,d\n1,2\n", "a,b,c,d\n1,2,,\n3\n", {},
         {Names{"a", "b", "c", "d"}, Names{"a", "b", "c", "d"}}, {"a", "b", "c", "d"}, {K::Same, K::RightOnly}},
        {"linhas só de campos vazios", ",,\n1,2,3\n,,\n", "x,y,z\n1,2,3\n,,\n", {},
         {Names{"", "", ""}, Names{"x", "y", "z"}}, {"", "", ""}, {K::Same, K::Same}},
        {"só o cabeçalho", "a,b\n", "a,b,c\n", {}, {Names{"a", "b", ""}, Names{"a", "b", "c"}}, {"a", "b", "c"}, {}},
        {"uma linha vazia", "\n", "a,b\n1,2\n", {}, {Names{"", ""}, Names{"a", "b"}}, {"a", "b"}, {K::RightOnly}},
        {"duas linhas vazias", "\n", "\r\n", {}, {Names{}, Names{}}, {}, {}},
        {"coluna-chave além do cabeçalho", "id\n1,x\n2,y\n", "id\n2,y\n1,z\n", 1,
         {Names{"id", ""}, Names{"id", ""}}, {"id", ""}, {K::LeftOnly, K::Same, K::RightOnly}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        write_file(d.file("a.csv"), c.left);
        write_file(d.file("b.csv"), c.right);
        TableView tab(table_session(d.file("a.csv"), d.file("b.csv")));
        // Set before loading, so the rows are paired by it at once. The check after the load
        // proves that a key without a header name is not dropped.
        tab.key_column = c.key;
        table_load(tab);
        ASSERT_TRUE(tab.tables) << tab.load_error.value_or("");
        EXPECT_EQ(tab.key_column, c.key);
        EXPECT_EQ(kinds(tab), c.kinds);
        EXPECT_EQ(table_key_label(tab), c.key ? c.key_entries[*c.key] : "nenhuma (pela ordem)");

        TableFrame f;
        auto body = [&] {
            ViewContext ctx{f.config, f.actions, nullptr, f.frame.palette, true};
            tab.ui(f.frame.gui, ctx);
        };
        f.frame.frames(2, body);
        ASSERT_EQ(tab.column_widths.size(), c.header[0].size());
        std::string scratch;
        for (int side = 0; side < 2; ++side) {
            Names shown;
            for (std::size_t i = 0; i < tab.column_widths.size(); ++i)
                shown.emplace_back(table_header_name(tab, side, i, scratch));
            EXPECT_EQ(shown, c.header[side]) << "lado " << side;
        }

        // The combo lists the wider table's names, empty ones included.
        const auto combo = described_item(ItemRole::Button, "Coluna-chave:");
        ASSERT_TRUE(combo);
        f.frame.click(combo->centre(), body);
        // The click opens the list; this further frame describes its entries while it is open.
        f.frame.frame(body);
        Names entries;
        // The whole sequence is compared, so any other item with the Row role on screen would make
        // the check fail.
        for (const ItemDescription& item : described_items())
            if (item.role == ItemRole::Row) entries.push_back(item.label);
        Names expected{"nenhuma (pela ordem)"};
        expected.insert(expected.end(), c.key_entries.begin(), c.key_entries.end());
        EXPECT_EQ(entries, expected);

        // The differing rows alone, and a window too narrow for the grid.
        tab.differences_only = true;
        f.frame.frame(body);
        // Where all rows are the same or there are none, the filter leaves an empty grid, which
        // must draw as well.
        TableFrame narrow(ImVec2(300, 240));
        narrow.draw(tab);
        tab.differences_only = false;
        narrow.draw(tab);
    }
}

TEST(TableTab, ConfirmingAPathLoadsAndRemembersOnlyWithBoth) {
    TempDir d;
    write_file(d.file("a.csv"), "id\n1\n");
    write_file(d.file("b.csv"), "id\n2\n");
    TableView tab(table_session("", ""));
    TableFrame f;
    auto body = [&] {
        ViewContext ctx{f.config, f.actions, nullptr, f.frame.palette, true};
        tab.ui(f.frame.gui, ctx);
    };
    // Draws first, so that the item is found where the current state puts it. A failed ASSERT_TRUE
    // leaves only this lambda, and the test goes on after the call.
    auto click = [&](const char* label) {
        f.frame.frame(body);
        auto item = described_item(ItemRole::Button, label);
        ASSERT_TRUE(item) << label;
        f.frame.click(item->centre(), body);
    };
    f.frame.gui.answer = d.file("a.csv");
    click("Procurar: Tabela da esquerda (CSV ou TSV)");
    EXPECT_EQ(tab.paths[0], d.file("a.csv"));
    // With one path still empty, confirming the other neither loads, nor adds a recent entry, nor
    // asks for a save.
    EXPECT_FALSE(tab.tables);
    EXPECT_TRUE(f.config.recent.empty());
    EXPECT_TRUE(f.actions.empty());

    f.frame.gui.answer = d.file("b.csv");
    click("Procurar: Tabela da direita (CSV ou TSV)");
    ASSERT_TRUE(tab.tables);
    ASSERT_EQ(f.config.recent.size(), 1u);
    EXPECT_EQ(f.config.recent[0].paths, (std::vector<std::string>{d.file("a.csv"), d.file("b.csv")}));
    // The body never clears the list, so this counts the actions of all frames so far: completing
    // the pair asks for exactly one save.
    ASSERT_EQ(f.actions.size(), 1u);
    EXPECT_EQ(f.actions[0].kind, AppAction::Kind::SaveConfig);

    // "Trocar" reads both again with the sides exchanged, not remembering.
    f.actions.clear();
    click("Trocar");
    EXPECT_EQ(tab.paths[0], d.file("b.csv"));
    // The header is not among the rows, so the first row of b.csv, now on the left, is "2".
    EXPECT_EQ(tab.tables->first.rows[0][0], "2");
    EXPECT_TRUE(f.actions.empty());
    // "Diferenças" with every row differing keeps both rows shown.
    click("Diferenças");
    EXPECT_TRUE(tab.differences_only);
}

}  // namespace
}  // namespace miravel
