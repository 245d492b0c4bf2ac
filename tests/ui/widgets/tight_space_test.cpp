// Widgets drawn where no space is left: the toolkit aborts on a zero-sized
// item, so every size taken from the space left stays at least one point.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>

#include "ui/widget_frame.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/text_pane.h"
#include "ui/widgets/virtual_list.h"
#include "ui/widgets/widgets.h"

namespace miravel {
namespace {

// The window is only 200 by 150 points and nothing is checked for looks: the test passes when the
// toolkit does not abort and every stack returns to its size.
TEST(TightSpace, WidgetsPastTheWindowEdgeDrawAndStayBalanced) {
    test::WidgetFrame f(ImVec2(200, 150));
    std::string path = "/tmp/a";
    std::string text = "um\ndois";
    float offset = 30.0f;
    VirtualListState list;
    // The first point is the last one inside the window and leaves one point each way; the second
    // lies outside on both axes, so the space left is negative.
    for (ImVec2 at : {ImVec2(199, 149), ImVec2(260, 300)}) {
        const auto body = [&] {
            // A widget that pushes a style, colour, font or id and then returns early for lack of
            // space would leave the stack longer than it was here.
            const int styles = GImGui->StyleVarStack.Size, colours = GImGui->ColorStack.Size;
            const int fonts = GImGui->FontStack.Size, ids = GImGui->CurrentWindow->IDStack.Size;
            ImGui::SetCursorScreenPos(at);
            path_field(f.gui, f.palette, "p", "Esquerda", path, PathDialogKind::PickFolder, 0.0f);
            TextFieldOptions one;
            one.width = -1000;
            text_field(f.gui, "t", path, one);
            TextFieldOptions multi;
            multi.multiline = true;
            multi.width = -1000;
            multi.height = -1000;
            text_field(f.gui, "m", text, multi);
            virtual_list("l", list, 1000, kTextRowHeight, ImVec2(0, 0), [](const VisibleRow&) {});
            // Both lists share one scroll state, so only the ids "l" and "n" tell them apart.
            virtual_list("n", list, 1000, kTextRowHeight, ImVec2(-500, -500), [](const VisibleRow&) {});
            text_pane_hscroll_strip(f.palette, offset, 5000, -50.0f);
            message_panel(f.palette, "Título", "Texto", false);
            full_width_label("Rótulo", f.palette[7]);
            EXPECT_EQ(GImGui->StyleVarStack.Size, styles);
            EXPECT_EQ(GImGui->ColorStack.Size, colours);
            EXPECT_EQ(GImGui->FontStack.Size, fonts);
            EXPECT_EQ(GImGui->CurrentWindow->IDStack.Size, ids);
        };
        f.frames(2, body);
        // The click runs the same body, so pressing at the edge must keep the stacks balanced too.
        f.click(at, body);
    }
    EXPECT_EQ(path, "/tmp/a");
}

}  // namespace
}  // namespace miravel
