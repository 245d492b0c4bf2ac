// The merge tab in the App without a window: keys, toolbar, rows and the
// dialogs.

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "ui/harness.h"
#include "ui/core/sessions.h"
#include "ui/textmerge/textmerge.h"
#include "ui/widgets/accessibility.h"

namespace miravel {
namespace {

using test::Headless;
using test::read_file;
using test::TempDir;
using test::write_file;

// The flags are positional: Ctrl is the first and Alt the third, so swapping fields in Modifiers
// would silently change which shortcut each test presses.
constexpr Modifiers kCtrl{true, false, false};
constexpr Modifiers kAlt{false, false, true};

// Each test drives a real App through Headless and then reads the tab's public state. The App owns
// the tab, so the reference from open() is good only while that tab stays open.
class MergeTab : public ::testing::Test {
protected:
    // The files differ from the base in two places, four equal lines apart, so they load as two
    // separate conflicts. The right's extra "novo" falls inside the second conflict. The launched
    // session is the tab at index 1, and the cast to a reference throws if another kind of tab is
    // there.
    TextMergeView& open(bool with_output = true) {
        write_file(dir.file("esq.txt"), "a\nL1\nc\nd\ne\nf\nL2\nh\n");
        write_file(dir.file("base.txt"), "a\nB1\nc\nd\ne\nf\nB2\nh\n");
        write_file(dir.file("dir.txt"), "a\nR1\nc\nd\ne\nf\nR2\nh\nnovo\n");
        StartupRequest req;
        Session s;
        s.kind = SessionKind::TextMerge;
        s.paths = {dir.file("esq.txt"), dir.file("base.txt"), dir.file("dir.txt")};
        if (with_output) s.output = dir.file("saida.txt");
        req.launch = s;
        App& app = h.start(req);
        h.frames(3);
        return dynamic_cast<TextMergeView&>(*app.tabs().at(1));
    }
    // Runs one frame after the press so that the tab has handled the key before the test reads its
    // state.
    void key(Key k, Modifiers m = {}) {
        h.press(k, m);
        h.frame();
    }
    // A missing button records a failure but does not stop the test. The point outside the window
    // then keeps the following click from landing on some other control.
    ImVec2 button(const std::string& label) {
        auto item = described_item(ItemRole::Button, label);
        EXPECT_TRUE(item) << label;
        return item ? item->centre() : ImVec2(-100, -100);
    }

