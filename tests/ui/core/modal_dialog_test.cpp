/*
 * Draws a modal dialog in a bare ImGui context, one frame per call, and checks how Escape, clicks
 * and the display size affect it. Input is set between frames: keys go into the fake gui's queue
 * and the mouse into ImGuiIO, and the answer is read from the frame that follows. A click needs
 * two frames, press and release, and the dialog is drawn a few times first so that its size has
 * settled.
 */
#include "ui/core/modal_dialog.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "ui/harness.h"
#include "ui/core/theme.h"

namespace miravel {
namespace {

using test::FakeGui;

class ModalDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Without a file name ImGui neither loads nor saves window state, so runs don't influence
        // each other.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1180, 760);
        io.DeltaTime = 1.0f / 60.0f;
        install_fonts(1.0f);
        apply_theme(false);
    }
    void TearDown() override { ImGui::DestroyContext(ctx_); }

    // Draws the dialog for one frame; keys pushed before are this frame's.
    std::optional<std::size_t> frame(const std::vector<std::string>& buttons = {"Salvar", "Cancelar"},
                                     bool shown = true) {
        ImGui::NewFrame();
        std::optional<std::size_t> answer;
        if (shown) answer = modal_dialog(gui_, "Título", buttons, [] { ImGui::TextUnformatted("Corpo"); });
        ImGui::Render();
        // Lets go of the mouse after each frame, so a button set before a call counts as pressed
        // for that frame and as released in the next.
        for (bool& b : ImGui::GetIO().MouseDown) b = false;
        return answer;
    }

    // Rebuilds the dialog's internal window name from the title hashed with the hash of "modal" as
    // seed. It has to follow any change in how modal_dialog names its window; otherwise the lookup
    // gives null.
    ImGuiWindow* dialog_window() {
        const ImGuiID id = ImHashStr("Título", 0, ImHashStr("modal"));
        char name[40];
        std::snprintf(name, sizeof name, "##modal_%08x", id);
        return ImGui::FindWindowByName(name);
    }

    ImGuiContext* ctx_ = nullptr;
    FakeGui gui_;
};

TEST_F(ModalDialogTest, EscapeAnswersTheLastButtonAndIsConsumed) {
    EXPECT_FALSE(frame());
    EXPECT_FALSE(frame());
    gui_.key_queue.push({Key::Escape, {.ctrl = true}});
    EXPECT_FALSE(frame());  // not with a modifier
    EXPECT_EQ(gui_.key_queue.presses().size(), 1u);
    gui_.key_queue.clear();
    gui_.key_queue.push({Key::Escape, {}});
    EXPECT_EQ(frame(), 1u);
    EXPECT_TRUE(gui_.key_queue.presses().empty());
}

TEST_F(ModalDialogTest, ClickBesideTheDialogDismisses) {
    frame();
    frame();
    ImGuiIO& io = ImGui::GetIO();
    // A point near the lower left corner of the 1180 by 760 display, outside the dialog.
    io.MousePos = ImVec2(20, 700);
    frame();
    io.MouseDown[0] = true;
    EXPECT_FALSE(frame());
    EXPECT_EQ(frame(), 1u);  // released on the backdrop
}

