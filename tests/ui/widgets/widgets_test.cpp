/*
 * Checks the path row, toolbar button, shortcut matching, horizontal scroll strip, cell text and
 * message panel by running them in simulated frames. A test gives WidgetFrame a lambda that draws
 * the widget at a fixed position, then moves, clicks or types at coordinates worked out from that
 * layout. Results come back through captured variables, the calls and messages recorded by the
 * fake gui, the described items, and the colours or vertices left in the draw list. Since lambdas
 * capture state by reference or through the fixture, changing a variable between frames changes
 * what the next frame draws.
 */
#include "ui/widgets/widgets.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <filesystem>

#include "support/test_support.h"
#include "ui/widgets/accessibility.h"
#include "ui/core/modal_dialog.h"
#include "ui/widget_frame.h"

namespace miravel {
namespace {

using test::TempDir;
using test::WidgetFrame;

// The order matters: outer white space goes first, then the quotes, and white space is not trimmed
// again afterwards. A lone quote between blanks therefore becomes a bare quote and then nothing,
// while blanks inside a quoted path survive because they may belong to the name.
TEST(PathText, TrimsWhiteSpaceThenQuotes) {
    struct Case {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"  \"/tmp/a b\"  ", "/tmp/a b"},
        {"\" /tmp/x \"", " /tmp/x "},  // spaces just inside the quotes stay
        {"\t/tmp/x\u00a0\n", "/tmp/x"},  // Unicode white space, not only ASCII
        {"\"\"/a\"\"", "/a"},             // every quote at both ends
        {"/a\"b", "/a\"b"},
        {"\"", ""},
        {" \" ", ""},
        {"", ""},
        {"/sem/mudança", "/sem/mudança"},
    };
    for (const auto& c : cases) EXPECT_EQ(trimmed_path_text(c.typed), c.kept) << c.typed;
}

// An existing folder is its own start, and a file gives the folder holding it. A missing name
// still gives its parent as long as that parent exists.
TEST(PathText, DialogStartFolder) {
    TempDir d;
    test::write_file(d.file("a.txt"), "x");
    EXPECT_EQ(dialog_start_folder(d.path()), d.path());
    EXPECT_EQ(dialog_start_folder(d.file("a.txt")), d.path());
    EXPECT_EQ(dialog_start_folder(d.file("falta.txt")), d.path());
    // The parent is missing too, so the result is empty rather than the nearest existing ancestor.
    EXPECT_EQ(dialog_start_folder(d.file("falta/b.txt")), "");
    EXPECT_EQ(dialog_start_folder(""), "");
    EXPECT_EQ(dialog_start_folder("nome-solto"), "");
}

// Keeps the row's text and dialog kind in members, so a test can change them between frames and
// reuse the same body.
class PathFieldTest : public ::testing::Test {
protected:
    // The row reports a finished edit as a return value of a single frame. The variable finished
    // is overwritten by each draw, so finishes counts across frames and also reveals an edit
    // reported twice.
    void draw() {
        finished = path_field(f.gui, f.palette, "campo", "Esquerda", value, kind, 400);
        if (finished) ++finishes;
    }
    WidgetFrame::Body body() {
        return [this] {
            ImGui::SetCursorScreenPos(ImVec2(20, 20));
            draw();
            // Gives the tests something outside the row to click: it covers x 20 to 80 and y 200
            // to 230, with its centre at (50, 215).
            ImGui::SetCursorScreenPos(ImVec2(20, 200));
            ImGui::Button("fora", ImVec2(60, 30));
        };
    }
    ImVec2 field() { return ImVec2(100, 34); }
    // The row starts at x 20 and is 400 wide, so it ends at 420. The browse button takes the last
    // 30 points, which puts its middle at 405.
    ImVec2 browse() { return ImVec2(20 + 400 - 15, 34); }