    Headless h;
    TempDir dir;
};

TEST_F(MergeTab, KeysDecideWalkUndoAndSave) {
    TextMergeView& tab = open();
    ASSERT_TRUE(tab.loaded);
    EXPECT_EQ(tab.title(), "Mesclar esq.txt ↔ dir.txt");
    const std::size_t first = tab.selected;
    // Loading has already selected the first conflict, so the keys below can decide it without any
    // navigation.
    ASSERT_EQ(tab.hunks[first].kind, ChunkKind::Conflict);
    key(Key::Num1, kCtrl);
    EXPECT_EQ(tab.hunks[first].choice, ChunkChoice::Left);
    key(Key::Down, kAlt);
    const std::size_t second = tab.selected;
    ASSERT_GT(second, first);
    key(Key::Num3, kCtrl);
    EXPECT_EQ(tab.hunks[second].choice, ChunkChoice::Right);
    // The second conflict is the last one, so the selection has nowhere to go and the tab reports
    // that in its status.
    key(Key::Down, kAlt);
    EXPECT_EQ(tab.status, "Não há outro trecho nessa direção.");
    key(Key::Z, kCtrl);
    EXPECT_EQ(tab.hunks[second].choice, ChunkChoice::Undecided);
    key(Key::Y, kCtrl);
    EXPECT_EQ(tab.hunks[second].choice, ChunkChoice::Right);
    key(Key::Up, kAlt);
    EXPECT_EQ(tab.selected, first);
    key(Key::Num2, kCtrl);
    EXPECT_EQ(tab.hunks[first].choice, ChunkChoice::Base);
    key(Key::S, kCtrl);
    // The first conflict took the base (B1) and the second the right (R2). "novo" comes along
    // because it belongs to the second conflict's right side.
    EXPECT_EQ(read_file(dir.file("saida.txt")), "a\nB1\nc\nd\ne\nf\nR2\nh\nnovo\n");
    EXPECT_FALSE(tab.has_unsaved_changes());
    EXPECT_EQ(tab.status, "Saída salva: " + dir.file("saida.txt"));
}

TEST_F(MergeTab, ToolbarChoicesFilterAndSaveConfirmation) {
    TextMergeView& tab = open();
    h.click(button("Usar direita"));
    EXPECT_EQ(tab.hunks[tab.selected].choice, ChunkChoice::Right);
    // A second choice on the same hunk replaces the first one; the selection has not moved in
    // between.
    h.click(button("E depois D"));
    EXPECT_EQ(tab.hunks[tab.selected].choice, ChunkChoice::LeftThenRight);
    h.click(button("Mudanças"));
    h.frame();
    EXPECT_EQ(tab.filter, TextMergeFilter::Changes);
    EXPECT_TRUE(described_item(ItemRole::Button, "Mudanças")->selected);
    h.click(button("Tudo"));
    EXPECT_EQ(tab.filter, TextMergeFilter::All);
    // One conflict is left undecided: saving asks; Escape cancels, and
    // the next Ctrl+S asks again.
    key(Key::S, kCtrl);
    ASSERT_EQ(tab.prompt.kind, TextMergePrompt::Kind::ConfirmSave);
    // The key press only sets the prompt; one more frame gives the dialog the chance to be drawn
    // before the test looks for it.
    h.frame();
    EXPECT_TRUE(h.dialog_visible("Confirmar gravação"));
    key(Key::Escape);
    EXPECT_EQ(tab.prompt.kind, TextMergePrompt::Kind::None);
    h.frame();
    key(Key::S, kCtrl);
    ASSERT_EQ(tab.prompt.kind, TextMergePrompt::Kind::ConfirmSave);
    h.frame();
    auto ok = h.dialog_button("Confirmar gravação", {"Salvar assim mesmo", "Cancelar"}, 0);
    ASSERT_TRUE(ok);
    h.click(*ok);
    // The decided conflict writes L1 then R1. The undecided one falls back to its base lines, B2
    // and h, which is why the right's "novo" is absent.
    EXPECT_EQ(read_file(dir.file("saida.txt")), "a\nL1\nR1\nc\nd\ne\nf\nB2\nh\n");
    h.frames(2);
    // Keys wait while a dialog is open: F5 when dirty asks first.
    key(Key::Num1, kCtrl);
    key(Key::F5);
    EXPECT_EQ(tab.prompt.kind, TextMergePrompt::Kind::ConfirmReload);
    const auto choice = tab.hunks[tab.selected].choice;
    // With the reload question open, Ctrl+3 must not reach the hunk, so the choice stays what it
    // was before the press.
    key(Key::Num3, kCtrl);
    EXPECT_EQ(tab.hunks[tab.selected].choice, choice);
    h.frames(2);
    auto discard = h.dialog_button("Recarregar", {"Descartar e recarregar", "Cancelar"}, 0);
    ASSERT_TRUE(discard);
    h.click(*discard);
    EXPECT_FALSE(tab.has_unsaved_changes());
    // Reloading drops every decision, the saved ones included. The output went to a separate file,
    // so the three inputs still give the same two conflicts.
    EXPECT_EQ(textmerge_count_undecided(tab), 2u);
}

// After a failed load the decided hunks stay in memory but out of view:
// nothing decides, undoes or saves them; closing still asks.
TEST_F(MergeTab, AFailedLoadLeavesTheHiddenDecisionsAloneButClosingAsks) {
    TextMergeView& tab = open();
    key(Key::Num1, kCtrl);
    ASSERT_TRUE(tab.has_unsaved_changes());
    // Changing the path alone loads nothing. The missing base is met when F5 is confirmed, and
    // that is what leaves the old hunks behind a load error.
    tab.paths[1] = dir.file("falta.txt");
    key(Key::F5);
    h.frames(2);
    h.click(*h.dialog_button("Recarregar", {"Descartar e recarregar", "Cancelar"}, 0));
    ASSERT_TRUE(tab.load_error);
    h.frame();
    for (const char* label : {"Salvar saída", "Desfazer", "Usar base"}) {
        auto item = described_item(ItemRole::Button, label);
        ASSERT_TRUE(item) << label;
        EXPECT_FALSE(item->enabled) << label;
    }
    const auto hunks = tab.hunks;
    const auto stamp = tab.decision_stamp;
    // The click goes to a disabled button and the keys take the shortcut route, so both ways of
    // reaching the hidden decisions are tried against the copies taken above.
    h.click(button("Desfazer"));
    for (Key k : {Key::Z, Key::Y, Key::Num2, Key::Num3, Key::S}) key(k, kCtrl);
    EXPECT_EQ(tab.decision_stamp, stamp);
    EXPECT_EQ(tab.undo.size(), 1u);
    ASSERT_EQ(tab.hunks.size(), hunks.size());
    for (std::size_t i = 0; i < hunks.size(); ++i) EXPECT_EQ(tab.hunks[i].choice, hunks[i].choice) << i;
    EXPECT_FALSE(std::filesystem::exists(dir.file("saida.txt")));

    key(Key::W, kCtrl);
    // The question about closing belongs to the App and shows up in its pending modal, not in the
    // tab's own prompt.
    ASSERT_TRUE(h.app().pending_modal());
    EXPECT_TRUE(std::holds_alternative<modal::ConfirmCloseTab>(*h.app().pending_modal()));
}

TEST_F(MergeTab, ChunkEditorFromTheToolbar) {
    TextMergeView& tab = open();
    h.click(button("Editar trecho"));
    ASSERT_TRUE(tab.editor_text);
    // An undecided conflict opens the editor with its base lines, joined without a break after the
    // last one.
    EXPECT_EQ(*tab.editor_text, "B1");
    // Sets the editor's buffer directly in place of typing; the frames that follow let the dialog
    // appear so that its button can be found.
    tab.editor_text = "meu\ntexto";
    h.frames(2);
    auto apply = h.dialog_button("Editar o resultado do trecho", {"Aplicar", "Cancelar"}, 0);
    ASSERT_TRUE(apply);
    h.click(*apply);
    EXPECT_FALSE(tab.editor_text);
    EXPECT_EQ(tab.hunks[tab.selected].choice, ChunkChoice::Edited);
    EXPECT_EQ(line_texts(tab.hunks[tab.selected].edited), (std::vector<std::string>{"meu", "texto"}));
}

TEST_F(MergeTab, NotLoadedAndTinyWindows) {
    Session s = session_for_kind(SessionKind::TextMerge);
    App& app = h.start();
    app.open_session(s, false, h.gui());
    h.frames(2);
    auto& tab = dynamic_cast<TextMergeView&>(*app.tabs().back());
    EXPECT_FALSE(tab.loaded);
    EXPECT_EQ(tab.title(), "Mesclar Mesclar texto");
    key(Key::Num1, kCtrl);  // nothing to act on
    key(Key::S, kCtrl);
    // Before a load, neither deciding nor saving leaves a message: the shortcuts are ignored
    // rather than answered with an error.
    EXPECT_TRUE(tab.status.empty());
    EXPECT_FALSE(described_item(ItemRole::Button, "Salvar saída")->enabled);
    EXPECT_TRUE(described_item(ItemRole::Button, "Recarregar")->enabled);
    h.click(button("Mesclar"));  // three empty paths merge
    EXPECT_TRUE(tab.loaded);
    h.frame();
    EXPECT_TRUE(described_item(ItemRole::Button, "Salvar saída")->enabled);

    ImGuiIO& io = ImGui::GetIO();
    // There is nothing to assert here: the test passes if the layout gets through two frames at
    // each size, down to a single pixel.
    for (ImVec2 size : {ImVec2(200, 150), ImVec2(1, 1), ImVec2(1280, 181)}) {
        io.DisplaySize = size;
        h.frames(2);
    }
}

}  // namespace
}  // namespace miravel
