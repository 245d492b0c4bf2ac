/*
 * Exercises the hex comparison from two ends: the row searches behind the jumps are called
 * directly with lists of differing rows, and a HexView is driven frame by frame over temporary
 * files. In the view tests hex_start_compare begins a job, HexFrame::settle draws until tab.job is
 * empty, and the cursor, result, error and status are read afterwards. Keys pushed into the gui's
 * queue take effect in the next draw, so they too need a frame before a check.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/test_support.h"
#include "ui/hex/hex.h"
#include "ui/hex/hex_model.h"
#include "ui/core/sessions.h"
#include "ui/widgets/virtual_list.h"
#include "ui/widget_frame.h"
#include "ui/widgets/accessibility.h"

namespace miravel {
namespace {

using test::TempDir;
using test::WidgetFrame;
using test::write_file;

// An empty string stands for a side without a file; the reload and swap tests rely on that.
Session hex_session(const std::string& left, const std::string& right) {
    Session s = session_for_kind(SessionKind::Hex);
    s.paths = {left, right};
    return s;
}

struct HexFrame {
    WidgetFrame frame;
    Config config;
    std::vector<AppAction> actions;

    explicit HexFrame(ImVec2 size = ImVec2(1280, 700)) : frame(size) {}
    void draw(HexView& tab) {
        // Emptied first, so the list holds just what the latest frame asked for.
        actions.clear();
        ViewContext ctx{config, actions, nullptr, frame.palette, true};
        frame.frame([&] { tab.ui(frame.gui, ctx); });
    }
    // Frames until the worker answered.
    void settle(HexView& tab) {
        // Bounded, so a job that does not end fails the assertion after about three seconds of
        // sleeping instead of hanging the run.
        for (int i = 0; i < 3000 && tab.job; ++i) {
            draw(tab);
            if (tab.job) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal assertion leaves this function but not the calling test, so tests that read the
        // result assert that it exists first.
        ASSERT_FALSE(tab.job);
        // The extra frame draws the finished state, which the checks on scroll position and on
        // drawn colours depend on.
        draw(tab);
    }
};

TEST(HexNavigation, NextSkipsRunsAndPreviousStepsOneRow) {
    const std::vector<std::uint64_t> d = {2, 3, 4, 8, 10, 11};
    struct Case {
        std::uint64_t cursor;
        std::optional<std::uint64_t> next, previous;
    };
    // The list holds the runs 2-4, 8 and 10-11. From 3, inside the first run, next passes over 4
    // and gives 8, while previous gives the neighbouring row 2. From 10 there is no next, because
    // 11 belongs to the same run. A cursor past the data, such as 50, still finds 11 going back.
    const Case cases[] = {
        {0, 2, std::nullopt}, {2, 8, std::nullopt}, {3, 8, 2}, {5, 8, 4},
        {8, 10, 4},           {10, std::nullopt, 8}, {11, std::nullopt, 10}, {50, std::nullopt, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        EXPECT_EQ(hex_next_diff_row(d, c.cursor), c.next);
        EXPECT_EQ(hex_previous_diff_row(d, c.cursor), c.previous);
    }
    EXPECT_EQ(hex_next_diff_row({}, 0), std::nullopt);
    // A run up to the last row, and one long run in the middle.
    std::vector<std::uint64_t> long_run;
    // Rows 100 to 99999 are one run, so next gives 200000 from its start and from its middle
    // alike, and previous from 200000 stops at the run's last row.
    for (std::uint64_t r = 100; r < 100000; ++r) long_run.push_back(r);
    long_run.push_back(200000);
    EXPECT_EQ(hex_next_diff_row(long_run, 100), 200000u);
    EXPECT_EQ(hex_next_diff_row(long_run, 5000), 200000u);
    EXPECT_EQ(hex_previous_diff_row(long_run, 200000), 99999u);
}

TEST(HexTab, StatusOfTheJumpsAndTheFilter) {
    TempDir d;
    std::string a(16 * 12, 'a'), b = a;
    // Twelve rows of 16 bytes make 192 bytes a side. One byte changes in each listed row, at
    // offset 37 for row 2, so four bytes and four rows differ.
    for (int row : {2, 3, 4, 8}) b[static_cast<std::size_t>(row) * 16 + 5] = 'X';
    write_file(d.file("a"), a);
    write_file(d.file("b"), b);
    HexView tab(hex_session(d.file("a"), d.file("b")));
    // With align off, bytes are compared position by position, as the legend below confirms.
    tab.align = false;
    HexFrame f;
    hex_start_compare(tab, f.frame.gui);
    f.settle(tab);
    ASSERT_TRUE(tab.result);
    // A new result puts the cursor on the first differing row without any jump.
    EXPECT_EQ(tab.cursor, 2u);
    hex_next_difference(tab);
    EXPECT_EQ(tab.cursor, 8u);
    // Row 8 is the last run, so this jump leaves the cursor in place and sets the status, which
    // the legend appends. The successful jump back then clears it and lands on 4, the end of the
    // run 2-4, not its start.
    hex_next_difference(tab);
    EXPECT_EQ(tab.cursor, 8u);
    EXPECT_EQ(tab.status, "Não há outra diferença nessa direção.");
    EXPECT_EQ(hex_legend(*tab.result, tab.status),
              "≠ 4 byte(s) diferente(s) · esquerda 192 bytes · direita 192 bytes · posição por posição · somente "
              "leitura   Não há outra diferença nessa direção.");
    hex_previous_difference(tab);
    EXPECT_EQ(tab.cursor, 4u);
    EXPECT_TRUE(tab.status.empty());

    // Alt+↓ through the key queue, then the filter shows data rows.
    tab.differences_only = true;
    f.frame.gui.key_queue.push(KeyPress{Key::Down, Modifiers{.alt = true}});
    f.draw(tab);
    EXPECT_EQ(tab.cursor, 8u);
    EXPECT_EQ(hex_shown_rows(tab), 4u);
    // Shown rows are numbered from 0 over the differing rows 2, 3, 4 and 8, so shown row 1 is data
    // row 3.
    EXPECT_EQ(hex_data_row(tab, 1), 3u);
}

TEST(HexTab, ShorterSideShowsAbsentCells) {
    TempDir d;
    write_file(d.file("a"), "abc");
    write_file(d.file("b"), std::string(40, 'a'));
    HexView tab(hex_session(d.file("a"), d.file("b")));
    tab.align = false;
    HexFrame f;
    hex_start_compare(tab, f.frame.gui);
    f.settle(tab);
    ASSERT_TRUE(tab.result);
    // The longer side sets the count: 40 bytes fill two rows of 16 and part of a third.
    EXPECT_EQ(hex_row_count(*tab.result), 3u);
    // Offset 20 lies past the three bytes on the left, so that cell has no value, and a missing
    // byte counts as a difference.
    const HexCell past = hex_cell(*tab.result, 20);
    EXPECT_FALSE(past.left);
    EXPECT_EQ(past.right, std::optional<std::uint8_t>('a'));
    EXPECT_TRUE(past.differs);
    EXPECT_FALSE(hex_cell(*tab.result, 0).differs);
    EXPECT_TRUE(hex_cell(*tab.result, 1).differs);
    const ImU32 neutral = f.frame.palette.u32(slot::kNeutral);
    EXPECT_TRUE(test::has_colour(f.frame.draw_list(), neutral));
    EXPECT_TRUE(test::has_colour(f.frame.draw_list(), f.frame.palette.u32(slot::kRedFaint)));
}

TEST(HexTab, ReadsExactlyTheCapAndRefusesOneByteMore) {
    TempDir d;
    const std::uint64_t cap = 64ull * 1024 * 1024;
    for (auto [name, size] : {std::pair{"cheio", cap}, std::pair{"grande", cap + 1}}) {
        write_file(d.file(name), "");
        // Growing an empty file pads it with zeros, so no 64 MB string has to be built here.
        std::filesystem::resize_file(d.file(name), size);
    }
    HexFrame f;
    HexView full(hex_session(d.file("cheio"), d.file("cheio")));
    hex_start_compare(full, f.frame.gui);
    f.settle(full);
    ASSERT_TRUE(full.result) << full.error.value_or("");
    EXPECT_EQ(full.result->left.size(), cap);
    EXPECT_EQ(full.result->diff_count, 0u);

    // One side is exactly at the cap and acceptable by itself; the other being a byte over is
    // enough to leave the whole comparison without a result.
    HexView big(hex_session(d.file("cheio"), d.file("grande")));
    hex_start_compare(big, f.frame.gui);
    f.settle(big);
    EXPECT_FALSE(big.result);
    ASSERT_TRUE(big.error);
    EXPECT_NE(big.error->find("grande demais"), std::string::npos) << *big.error;
    EXPECT_NE(big.error->find("64 MB"), std::string::npos) << *big.error;
}

TEST(HexTab, ReloadWhileRunningShowsOnlyTheNewResult) {
    TempDir d;
    write_file(d.file("velho"), std::string(5000, 'v'));
    write_file(d.file("novo"), "n");
    HexView tab(hex_session(d.file("velho"), d.file("velho")));
    HexFrame f;
    // The second compare starts with no frame between, while the first may still be running. A
    // late answer from the first would show 5000 bytes on the left and no differences, instead of
    // one byte that differs from a missing side. Several rounds give the two jobs a chance to
    // finish in different orders.
    for (int i = 0; i < 5; ++i) {
        tab.paths = {d.file("velho"), d.file("velho")};
        hex_start_compare(tab, f.frame.gui);
        tab.paths = {d.file("novo"), ""};
        hex_start_compare(tab, f.frame.gui);
        f.settle(tab);
        ASSERT_TRUE(tab.result);
        EXPECT_EQ(tab.result->left.size(), 1u);
        EXPECT_EQ(tab.result->diff_count, 1u);
    }
}

TEST(HexTab, KeysPathsAndEmptyStates) {
    TempDir d;
    write_file(d.file("vazio1"), "");
    write_file(d.file("vazio2"), "");
    HexFrame f;
    HexView none(hex_session("", ""));
    // The last field marks a key repeat: false is a fresh press. With both paths empty even a
    // fresh press starts no job.
    f.frame.gui.key_queue.push(KeyPress{Key::F5, {}, false});
    f.draw(none);
    EXPECT_FALSE(none.job);

    // A held F5 starts nothing more.
    HexView held(hex_session(d.file("vazio1"), d.file("vazio2")));
    f.frame.gui.key_queue.push(KeyPress{Key::F5, {}, true});
    f.draw(held);
    EXPECT_FALSE(held.job);
    f.frame.gui.key_queue.push(KeyPress{Key::F5, {}, false});
    f.draw(held);
    EXPECT_TRUE(held.job);
    f.settle(held);
    ASSERT_TRUE(held.result);
    EXPECT_EQ(hex_shown_rows(held), 0u);
    // Searching backwards from position 0 and expecting 0 tests for a prefix, so the rest of the
    // legend is left open.
    EXPECT_EQ(hex_legend(*held.result, "").rfind("= Arquivos idênticos · esquerda 0 bytes · direita 0 bytes", 0), 0u);

    // "Trocar" restarts with the sides exchanged; a swapped result is shown.
    write_file(d.file("um"), "1");
    HexView swap(hex_session(d.file("um"), ""));
    hex_start_compare(swap, f.frame.gui);
    f.settle(swap);
    std::swap(swap.paths[0], swap.paths[1]);
    hex_start_compare(swap, f.frame.gui);
    f.settle(swap);
    ASSERT_TRUE(swap.result);
    EXPECT_EQ(swap.result->left.size(), 0u);
    EXPECT_EQ(swap.result->right.size(), 1u);
    EXPECT_EQ(swap.session()->paths, (std::vector<std::string>{"", d.file("um")}));
}

TEST(HexTab, TinyWindowAndScrollToCursor) {
    TempDir d;
    std::string a(16 * 5000, 'a'), b = a;
    // The single difference is the first byte of row 4000, at offset 64000.
    b[16 * 4000] = 'b';
    write_file(d.file("a"), a);
    write_file(d.file("b"), b);
    HexView tab(hex_session(d.file("a"), d.file("b")));
    HexFrame f;
    hex_start_compare(tab, f.frame.gui);
    f.settle(tab);
    ASSERT_TRUE(tab.result);
    EXPECT_EQ(tab.cursor, 4000u);
    // The request to scroll is used up by the frame that carries it out.
    EXPECT_FALSE(tab.scroll_to_cursor);
    // The cursor row sits a third of the way down the rows.
    EXPECT_GT(tab.list->position.top_row, 3900u);
    EXPECT_LT(tab.list->position.top_row, 4000u);

    HexFrame tiny(ImVec2(200, 150));
    tiny.draw(tab);
    tab.differences_only = true;
    tab.scroll_to_cursor = true;
    tiny.draw(tab);
    // The filter leaves row 4000 as the single shown row, at shown index 0, so the list must go to
    // the top and not to the data row's number.
    EXPECT_EQ(tab.list->position.top_row, 0u);
}

TEST(HexTab, ClickInTheFilterThenAllScrollsToTheRow) {
    TempDir d;
    std::string a(16 * 3000, 'a'), b = a;
    for (int row : {10, 2000, 2001}) b[static_cast<std::size_t>(row) * 16] = 'b';
    write_file(d.file("a"), a);
    write_file(d.file("b"), b);
    HexView tab(hex_session(d.file("a"), d.file("b")));
    tab.align = false;
    HexFrame f;
    hex_start_compare(tab, f.frame.gui);
    f.settle(tab);
    // The click helper draws its own frames and takes the drawing code as a callable, so
    // HexFrame::draw does not fit here.
    auto body = [&] {
        ViewContext ctx{f.config, f.actions, nullptr, f.frame.palette, true};
        tab.ui(f.frame.gui, ctx);
    };
    auto item = described_item(ItemRole::Button, "Diferenças");
    ASSERT_TRUE(item);
    f.frame.click(item->centre(), body);
    ASSERT_TRUE(tab.differences_only);
    f.frame.frame(body);
    // The third shown row is data row 2001; the rows start under the path row.
    EXPECT_EQ(tab.list->position.top_row, 0u);
    auto path = described_item(ItemRole::TextField, "Arquivo da esquerda");
    ASSERT_TRUE(path);
    // The path row's bottom plus an 8 pixel gap is where the rows start; two rows of 19 pixels and
    // 9 more reach the middle of the third.
    f.frame.click(ImVec2(300, path->max.y + 8 + 19 * 2 + 9), body);
    EXPECT_EQ(tab.cursor, 2001u);
    item = described_item(ItemRole::Button, "Tudo");
    ASSERT_TRUE(item);
    f.frame.click(item->centre(), body);
    EXPECT_FALSE(tab.differences_only);
    // Showing everything moves the cursor's row from shown index 2 to 2001, so the list has to
    // scroll to keep it in view.
    EXPECT_GT(tab.list->position.top_row, 1950u);
    EXPECT_LT(tab.list->position.top_row, 2001u);
}

}  // namespace
}  // namespace miravel
