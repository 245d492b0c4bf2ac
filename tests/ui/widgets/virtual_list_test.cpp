/*
 * Checks a list that lays out only the rows in view and keeps its position as a whole row index
 * plus the points hidden of that row. The ListArithmetic tests call the position functions alone,
 * while the ListFrame tests draw the list in a test frame and drive it with wheel, scrollbar and
 * clicks. Scroll requests and the resulting position live in the list state, which the next frame
 * reads and updates. Many cases sit around row 2^24, where a position kept as a float would start
 * to lose single rows.
 */
#include "ui/widgets/virtual_list.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "ui/widget_frame.h"

namespace miravel {
namespace {

using test::WidgetFrame;

// With this height a view of 399 points holds exactly 21 rows, and one of 400 holds 21 rows and
// one point. The expected offsets below rest on that.
constexpr float kRow = 19.0f;
constexpr std::uint64_t kTenMillion = 10'000'000;
// A float holds every whole number only up to 2^24: 2^24 + 1 rounds back to 2^24. An index that
// passes through a float is therefore off by a row from here on.
constexpr std::uint64_t k2p24 = 1ull << 24;

// The last position is the total height less the view, split into rows and a rest. For 100 rows,
// 1900 - 400 = 1500 points, which is 78 rows (1482) and 18 points. A list no taller than the view
// stays at {0, 0}.
TEST(ListArithmetic, LastPositionPutsTheLastRowAtTheBottom) {
    struct Case {
        std::uint64_t rows;
        float view;
        ListPosition last;
    } cases[] = {
        {0, 400, {}},
        {10, 400, {}},                        // shorter than the view
        {21, 399, {0, 0}},                    // exactly the view
        {22, 399, {1, 0}},
        {100, 400, {78, 19 - 1}},             // 400 = 21 rows + 1 point
        {kTenMillion, 400, {kTenMillion - 22, 18}},
        {k2p24 + 1, 19, {k2p24, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(last_list_position(c.rows, kRow, c.view), c.last) << c.rows;
}

TEST(ListArithmetic, WheelStepsAreWholeRowsAtAnyDepth) {
    // A float offset from the top of the list cannot hold 2^24 * 19 + 19.
    constexpr std::uint64_t kForty = 40'000'000;
    // Moves add points to the offset and carry whole rows into the index. From {5,000,000, 7},
    // going back 10 gives -3, so the row before becomes the top one with 19 - 3 = 16 points
    // hidden.
    struct Case {
        ListPosition from;
        double points;
        ListPosition to;
    } cases[] = {
        {{0, 0}, 3 * kRow, {3, 0}},
        {{2, 5}, -3 * kRow, {0, 0}},  // stops at the top
        {{k2p24, 0}, kRow, {k2p24 + 1, 0}},
        {{k2p24 + 1, 0}, -kRow, {k2p24, 0}},
        {{5'000'000, 7}, 3 * kRow, {5'000'003, 7}},
        {{5'000'000, 7}, -10, {4'999'999, 16}},
        {{kForty - 100, 0}, 1e9, {kForty - 22, 18}},  // stops at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(list_position_scrolled(c.from, c.points, kForty, kRow, 400), c.to) << c.from.top_row;
}

TEST(ListArithmetic, RowUnderAPointAndRowsShown) {
    EXPECT_EQ(list_row_at({0, 0}, 0, 10, kRow), 0u);
    EXPECT_EQ(list_row_at({0, 0}, 18.9f, 10, kRow), 0u);
    EXPECT_EQ(list_row_at({0, 0}, 19, 10, kRow), 1u);
    // Ten points of the top row are hidden, so 8.9 points down is 18.9 points into it, still the
    // same row. At 9 the sum is 19, which is already the next row.
    EXPECT_EQ(list_row_at({k2p24, 10}, 8.9f, kTenMillion * 2, kRow), k2p24);
    EXPECT_EQ(list_row_at({k2p24, 10}, 9, kTenMillion * 2, kRow), k2p24 + 1);
    EXPECT_EQ(list_row_at({kTenMillion - 3, 0}, 3 * kRow, kTenMillion, kRow), std::nullopt);  // past the last
    EXPECT_EQ(list_row_at({0, 0}, -1, 10, kRow), std::nullopt);

    // Four points of row 5,000,000 are hidden, so that row counts as partly above the view.
    const ListPosition mid{5'000'000, 4};
    // Already wholly in view: Nearest does not move.
    EXPECT_EQ(list_position_showing(mid, 5'000'003, RowAlign::Nearest, kTenMillion, kRow, 400), mid);
    // Partly above the view: to the top.
    EXPECT_EQ(list_position_showing(mid, 5'000'000, RowAlign::Nearest, kTenMillion, kRow, 400),
              (ListPosition{5'000'000, 0}));
    // Below: its bottom at the view's bottom (400 = 21 rows + 1 point).
    EXPECT_EQ(list_position_showing(mid, 9'999'000, RowAlign::Nearest, kTenMillion, kRow, 400),
              (ListPosition{9'999'000 - 21, 18}));
    EXPECT_EQ(list_position_showing(mid, 9'999'000, RowAlign::Top, kTenMillion, kRow, 400),
              (ListPosition{9'999'000, 0}));
    // Centred: (400 - 19) / 2 = 190.5 points above it.
    EXPECT_EQ(list_position_showing(mid, k2p24, RowAlign::Centre, kTenMillion * 2, kRow, 400),
              (ListPosition{k2p24 - 11, 18.5f}));
    // Row 3 starts 57 points down, less than the 190.5 wanted above it, so the position stops at
    // the top of the list.
    EXPECT_EQ(list_position_showing(mid, 3, RowAlign::Centre, kTenMillion, kRow, 400), (ListPosition{}));
    // A row past the end is not an error: the position stops at the last one.
    EXPECT_EQ(list_position_showing(mid, kTenMillion + 5, RowAlign::Top, kTenMillion, kRow, 400),
              last_list_position(kTenMillion, kRow, 400));

    EXPECT_EQ(list_position_at_fraction(0, kTenMillion, kRow, 400), ListPosition{});
    EXPECT_EQ(list_position_at_fraction(1, kTenMillion, kRow, 400), last_list_position(kTenMillion, kRow, 400));
    const ListPosition half = list_position_at_fraction(0.5, kTenMillion, kRow, 400);
    // The list is about 190 million points long, so 1e-12 of it is about 0.0002 points. The way
    // there and back must keep the points within the row, not just the row.
    EXPECT_NEAR(list_position_fraction(half, kTenMillion, kRow, 400), 0.5, 1e-12);
}

// A list of 10,000,000 (or more) rows in a frame; records what the rows and
// the list reported.
class ListFrame : public ::testing::Test {
protected:
    WidgetFrame f{ImVec2(600, 440)};
    VirtualListState state;
    // Tests may change this between frames, because the body reads it anew each time it runs.
    std::uint64_t rows = kTenMillion;
    const ImVec2 origin{20, 20};
    const ImVec2 size{400, 400};
    std::vector<VisibleRow> painted;
    VirtualListFrame last;
    // These keep the last row reported until a test resets them. A click spans several frames, and
    // `last` is overwritten in each, so a report seen in only one of them would be lost.
    std::optional<std::uint64_t> clicked, double_clicked, right_clicked;
    // When set, it runs for each row after the row is recorded, so a test can draw widgets inside
    // rows.
    std::function<void(const VisibleRow&)> extra;

    // The function returned captures the fixture and not its values, so one made before a change
    // to `rows` or `extra` still follows it.
    WidgetFrame::Body body() {
        return [this] {
            painted.clear();
            ImGui::SetCursorScreenPos(origin);
            last = virtual_list("lista", state, rows, kRow, size, [this](const VisibleRow& r) {
                painted.push_back(r);
                if (extra) extra(r);
            });
            if (last.clicked) clicked = last.clicked;
            if (last.double_clicked) double_clicked = last.double_clicked;
            if (last.right_clicked) right_clicked = last.right_clicked;
        };
    }
    // Right only while no part of the top row is hidden. After a scrollbar drag the hidden points
    // have to be subtracted, as the drag test does.
    ImVec2 middle_of_row_in_view(int i) const { return ImVec2(origin.x + 100, origin.y + kRow * i + 9.5f); }
};

TEST_F(ListFrame, ScrollToRowThenClickLandsOnTheRowUnderThePointer) {
    // The targets lie on both sides of 2^24, where an index rounded to a float would give a
    // neighbouring row.
    for (std::uint64_t target : {std::uint64_t{0}, std::uint64_t{7}, k2p24 - 1, k2p24, k2p24 + 3, std::uint64_t{5'000'000},
                                 kTenMillion - 30}) {
        // Targets from 2^24 - 1 on do not exist in a list of ten million rows, so those use one of
        // 2^25.
        rows = target < k2p24 - 1 ? kTenMillion : 2 * k2p24;
        scroll_to_row(state, target, RowAlign::Top);
        // Otherwise the row clicked for the previous target could stand in for a click that was
        // not reported.
        clicked.reset();
        f.frame(body());
        ASSERT_FALSE(painted.empty());
        EXPECT_EQ(painted.front().index, target);
        EXPECT_EQ(painted.front().min.y, origin.y);
        EXPECT_EQ(last.first, target);
        // Rows follow each other without gaps and only those in view are laid out.
        EXPECT_EQ(painted.size(), 22u);  // 400 / 19 = 21.05
        for (std::size_t i = 1; i < painted.size(); ++i) {
            EXPECT_EQ(painted[i].index, painted[i - 1].index + 1);
            EXPECT_EQ(painted[i].min.y, painted[i - 1].max.y);
        }
        f.click(middle_of_row_in_view(5), body());
        EXPECT_EQ(clicked, target + 5) << target;
        EXPECT_EQ(last.hovered, target + 5);
        // The lower edge of a row belongs to the next one.
        f.click(ImVec2(origin.x + 50, origin.y + kRow * 3), body());
        EXPECT_EQ(clicked, target + 3) << target;
    }
}

// The last row ends exactly at the view's bottom: the top row is 22 before the end with 18 points
// hidden, and 22 * 19 - 18 = 400.
TEST_F(ListFrame, NearestScrollShowsTheLastRowWhole) {
    scroll_to_row(state, kTenMillion - 1);
    f.frame(body());
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.back().index, kTenMillion - 1);
    EXPECT_EQ(painted.back().max.y, origin.y + size.y);
    // The next Nearest request for a row already in view keeps the position.
    const ListPosition before = state.position;
    // This row starts 12 * 19 - 18 = 210 points down the view, so it is already whole in it.
    scroll_to_row(state, kTenMillion - 10);
    f.frame(body());
    EXPECT_EQ(state.position, before);
}

TEST_F(ListFrame, WheelMovesThreeRowsPerNotchDeepInTheList) {
    scroll_to_row(state, k2p24, RowAlign::Top);
    // Row 2^24 is past the default ten million. The list must have grown by the frame that carries
    // out the request, or the position would stop at the end.
    rows = 2 * k2p24;
    // The pointer rests on the list for a frame before the wheel turns, so the list is already
    // under it.
    ImGui::GetIO().MousePos = middle_of_row_in_view(2);
    f.frame(body());
    ImGui::GetIO().MouseWheel = -1.0f;
    f.frame(body());
    ImGui::GetIO().MouseWheel = 0.0f;
    EXPECT_EQ(state.position, (ListPosition{k2p24 + 3, 0}));
    // The pointer has not moved and is still on the third row in view, so the hovered row is the
    // new top row plus 2.
    f.frame(body());
    EXPECT_EQ(painted.front().index, k2p24 + 3);
    EXPECT_EQ(last.hovered, k2p24 + 5);
}

TEST_F(ListFrame, ScrollbarDragFollowsThePointer) {
    ImGuiIO& io = ImGui::GetIO();
    const float bar_x = origin.x + size.x - 4;
    // Take the thumb at the top and drag it to the bottom and past it.
    io.MousePos = ImVec2(bar_x, origin.y + 5);
    // A frame with the button up comes first, so the next one sees a new press on a thumb already
    // under the pointer.
    f.frame(body());
    io.MouseDown[0] = true;
    f.frame(body());
    io.MousePos = ImVec2(bar_x, origin.y + size.y + 50);
    f.frame(body());
    EXPECT_EQ(state.position, last_list_position(rows, kRow, size.y));
    EXPECT_EQ(painted.back().index, rows - 1);
    // Half-way down the track: half-way through the list.
    const float thumb = 20.0f;
    // The thumb was taken 5 points below its top and keeps that distance. Its top can travel 400 -
    // 20 = 380 points, so half-way is 190 and the pointer goes to 20 + 5 + 190 = 215.
    io.MousePos = ImVec2(bar_x, origin.y + 5 + (size.y - thumb) * 0.5f);
    f.frame(body());
    io.MouseDown[0] = false;
    f.frame(body());
    // Of ten million rows, 1e-6 is about ten, a finer check than the two row bounds below.
    EXPECT_NEAR(list_position_fraction(state.position, rows, kRow, size.y), 0.5, 1e-6);
    EXPECT_GT(state.position.top_row, 4'999'000u);
    EXPECT_LT(state.position.top_row, 5'001'000u);
    // Clicking a row after the drag still lands on it exactly.
    const std::uint64_t top = painted.front().index;
    // A drag can stop inside a row. Row i in view then starts `hidden` points higher, and the
    // click aims one point below the top of the third.
    const float hidden = state.position.top_offset;
    clicked.reset();
    f.click(ImVec2(origin.x + 50, origin.y + 2 * kRow - hidden + 1), body());
    EXPECT_EQ(clicked, top + 2);
}

// The button covers the first 40 points of row 4. A press at 10 points goes to the button and the
// list must not report it; one at 100 points is past the button and belongs to the row.
TEST_F(ListFrame, WidgetsInARowTakeTheClick) {
    int pressed = 0;
    extra = [&](const VisibleRow& r) {
        if (r.index != 4) return;
        ImGui::SetCursorScreenPos(r.min);
        ImGui::PushID(static_cast<int>(r.index));
        if (ImGui::InvisibleButton("botao", ImVec2(40, kRow))) ++pressed;
        ImGui::PopID();
    };
    f.click(ImVec2(origin.x + 10, origin.y + 4 * kRow + 5), body());
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(clicked, std::nullopt);
    f.click(ImVec2(origin.x + 100, origin.y + 4 * kRow + 5), body());
    EXPECT_EQ(clicked, 4u);
}

// The list is drawn first, so in the frame of the press the field is still the active item when
// the list looks at the pointer. The row must get the click all the same, and the field must lose
// the keyboard.
TEST_F(ListFrame, ARowTakesTheClickFromATextFieldDrawnAfterIt) {
    std::string text;
    const auto with_field = [&] {
        body()();
        ImGui::SetCursorScreenPos(ImVec2(450, 20));
        ImGui::SetNextItemWidth(100);
        ImGui::InputText("##depois", text.data(), text.capacity() + 1);
    };
    f.click(ImVec2(480, 30), with_field);
    // Without an active field to begin with, the last check would pass without proving anything.
    ASSERT_NE(ImGui::GetActiveID(), 0u);
    f.click(middle_of_row_in_view(6), with_field);
    EXPECT_EQ(clicked, 6u);
    // The state is looked up by the active id, so null means that whatever is active now, if
    // anything, is not a text field being edited.
    EXPECT_EQ(ImGui::GetInputTextState(ImGui::GetActiveID()), nullptr);
}

TEST_F(ListFrame, SecondaryClickAndTinyOrEmptyLists) {
    f.click(middle_of_row_in_view(1), body());
    EXPECT_EQ(clicked, 1u);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = middle_of_row_in_view(2);
    io.MouseDown[1] = true;
    f.frame(body());
    io.MouseDown[1] = false;
    f.frame(body());
    EXPECT_EQ(right_clicked, 2u);

    // The pointer still rests where row 2 was, yet an empty list paints nothing and has no row
    // under it.
    rows = 0;
    f.frame(body());
    EXPECT_TRUE(painted.empty());
    EXPECT_EQ(last.hovered, std::nullopt);
    // No space left at all: still a frame, at least one point of list.
    f.frame([&] {
        ImGui::SetCursorScreenPos(ImVec2(599, 439));
        last = virtual_list("aperto", state, 5, kRow, ImVec2(0, 0), [](const VisibleRow&) {});
    });
    EXPECT_GE(last.max.x - last.min.x, 1.0f);
    EXPECT_GE(last.max.y - last.min.y, 1.0f);
}

}  // namespace
}  // namespace miravel