TEST_F(ModalDialogTest, ButtonClickGivesItsIndexAndKeepsEscape) {
    frame({"Salvar", "Descartar", "Cancelar"});
    frame({"Salvar", "Descartar", "Cancelar"});
    ImGuiWindow* w = dialog_window();
    ASSERT_NE(w, nullptr);
    const ImGuiStyle& st = ImGui::GetStyle();
    const float first_w = ImGui::CalcTextSize("Salvar").x + 2 * st.FramePadding.x;
    const float second_w = ImGui::CalcTextSize("Descartar").x + 2 * st.FramePadding.x;
    ImGuiIO& io = ImGui::GetIO();
    // Aims at the middle of the second button: past the padding, the first button and one gap,
    // then half its own width, 13 pixels above the bottom padding.
    io.MousePos = ImVec2(w->Pos.x + st.WindowPadding.x + first_w + st.ItemSpacing.x + second_w * 0.5f,
                         w->Pos.y + w->Size.y - st.WindowPadding.y - 13);
    frame({"Salvar", "Descartar", "Cancelar"});
    io.MouseDown[0] = true;
    frame({"Salvar", "Descartar", "Cancelar"});
    // Escape arrives in the same frame as the release. It would answer 2, the last button, so an
    // answer of 1 shows which of them won.
    gui_.key_queue.push({Key::Escape, {}});
    EXPECT_EQ(frame({"Salvar", "Descartar", "Cancelar"}), 1u);
    EXPECT_EQ(gui_.key_queue.presses().size(), 1u);  // the button won, Escape stays
}

TEST_F(ModalDialogTest, OneButtonDialogAndTheModalLayer) {
    EXPECT_FALSE(frame({"Entendi"}, false));
    EXPECT_FALSE(modal_layer_open());
    frame({"Entendi"});
    ImGui::NewFrame();
    EXPECT_TRUE(modal_layer_open());  // drawn in the frame before
    EXPECT_FALSE(modal_dialog(gui_, "Título", {"Entendi"}, [] {}));
    ImGui::Render();
    gui_.key_queue.push({Key::Escape, {}});
    // With a single button the last index is 0.
    EXPECT_EQ(frame({"Entendi"}), 0u);
    frame({"Entendi"}, false);
    ImGui::NewFrame();
    EXPECT_FALSE(modal_layer_open());
    ImGui::Render();
}

// The body's last line keeps what hangs below its baseline: an underscore
// in a file name is not cut off, in the body text or in the monospace one.
TEST_F(ModalDialogTest, TheLastLineOfTheBodyShowsItsDescenders) {
    for (TextStyle last : {TextStyle::Body, TextStyle::Monospace}) {
        ImGuiWindow* body = nullptr;
        float line_top = 0.0f, glyph_bottom = 0.0f;
        // Repeated so the automatic size settles; the checks after the loop use the values of the
        // last pass.
        for (int i = 0; i < 4; ++i) {
            ImGui::NewFrame();
            modal_dialog(gui_, "Título", {"Entendi"}, [&] {
                ImGui::TextUnformatted("Arquivos:");
                ImGui::PushFont(font_for(last));
                line_top = ImGui::GetCursorScreenPos().y;
                ImGui::TextUnformatted("only_left.py");
                const ImFontGlyph* underscore = ImGui::GetFont()->FindGlyph('_');
                // Y1 is the glyph's lower edge at the baked font size, so it is scaled to the size
                // in use.
                glyph_bottom = line_top + underscore->Y1 * ImGui::GetFontSize() / ImGui::GetFont()->FontSize;
                EXPECT_GT(glyph_bottom, line_top + ImGui::GetFontSize());  // it does hang below the line
                ImGui::PopFont();
                body = ImGui::GetCurrentWindow();
            });
            ImGui::Render();
        }
        ASSERT_NE(body, nullptr);
        EXPECT_LE(glyph_bottom, body->InnerClipRect.Max.y) << static_cast<int>(last);
    }
}

TEST_F(ModalDialogTest, WidthFollowsTheWindow) {
    frame();
    frame();
    ImGuiWindow* w = dialog_window();
    ASSERT_NE(w, nullptr);
    const float pad = ImGui::GetStyle().WindowPadding.x;
    EXPECT_FLOAT_EQ(w->Size.x, 520 + 2 * pad);
    ImGui::GetIO().DisplaySize = ImVec2(430, 280);  // the smallest window at zoom 2
    frame();
    // The second frame lets the new width take effect; 370 is the 430 of the display less 60.
    frame();
    EXPECT_FLOAT_EQ(w->Size.x, 370 + 2 * pad);
}

}  // namespace
}  // namespace miravel