    WidgetFrame f;
    std::string value;
    PathDialogKind kind = PathDialogKind::PickFile;
    bool finished = false;
    int finishes = 0;
};

TEST_F(PathFieldTest, EnterFinishesTheEditAndTrims) {
    value = "  \"/tmp/a b\"  ";
    // Dear ImGui finds the window under the pointer from what earlier frames submitted, so the row
    // is drawn once before the click.
    f.frame(body());
    f.click(field(), body());
    EXPECT_TRUE(ImGui::GetIO().WantTextInput);
    EXPECT_EQ(finishes, 0);
    f.press_enter(body());
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(value, "/tmp/a b");
    // Later frames must not report the same Enter again.
    f.frames(2, body());
    EXPECT_EQ(finishes, 1);
}

TEST_F(PathFieldTest, TypingOrLeavingWithTheMouseTrimsNothing) {
    value = " /a";
    f.frame(body());
    f.click(field(), body());
    // The click landed to the right of the short text, so the caret is at its end and the typed
    // characters follow the existing ones.
    f.type("b ", body());
    EXPECT_EQ(value, " /ab ");
    f.click(ImVec2(50, 215), body());  // leave the field with the mouse
    f.frame(body());  // the toolkit tells a frame late
    EXPECT_FALSE(ImGui::GetIO().WantTextInput);
    EXPECT_EQ(finishes, 0);
    EXPECT_EQ(value, " /ab ");
    // Enter pressed while the field is not being edited finishes nothing.
    f.press_enter(body());
    EXPECT_EQ(finishes, 0);
}

TEST_F(PathFieldTest, BrowseOpensTheDialogOfItsKind) {
    TempDir d;
    test::write_file(d.file("a.txt"), "x");
    struct Case {
        PathDialogKind kind;
        const char* which;
        const char* title;
    } cases[] = {
        {PathDialogKind::PickFolder, "folder", "Escolher pasta"},
        {PathDialogKind::PickFile, "open", "Escolher arquivo"},
        {PathDialogKind::SaveFile, "save", "Salvar como"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        kind = c.kind;
        value = d.file("a.txt");
        f.gui.calls.clear();
        // The trailing blank shows that an answer from the dialog is trimmed just like typed text.
        f.gui.answer = "/escolhido/aqui ";
        finishes = 0;
        f.click(browse(), body());
        // An assertion rather than an expectation, because the lines below index the first call.
        ASSERT_EQ(f.gui.calls.size(), 1u);
        EXPECT_EQ(f.gui.calls[0].which, c.which);
        EXPECT_EQ(f.gui.calls[0].title, c.title);
        EXPECT_EQ(f.gui.calls[0].start_folder, d.path());  // the file's folder
        // Even for saving, the file name already in the row is not passed on as a suggestion.
        EXPECT_EQ(f.gui.calls[0].suggested_name, "");
        EXPECT_EQ(finishes, 1);
        EXPECT_EQ(value, "/escolhido/aqui");
    }

    // Cancelled: nothing changes; an empty row starts nowhere.
    value.clear();
    f.gui.calls.clear();
    // An answer without a value stands for a cancelled dialog.
    f.gui.answer.reset();
    finishes = 0;
    f.click(browse(), body());
    ASSERT_EQ(f.gui.calls.size(), 1u);
    EXPECT_EQ(f.gui.calls[0].start_folder, "");
    EXPECT_EQ(finishes, 0);
    EXPECT_EQ(value, "");
}

// The byte 0xE9 opens a three-byte UTF-8 sequence, but a full stop follows, so the name is not
// valid text. The row keeps its old value and reports no finished edit. The user sees one message,
// in which the bad byte is replaced by U+FFFD for display only.
TEST_F(PathFieldTest, ANameThatIsNotTextIsRefusedNotAltered) {
    struct Case {
        PathDialogKind kind;
        const char* title;
    } cases[] = {
        {PathDialogKind::PickFolder, "Não foi possível abrir"},
        {PathDialogKind::PickFile, "Não foi possível abrir"},
        {PathDialogKind::SaveFile, "Não foi possível salvar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        kind = c.kind;
        value = "/antes.txt";
        f.gui.messages.clear();
        f.gui.answer = "/tmp/pedido\xe9.txt";
        finishes = 0;
        f.click(browse(), body());
        EXPECT_EQ(finishes, 0);
        EXPECT_EQ(value, "/antes.txt");
        ASSERT_EQ(f.gui.messages.size(), 1u);
        EXPECT_EQ(f.gui.messages[0],
                  std::string(c.title) + ": Caminho com caracteres inválidos (não é UTF-8): /tmp/pedido\uFFFD.txt");
    }
    f.gui.messages.clear();
    // The fake still holds the invalid answer from the last case. Calling save_dialog without the
    // row shows that it refuses the name and reports it by itself.
    f.frame([&] { EXPECT_FALSE(save_dialog(f.gui, "sem-nome.txt")); });
    EXPECT_EQ(f.gui.messages.size(), 1u);
}

// With the pointer elsewhere the outline uses colour 6 and colour 9 is absent; hovering brings in
// colour 9. The button is 30 by 26 and its right side meets the end of the row at 420.
TEST_F(PathFieldTest, BrowseButtonOutlineAndTooltip) {
    f.move(ImVec2(300, 400), body());
    auto described = described_item(ItemRole::Button, "Procurar: Esquerda");
    ASSERT_TRUE(described);
    EXPECT_FLOAT_EQ(described->max.x - described->min.x, 30);
    EXPECT_FLOAT_EQ(described->max.y - described->min.y, 26);
    EXPECT_FLOAT_EQ(described->max.x, 420);
    EXPECT_FALSE(test::has_colour(f.draw_list(), f.palette.u32(9)));
    EXPECT_TRUE(test::has_colour(f.draw_list(), f.palette.u32(6)));
    f.move(browse(), body());
    f.frame(body());
    EXPECT_TRUE(test::has_colour(f.draw_list(), f.palette.u32(9)));
    // This is Dear ImGui's internal name for its first tooltip window. A window stays findable
    // after it was last shown, so Active is checked as well.
    ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    EXPECT_TRUE(tip && tip->Active);
}

class ToolbarTest : public ::testing::Test {
protected:
    WidgetFrame::Body body(std::string label, bool selected, bool enabled) {
        // The label and flags are copied because the lambda outlives this call; clicks is reached
        // through the fixture.
        return [=, this] {
            ImGui::SetCursorScreenPos(ImVec2(10, 10));
            if (toolbar_button(f.palette, IconId::Cross, label, selected, enabled, "Dica")) ++clicks;
        };
    }
    WidgetFrame f;
    int clicks = 0;
};

// The width is the label's width plus 14, but never below 50.
TEST_F(ToolbarTest, WidthFollowsTheLabel) {
    f.frame([] {});
    EXPECT_FLOAT_EQ(toolbar_button_width("Tudo"), 50);
    const std::string long_label = "Sincronizar agora";
    ImFont* font = font_of(FontFamily::Proportional, 12);
    const float text = font->CalcTextSizeA(12, FLT_MAX, 0, long_label.c_str()).x;
    // At 36 or less the minimum of 50 would apply, since 36 + 14 = 50, and the check below would
    // not exercise the formula.
    ASSERT_GT(text, 36);
    EXPECT_FLOAT_EQ(toolbar_button_width(long_label), text + 14);

    f.frame(body(long_label, false, true));
    auto d = described_item(ItemRole::Button, long_label);
    ASSERT_TRUE(d);
    EXPECT_FLOAT_EQ(d->max.x - d->min.x, text + 14);
    EXPECT_FLOAT_EQ(d->max.y - d->min.y, 46);
}

TEST_F(ToolbarTest, EnabledButtonClicksAndFillsOnlyUnderThePointer) {
    f.move(ImVec2(300, 300), body("Tudo", false, true));
    EXPECT_FALSE(test::has_colour(f.draw_list(), f.palette.u32(1)));
    f.click(ImVec2(30, 30), body("Tudo", false, true));
    EXPECT_EQ(clicks, 1);
    // The pointer still rests on the button after the click, so the hover fill is present.
    EXPECT_TRUE(test::has_colour(f.draw_list(), f.palette.u32(1)));
    EXPECT_TRUE(test::has_colour(f.draw_list(), f.palette.u32(9)));  // the icon's accent
}

// Disabling stops the click but leaves the selected fill, the outline and the tooltip; only the
// icon and label change to weaker colours. The description must report the button as disabled and
// selected at once.
TEST_F(ToolbarTest, DisabledButtonNeverClicksButKeepsItsLookAndTooltip) {
    auto disabled = body("Tudo", true, false);
    f.click(ImVec2(30, 30), disabled);
    f.click(ImVec2(30, 30), disabled);
    EXPECT_EQ(clicks, 0);
    f.frame(disabled);
    const ImDrawList* dl = f.draw_list();
    EXPECT_TRUE(test::has_colour(dl, f.palette.u32(10)));  // still filled as selected
    EXPECT_TRUE(test::has_colour(dl, f.palette.u32(9)));   // and outlined
    EXPECT_TRUE(test::has_colour(dl, f.palette.u32(6)));   // icon greyed
    EXPECT_TRUE(test::has_colour(dl, f.palette.u32(8)));   // label weak
    EXPECT_FALSE(test::has_colour(dl, f.palette.u32(7)));
    auto d = described_item(ItemRole::Button, "Tudo");
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->enabled);
    EXPECT_TRUE(d->selected);
    ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    EXPECT_TRUE(tip && tip->Active);
}

// Modifiers named by the shortcut must be held. An extra Shift is tolerated, so Ctrl+Shift+Z fires
// Ctrl+Z, but an extra Ctrl is not, so Ctrl+Alt+Down does not fire Alt+Down.
TEST(Shortcuts, ModifierRules) {
    WidgetFrame f;
    Config config;
    std::vector<AppAction> actions;
    ViewContext ctx{config, actions, nullptr, f.palette, true};
    struct Case {
        Modifiers shortcut;
        Key key;
        KeyPress press;
        bool fires;
    } cases[] = {
        {{.ctrl = true}, Key::Z, {Key::Z, {.ctrl = true, .shift = true}}, true},
        {{.ctrl = true}, Key::S, {Key::S, {.ctrl = true}}, true},
        {{.alt = true}, Key::Down, {Key::Down, {.ctrl = true, .alt = true}}, false},
        {{.alt = true}, Key::Down, {Key::Down, {.shift = true, .alt = true}}, true},
        {{}, Key::F3, {Key::F3, {.ctrl = true}}, false},
        {{.shift = true}, Key::F3, {Key::F3, {}}, false},
        {{}, Key::F3, {Key::F4, {}}, false},
    };
    for (const auto& c : cases) {
        bool fired = false;
        f.gui.key_queue.push(c.press);
        f.frame([&] { fired = shortcut_pressed(ctx, f.gui, c.shortcut, c.key); });
        EXPECT_EQ(fired, c.fires) << static_cast<int>(c.key);
    }
}

// Both F3 presses match, as the extra Shift is ignored. The first call takes them together and
// still yields 1, so the second call finds nothing.
TEST(Shortcuts, TakesEveryMatchingPressOnce) {
    WidgetFrame f;
    Config config;
    std::vector<AppAction> actions;
    ViewContext ctx{config, actions, nullptr, f.palette, true};
    f.gui.key_queue.push({Key::F3, {}});
    f.gui.key_queue.push({Key::N, {}});
    f.gui.key_queue.push({Key::F3, {.shift = true}});
    int first = 0, second = 0;
    std::size_t left = 0;
    f.frame([&] {
        first = shortcut_pressed(ctx, f.gui, {}, Key::F3);
        second = shortcut_pressed(ctx, f.gui, {}, Key::F3);
        left = f.gui.key_queue.presses().size();
    });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(left, 1u);  // the N stays for others
}

// Three things block a shortcut: the context's keyboard flag, a text field being edited, and a
// modal dialog on top. A blocked press must stay queued, so that whoever owns the keyboard can
// still read it.
TEST(Shortcuts, BlockedPressesStayInTheInput) {
    WidgetFrame f;
    Config config;
    std::vector<AppAction> actions;
    ViewContext ctx{config, actions, nullptr, f.palette, true};
    std::string text;
    bool dialog = false;
    // Starts as true so that the first false result can only come from the body having run.
    bool fired = true;
    std::size_t left = 0;
    auto body = [&] {
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        ImGui::SetNextItemWidth(200);
        ImGui::InputText("##texto", &text);
        if (dialog) modal_dialog(f.gui, "Pergunta", {"Fechar"}, [] { ImGui::TextUnformatted("corpo"); });
        // Pushed inside the body so that each frame, including those run by a click, has a fresh
        // press. Presses do not pile up between frames, which is why a blocked one leaves exactly
        // 1.
        f.gui.key_queue.push({Key::S, {.ctrl = true}});
        fired = shortcut_pressed(ctx, f.gui, {.ctrl = true}, Key::S);
        left = f.gui.key_queue.presses().size();
    };

    ctx.keyboard_enabled = false;  // an application dialog is pending
    f.frame(body);
    EXPECT_FALSE(fired);
    EXPECT_EQ(left, 1u);
    ctx.keyboard_enabled = true;

    f.click(ImVec2(50, 20), body);  // typing in the field
    EXPECT_FALSE(fired);
    EXPECT_EQ(left, 1u);
    f.click(ImVec2(500, 500), body);
    f.frame(body);
    EXPECT_TRUE(fired);

    dialog = true;  // a dialog window on top since the last frame
    // The first frame puts the dialog up and the second sees it as already on top; only the last
    // result is kept.
    f.frames(2, body);
    EXPECT_FALSE(fired);
    EXPECT_EQ(left, 1u);
}

// The range is character width times longest line, minus the view width, plus 60, and never
// negative. Lines count up to 2000 characters: 8 * 2000 - 400 + 60 = 15660, the same for 5000. Ten
// characters give 80 - 400 + 60 = -260, which becomes 0.
TEST(HScroll, RangeAndClamping) {
    EXPECT_FLOAT_EQ(hscroll_range(8, 5000, 400), hscroll_range(8, 2000, 400));
    EXPECT_FLOAT_EQ(hscroll_range(8, 2000, 400), 8 * 2000 - 400 + 60);
    EXPECT_FLOAT_EQ(hscroll_range(8, 10, 400), 0);

    WidgetFrame f;
    float offset = 50;
    int drawn = 0;
    float range_seen = 0;
    std::size_t longest = 10;
    auto body = [&] {
        hscroll_strip(offset, longest, 400, [&](float& o, float range) {
            ++drawn;
            range_seen = range;
            ImGui::SetNextItemWidth(300);
            ImGui::SliderFloat("##h", &o, 0, range);
        });
    };
    f.frame(body);
    EXPECT_EQ(drawn, 0);  // nothing to scroll: no strip and back to 0 at once
    EXPECT_FLOAT_EQ(offset, 0);

    longest = 5000;
    offset = 1e9f;
    // One frame pulls the huge offset back to the end of the range, and the pointer stays over the
    // area for the wheel steps below.
    f.move(ImVec2(450, 350), body);
    EXPECT_EQ(drawn, 1);
    const float m = font_of(FontFamily::Monospace, 13.5f)->CalcTextSizeA(13.5f, FLT_MAX, 0, "m").x;
    EXPECT_FLOAT_EQ(range_seen, m * 2000 - 400 + 60);
    EXPECT_FLOAT_EQ(offset, range_seen);

    offset = 500;
    // A notch moves 50 points and a positive value scrolls left: 500 - 2 * 50 = 400. Dear ImGui
    // clears the wheel at the end of a frame, so each step below starts from zero.
    ImGui::GetIO().MouseWheelH = 2;  // two notches over the area
    f.frame(body);
    EXPECT_FLOAT_EQ(offset, 400);
    ImGui::GetIO().MouseWheel = -1;  // Shift turns the vertical wheel
    ImGui::GetIO().KeyShift = true;
    f.frame(body);
    ImGui::GetIO().KeyShift = false;
    EXPECT_FLOAT_EQ(offset, 450);
    // A hundred notches would move 5000 points, far past the start, so the offset stops at 0.
    ImGui::GetIO().MouseWheelH = 100;
    f.frame(body);
    EXPECT_FLOAT_EQ(offset, 0);
}

TEST(Cells, TextIsClippedToTheCellAndAligned) {
    WidgetFrame f;
    const ImVec2 a(100, 100), b(200, 120);
    ImVec4 clip;
    float right_edge = 0, left_edge = 1e9f, top = 1e9f, bottom = 0;
    f.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // Covers the left half of the cell, so the test can tell a clip that is intersected with
        // the current one from a clip that replaces it.
        dl->PushClipRect(ImVec2(150, 0), ImVec2(900, 700), true);
        // Remembering the buffer size limits the measurements to the vertices this text adds.
        const int first = dl->VtxBuffer.Size;
        cell_text(dl, a, b, "12.345", FontFamily::Monospace, 13.5f, f.palette[7], true);
        for (int i = first; i < dl->VtxBuffer.Size; ++i) {
            right_edge = std::max(right_edge, dl->VtxBuffer[i].pos.x);
            top = std::min(top, dl->VtxBuffer[i].pos.y);
            bottom = std::max(bottom, dl->VtxBuffer[i].pos.y);
        }
        // Keeps the clip of the last command that draws something, which is the text just added.
        // Commands without elements are skipped, and the loop has to run before the next text is
        // drawn.
        for (const ImDrawCmd& cmd : dl->CmdBuffer)
            if (cmd.ElemCount > 0) clip = cmd.ClipRect;
        dl->PopClipRect();
        const int second = dl->VtxBuffer.Size;
        cell_text(dl, a, b, "nome", FontFamily::Proportional, 12.0f, f.palette[7], false);
        for (int i = second; i < dl->VtxBuffer.Size; ++i) left_edge = std::min(left_edge, dl->VtxBuffer[i].pos.x);
    });
    // The clip is the cell within the painter's clip.
    EXPECT_FLOAT_EQ(clip.x, 150);
    EXPECT_FLOAT_EQ(clip.y, 100);
    EXPECT_FLOAT_EQ(clip.z, 200);
    EXPECT_FLOAT_EQ(clip.w, 120);
    // Right-aligned text ends about 6 points inside the cell's edge at 200, and left-aligned text
    // begins about as far from 100. The ranges allow for the blank margin around glyphs.
    EXPECT_LE(right_edge, 194.5f);
    EXPECT_GT(right_edge, 191.0f);
    EXPECT_GE(left_edge, 104.0f);
    EXPECT_LT(left_edge, 106.0f);
    EXPECT_NEAR((top + bottom) / 2, 110, 2.0f);
}

// The error flag moves the title from colour 7 to colour 12, while the detail text uses colour 8.
TEST(MessagePanel, TitleColourFollowsTheErrorFlag) {
    WidgetFrame f;
    f.frame([&] { message_panel(f.palette, "Nada para mostrar", "Escolha dois arquivos.", false); });
    EXPECT_TRUE(test::has_colour(f.draw_list(), f.palette.u32(7)));
    EXPECT_TRUE(test::has_colour(f.draw_list(), f.palette.u32(8)));
    EXPECT_FALSE(test::has_colour(f.draw_list(), f.palette.u32(12)));
    float title_top = 0;
    f.frame([&] {
        message_panel(f.palette, "Erro", "Não foi possível ler.", true);
        title_top = 1e9f;
        const ImDrawList* dl = ImGui::GetWindowDrawList();
        for (const ImDrawVert& v : dl->VtxBuffer)
            if (v.col == f.palette.u32(12)) title_top = std::min(title_top, v.pos.y);
    });
    EXPECT_TRUE(test::has_colour(f.draw_list(), f.palette.u32(12)));
    // A space of 28 % of the 700-point height comes first.
    EXPECT_NEAR(title_top, 196, 8);
}

}  // namespace
}  // namespace miravel
