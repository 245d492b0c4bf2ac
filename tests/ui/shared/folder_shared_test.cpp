/*
 * Simulates clicks on the browse buttons of the two folder fields and checks that the chosen
 * folder replaces only the clicked side's path and sets the submitted flag.
 */
#include "ui/shared/folder_shared.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "ui/widget_frame.h"

namespace miravel {
namespace {

// Each field's browse button picks into its own side and reports it.
TEST(FolderPathPickers, EitherFieldSubmitsIntoItsOwnSide) {
    test::WidgetFrame w;
    std::string left = "/a", right = "/b";
    bool submitted = false;
    ImVec2 start, avail;
    auto body = [&] {
        start = ImGui::GetCursorScreenPos();
        avail = ImGui::GetContentRegionAvail();
        folder_path_pickers(w.gui, w.palette, left, right, submitted);
    };
    w.frames(2, body);
    EXPECT_FALSE(submitted);
    // Repeats the picker's layout: two equal fields, the second starting 20 after the first ends.
    // Clicks land 15 inside a field's right edge.
    const float field = (avail.x - 6 - 48) / 2;
    const float y = start.y + 14;
    w.gui.answer = "/escolhida";
    w.click(ImVec2(start.x + 6 + field + 20 + field - 15, y), body);  // the right field's browse button
    EXPECT_TRUE(submitted);
    EXPECT_EQ(left, "/a");
    EXPECT_EQ(right, "/escolhida");
    ASSERT_EQ(w.gui.calls.size(), 1u);
    EXPECT_EQ(w.gui.calls[0].which, "folder");

    // Cleared by hand so that the second click has to set it again.
    submitted = false;
    w.gui.answer = "/outra";
    w.click(ImVec2(start.x + 6 + field - 15, y), body);
    EXPECT_TRUE(submitted);
    EXPECT_EQ(left, "/outra");
    EXPECT_EQ(right, "/escolhida");
}

}  // namespace
}  // namespace miravel
