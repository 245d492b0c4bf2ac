/*
 * Checks how the tab strip shortens titles, lays tabs out in rows and answers the mouse. The
 * fixture starts a headless application with a home tab, A and B, with B active. Tests measure the
 * strip through the same strip_tabs and layout_strip functions, turn the result into screen
 * positions and click there. Closing a tab or marking it unsaved moves the others, so positions
 * are worked out again before every click.
 */
#include "ui/app/tabstrip.h"

#include <gtest/gtest.h>

#include "ui/harness.h"

namespace miravel {
namespace {

using test::FakeTab;
using test::Headless;

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(TabStrip, ShownTitles) {
    // The limit is 34 characters including the ellipsis: 34 fit whole, while 35 are cut to 33 plus
    // "…".
    EXPECT_EQ(shown_tab_title(repeat("a", 34)), repeat("a", 34));
    EXPECT_EQ(shown_tab_title(repeat("a", 35)), repeat("a", 33) + "…");
    EXPECT_EQ(shown_tab_title(repeat("é", 34)), repeat("é", 34));  // characters, not bytes
    EXPECT_EQ(shown_tab_title(repeat("é", 40)), repeat("é", 33) + "…");
    EXPECT_EQ(shown_tab_title(""), "");
}

class TabStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        h_.start();
        h_.add_tab("A");
        h_.add_tab("B");
        h_.app().set_active(2);
        h_.frame();
    }
    // Centre of tab i and of its close button, as laid out this frame.
    std::pair<ImVec2, ImVec2> places(std::size_t i) {
        auto strip = measured();
        // The 1180 wide window less 8 pixels on either side. This width and the origin (8, 37)
        // below must match where the application draws the strip, or the clicks miss.
        auto layout = layout_strip(strip, 1180 - 16);
        ImVec2 min(8 + layout.positions[i].x, 37 + layout.positions[i].y);
        // Half of the 32 pixel row height down, and 10 pixels left of the middle to keep clear of
        // the cross. For a tab 100 wide that is x = 40, with the cross at x = 84.
        ImVec2 centre(min.x + strip[i].width * 0.5f - 10, min.y + 16);
        ImVec2 cross(min.x + strip[i].width - 16, min.y + 16);
        return {centre, cross};
    }
    // Fonts are measured inside a frame.
    std::vector<StripTab> measured() {
        ImGui::NewFrame();
        auto strip = strip_tabs(h_.app().tabs());
        ImGui::EndFrame();
        return strip;
    }
    float text_width(const char* s) {
        ImGui::NewFrame();
        ImGui::PushFont(font_of(FontFamily::Proportional, 14));
        float w = ImGui::CalcTextSize(s).x;
        ImGui::PopFont();
        ImGui::EndFrame();
        return w;
    }
    Headless h_;
};

TEST_F(TabStripTest, WidthsAndWrapping) {
    auto strip = measured();
    const float title_w = text_width("Início");
    const float a_w = text_width("A");
    // The home tab has 14 pixels on both sides; the others reserve 34 on the right for the cross.
    EXPECT_FLOAT_EQ(strip[0].width, 14 + title_w + 14);
    EXPECT_FLOAT_EQ(strip[1].width, 14 + a_w + 34);
    static_cast<FakeTab&>(*h_.app().tabs()[1]).unsaved = true;
    // The unsaved mark takes 14 more pixels on the left, 28 instead of 14.
    EXPECT_FLOAT_EQ(measured()[1].width, 28 + a_w + 34);

    StripLayout wide = layout_strip(strip, 1000);
    EXPECT_FLOAT_EQ(wide.height, 32);
    EXPECT_FLOAT_EQ(wide.positions[1].x, strip[0].width + 3);
    // Exactly enough for two tabs and the gap of 3, so the third wraps to a second row at y = 32 +
    // 3 = 35.
    StripLayout narrow = layout_strip(strip, strip[0].width + strip[1].width + 3);
    EXPECT_FLOAT_EQ(narrow.height, 32 + 3 + 32);
    EXPECT_EQ(narrow.positions[2].x, 0);
    EXPECT_FLOAT_EQ(narrow.positions[2].y, 35);
}

TEST_F(TabStripTest, CrossOfAnotherTabClosesItWithoutActivating) {
    h_.click(places(1).second);
    ASSERT_EQ(h_.app().tabs().size(), 2u);
    EXPECT_EQ(h_.app().tabs()[1]->title(), "B");
    EXPECT_EQ(h_.app().active(), 1u);  // B, moved down by one
}

TEST_F(TabStripTest, ClicksAndMiddleClicks) {
    h_.click(places(1).first);
    EXPECT_EQ(h_.app().active(), 1u);

    h_.click(places(0).first, 2);  // the home tab cannot be closed
    EXPECT_EQ(h_.app().tabs().size(), 3u);

    // Button 2 is the middle one. It closes B while A is the active tab, so A keeps its index 1.
    h_.click(places(2).first, 2);
    ASSERT_EQ(h_.app().tabs().size(), 2u);
    EXPECT_EQ(h_.app().tabs()[1]->title(), "A");

    static_cast<FakeTab&>(*h_.app().tabs()[1]).unsaved = true;
    h_.click(places(1).second);  // asks first
    EXPECT_EQ(h_.app().tabs().size(), 2u);
    ASSERT_TRUE(h_.app().pending_modal());
    EXPECT_TRUE(std::holds_alternative<modal::ConfirmCloseTab>(*h_.app().pending_modal()));
}

}  // namespace
}  // namespace miravel
