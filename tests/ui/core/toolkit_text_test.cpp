// An empty std::string_view may hold a null pointer (a missing table cell);
// the toolkit's text calls would read it as a C string.

#include <gtest/gtest.h>

#include <string_view>

#include "ui/core/toolkit_text.h"
#include "ui/widget_frame.h"
#include "ui/widgets/widget_paint.h"
#include "ui/widgets/widgets.h"

namespace miravel {
namespace {

using test::WidgetFrame;

// The vertices a painting adds to the window's painter.
int vertices_added(const std::function<void(ImDrawList*)>& paint) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int before = dl->VtxBuffer.Size;
    paint(dl);
    return dl->VtxBuffer.Size - before;
}

TEST(ToolkitText, AnEmptyViewMeasuresZeroAndPaintsNothingWhateverItsPointer) {
    WidgetFrame f;
    const char buffer[] = {'a', 'b', 'c'};  // no terminating NUL
    const std::string_view empties[] = {std::string_view(), std::string_view(buffer + 1, 0)};
    ImFont* font = font_of(FontFamily::Proportional, 13.0f);
    const ImVec2 a(10, 10), b(200, 32);
    f.frame([&] {
        for (std::string_view empty : empties) {
            EXPECT_EQ(text_extent(font, 13.0f, empty).x, 0.0f);
            EXPECT_EQ(text_extent(font, 13.0f, empty).y, 13.0f);
            EXPECT_EQ(text_extent(empty).x, 0.0f);
            EXPECT_EQ(vertices_added([&](ImDrawList* dl) { draw_text(dl, font, 13.0f, a, 0xFFFFFFFF, empty); }), 0);
            EXPECT_EQ(vertices_added([&](ImDrawList* dl) { draw_text(dl, a, 0xFFFFFFFF, empty); }), 0);
            // The widgets built on them.
            EXPECT_EQ(vertices_added([&](ImDrawList* dl) {
                          cell_text(dl, a, b, empty, FontFamily::Proportional, 13.0f, f.palette[7], false);
                          cell_text(dl, a, b, empty, FontFamily::Monospace, 13.0f, f.palette[7], true);
                          paint_text_centred(dl, font, 13.0f, ImVec2(100, 100), f.palette[7], empty);
                          paint_text_line(dl, font, 13.0f, a, 0xFFFFFFFF, empty);
                      }),
                      0);
            EXPECT_EQ(toolbar_button_width(empty), 50.0f);
            full_width_label(empty, f.palette[7]);
            message_panel(f.palette, empty, empty, false);
            plain_text(empty);

            // Every empty text is the same id, the one of "".
            ImGui::PushID("");
            const ImGuiID of_empty = ImGui::GetID("x");
            ImGui::PopID();
            push_text_id(empty);
            EXPECT_EQ(ImGui::GetID("x"), of_empty);
            ImGui::PopID();
        }
        // The same calls do paint and measure a text.
        EXPECT_GT(text_extent(font, 13.0f, std::string_view(buffer, 3)).x, 0.0f);
        EXPECT_GT(vertices_added([&](ImDrawList* dl) { draw_text(dl, font, 13.0f, a, 0xFFFFFFFF, "abc"); }), 0);
        EXPECT_GT(vertices_added([&](ImDrawList* dl) {
                      cell_text(dl, a, b, std::string_view(buffer, 3), FontFamily::Proportional, 13.0f, f.palette[7],
                                false);
                  }),
                  0);
    });
}

}  // namespace
}  // namespace miravel
