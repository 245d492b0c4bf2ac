// The text comparison tab in the App without a window: keys in their order,
// the toolbar, row clicks, the row menu, the line editor, the map and the
// dialogs.

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <imgui_internal.h>

#include <chrono>
#include <filesystem>

#include "support/test_support.h"
#include "ui/harness.h"
#include "ui/textcmp/textcmp.h"
#include "ui/textcmp/textcmp_ui.h"
#include "ui/widgets/accessibility.h"

namespace miravel {
namespace {

using test::Headless;
using test::read_file;
using test::TempDir;
using test::write_file;

constexpr Modifiers kCtrl{true, false, false};
constexpr Modifiers kAlt{false, false, true};

class TextTab : public ::testing::Test {
protected:
    TextCompareView& open(std::string_view left, std::string_view right) {
        write_file(dir.file("a.txt"), left);
        write_file(dir.file("b.txt"), right);
        App& app = h.start_on(SessionKind::Text, {dir.file("a.txt"), dir.file("b.txt")});
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_Enter] = 40;  // as the SDL backend maps them
        io.KeyMap[ImGuiKey_Escape] = 41;
        h.frames(3);
        return dynamic_cast<TextCompareView&>(*app.tabs().at(1));
    }
    ImVec2 at(ItemRole role, const std::string& label) {
        auto item = described_item(role, label);
        EXPECT_TRUE(item) << label;
        return item ? item->centre() : ImVec2(-100, -100);
    }
    std::optional<ItemDescription> row(std::size_t r, std::string_view l, std::string_view rt) {
        return described_item(ItemRole::Row, fmt::format("Linha {}: {} | {}", r + 1, l, rt));
    }
    void key(Key k, Modifiers m = {}) {
        h.press(k, m);
        h.frame();
    }
    void enter() {
        ImGui::GetIO().KeysDown[40] = true;
        h.press(Key::Enter);
        h.frame();
        ImGui::GetIO().KeysDown[40] = false;
        h.frame();
    }

    Headless h;
    TempDir dir;
};

TEST_F(TextTab, KeysWalkCopyUndoAndMoveTheCursor) {
    TextCompareView& tab = open("a\nb\nc\nd\ne\nf\n", "a\nB\nc\nd\nE\nf\n");
    EXPECT_EQ(tab.cursor, 1u);
    key(Key::Down, kAlt);  // next hunk, not also one row down
    EXPECT_EQ(tab.cursor, 4u);
    key(Key::Up, kAlt);
    EXPECT_EQ(tab.cursor, 1u);
    key(Key::Up, kAlt);
    EXPECT_EQ(tab.status, "Não há anterior diferença.");
    key(Key::Right, kCtrl);
    EXPECT_EQ(tab.docs[1].lines[1].text, "b");
    EXPECT_TRUE(tab.has_unsaved_changes());
    key(Key::Z, Modifiers{true, true, false});  // Ctrl+Shift+Z also undoes
    EXPECT_FALSE(tab.has_unsaved_changes());
    key(Key::Y, kCtrl);
    EXPECT_TRUE(tab.has_unsaved_changes());
    key(Key::Down);
    EXPECT_EQ(tab.cursor, 2u);
    key(Key::Up);
    key(Key::Up);
    key(Key::Up);
    EXPECT_EQ(tab.cursor, 0u);
    key(Key::Enter);
    ASSERT_TRUE(tab.line_edit);
    EXPECT_EQ(tab.line_edit->side, 0);
    EXPECT_EQ(tab.line_edit->text, "a");
}

TEST_F(TextTab, SaveAndFindActWhileTheFindFieldHasTheKeyboard) {
    TextCompareView& tab = open("um\ndois\ntrês\n", "um\nDOIS\ntrês\n");
    key(Key::Right, kCtrl);
    ASSERT_TRUE(tab.dirty(1));
    key(Key::F, kCtrl);
    h.frames(3);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    const std::size_t cursor = tab.cursor;
    key(Key::Down);  // the arrows belong to the field
    EXPECT_EQ(tab.cursor, cursor);
    key(Key::S, kCtrl);
    EXPECT_FALSE(tab.dirty(1));
    EXPECT_EQ(read_file(dir.file("b.txt")), "um\ndois\ntrês\n");
    ImGui::GetIO().AddInputCharactersUTF8("TRÊ");
    h.frame();
    key(Key::F3);
    EXPECT_EQ(tab.status, "Encontrado na linha alinhada 3.");
    EXPECT_EQ(tab.cursor, 2u);
}

TEST_F(TextTab, ReloadQuestionHoldsTheKeysAndAnswers) {
    TextCompareView& tab = open("a\nb\n", "a\nc\n");
    key(Key::Right, kCtrl);
    key(Key::F5);
    EXPECT_EQ(tab.prompt.kind, TextPrompt::Kind::ConfirmReload);
    h.frames(3);
    EXPECT_TRUE(h.dialog_visible("Recarregar"));
    key(Key::Z, kCtrl);  // the tab's keys wait for the answer
    EXPECT_TRUE(tab.dirty(1));
    h.click(*h.dialog_button("Recarregar", {"Descartar e recarregar", "Cancelar"}, 1));
    EXPECT_EQ(tab.prompt.kind, TextPrompt::Kind::None);
    EXPECT_TRUE(tab.dirty(1));

    h.frame();  // the dialog's window is gone from the next frame on
    key(Key::F5, Modifiers{false, true, false});  // Shift+F5 also reloads
    EXPECT_EQ(tab.prompt.kind, TextPrompt::Kind::ConfirmReload);
    h.frames(3);
    h.click(*h.dialog_button("Recarregar", {"Descartar e recarregar", "Cancelar"}, 0));
    EXPECT_FALSE(tab.has_unsaved_changes());
    EXPECT_EQ(tab.docs[1].lines[1].text, "c");
    EXPECT_EQ(h.app().config().recent.size(), 1u);  // only the start remembered it
}

// After a failed load the edited documents stay in memory but out of view:
// neither the toolbar nor the keys undo or save them; closing still asks.
TEST_F(TextTab, AFailedLoadLeavesTheHiddenEditsAloneButClosingAsks) {
    TextCompareView& tab = open("a\nb\n", "a\nc\n");
    key(Key::Right, kCtrl);
    ASSERT_TRUE(tab.dirty(1));
    tab.paths[0] = dir.file("falta.txt");
    key(Key::F5);
    h.frames(3);
    h.click(*h.dialog_button("Recarregar", {"Descartar e recarregar", "Cancelar"}, 0));
    ASSERT_TRUE(tab.load_error);
    h.frame();
    for (const char* label : {"Salvar", "Desfazer", "Refazer", "Copiar →"}) {
        auto item = described_item(ItemRole::Button, label);
        ASSERT_TRUE(item) << label;
        EXPECT_FALSE(item->enabled) << label;
    }
    const auto edits = tab.edit_counts;
    const std::string status = tab.status;
    h.click(at(ItemRole::Button, "Desfazer"));
    h.click(at(ItemRole::Button, "Salvar"));
    for (Key k : {Key::Z, Key::Y, Key::S, Key::Left}) key(k, kCtrl);
    EXPECT_EQ(tab.edit_counts, edits);
    EXPECT_EQ(tab.undo.size(), 1u);
    EXPECT_TRUE(tab.dirty(1));
    EXPECT_EQ(read_file(dir.file("b.txt")), "a\nc\n");
    EXPECT_EQ(tab.status, status);  // no save message, no error

    key(Key::W, kCtrl);
    ASSERT_TRUE(h.app().pending_modal());
    EXPECT_TRUE(std::holds_alternative<modal::ConfirmCloseTab>(*h.app().pending_modal()));
}

TEST_F(TextTab, ClicksPickTheSideDoubleClicksEditTheLine) {
    TextCompareView& tab = open("um\ndois\n", "um\ndez\n");
    auto r = row(0, "um", "um");
    ASSERT_TRUE(r);
    h.click(ImVec2(r->max.x - 40, r->centre().y));
    EXPECT_EQ(tab.cursor, 0u);
    EXPECT_EQ(tab.active_side, 1);

    r = row(1, "dois", "dez");
    ASSERT_TRUE(r);
    const ImVec2 left_text(r->min.x + 120, r->centre().y);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = left_text;
    h.frame();
    for (int i = 0; i < 2; ++i) {
        io.MouseDown[0] = true;
        h.frame();
        io.MouseDown[0] = false;
        h.frame();
    }
    ASSERT_TRUE(tab.line_edit);
    EXPECT_EQ(tab.line_edit->side, 0);
    EXPECT_EQ(tab.active_side, 0);
    h.frames(3);
    EXPECT_TRUE(io.WantTextInput);
    io.AddInputCharactersUTF8("s");
    h.frame();
    enter();
    EXPECT_FALSE(tab.line_edit);
    EXPECT_EQ(tab.docs[0].lines[1].text, "doiss");
    EXPECT_TRUE(tab.dirty(0));

    // Ctrl+S saves the sides as they are and leaves the open edit open;
    // Escape then drops it.
    key(Key::Enter);
    ASSERT_TRUE(tab.line_edit);
    h.frames(3);
    io.AddInputCharactersUTF8("!");
    h.frame();
    key(Key::S, kCtrl);
    EXPECT_EQ(read_file(dir.file("a.txt")), "um\ndoiss\n");
    ASSERT_TRUE(tab.line_edit);
    EXPECT_EQ(tab.line_edit->text, "doiss!");
    io.KeysDown[41] = true;
    h.press(Key::Escape);
    h.frame();
    io.KeysDown[41] = false;
    h.frame();
    EXPECT_FALSE(tab.line_edit);
    EXPECT_EQ(tab.docs[0].lines[1].text, "doiss");
    EXPECT_FALSE(tab.has_unsaved_changes());
}

TEST_F(TextTab, NoShortcutActsUnderAnOpenRowMenu) {
    TextCompareView& tab = open("a\nb\n", "a\nc\n");
    auto r = row(1, "b", "c");
    ASSERT_TRUE(r);
    h.click(ImVec2(r->min.x + 120, r->centre().y), 1);
    h.frame();
    ASSERT_TRUE(described_item(ItemRole::Button, "Copiar trecho para a direita"));
    ASSERT_EQ(tab.cursor, 1u);
    key(Key::Right, kCtrl);
    key(Key::Down, kAlt);
    EXPECT_EQ(tab.docs[1].lines[1].text, "c");
    EXPECT_FALSE(tab.has_unsaved_changes());
    // Nor do the keys that act while typing.
    key(Key::F, kCtrl);
    EXPECT_FALSE(tab.focus_find);
    tab.find_text = "a";
    key(Key::F3);
    EXPECT_EQ(tab.cursor, 1u);  // row 0 holds "a"
    // The keys were dropped, not kept for later: with the menu closed the
    // next press acts once.
    h.key(Key::Escape);
    h.frames(2);
    EXPECT_FALSE(described_item(ItemRole::Button, "Copiar trecho para a direita"));
    key(Key::Right, kCtrl);
    EXPECT_EQ(tab.docs[1].lines[1].text, "b");
}

TEST_F(TextTab, AMenuChoiceIsDroppedWhenTheRowsChangedMeanwhile) {
    TextCompareView& tab = open("x\nb\nc\n", "a\nb\nc\n");
    key(Key::Right, kCtrl);  // right becomes x b c
    auto r = row(1, "b", "b");
    ASSERT_TRUE(r);
    h.click(ImVec2(r->min.x + 120, r->centre().y), 1);
    h.frame();
    ASSERT_TRUE(described_item(ItemRole::Button, "Excluir linha"));
    key(Key::Z, kCtrl);  // no shortcut acts under a menu
    EXPECT_EQ(tab.docs[1].lines[0].text, "x");
    textcmp_undo(tab);  // the rows change by other means while the menu is open
    EXPECT_EQ(tab.docs[1].lines[0].text, "a");
    h.click(at(ItemRole::Button, "Excluir linha"));
    EXPECT_EQ(tab.docs[0].lines.size(), 3u);
    EXPECT_EQ(tab.docs[1].lines.size(), 3u);

    // Unchanged rows: the choice acts.
    r = row(2, "c", "c");
    h.click(ImVec2(r->max.x - 40, r->centre().y), 1);
    h.frame();
    h.click(at(ItemRole::Button, "Copiar linha para a área de transferência"));
    EXPECT_STREQ(ImGui::GetClipboardText(), "c");
    r = row(2, "c", "c");
    h.click(ImVec2(r->max.x - 40, r->centre().y), 1);
    h.frame();
    h.click(at(ItemRole::Button, "Excluir linha"));
    EXPECT_EQ(tab.docs[1].lines.size(), 2u);
    EXPECT_EQ(tab.docs[0].lines.size(), 3u);
}

TEST_F(TextTab, HunkArrowsToolbarAndMap) {
    TextCompareView& tab = open("1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\n5\n6\n7\n8\nnove\n");
    h.click(at(ItemRole::Button, "Copiar este trecho para a direita"));
    EXPECT_EQ(tab.docs[1].lines[8].text, "9");
    EXPECT_EQ(tab.status, "Trecho copiado para a direita. Salve para gravar.");

    h.click(at(ItemRole::Button, "Diferenças"));
    EXPECT_EQ(tab.filter, LineFilter::Differences);
    h.click(at(ItemRole::Button, "Contexto"));
    EXPECT_TRUE(tab.context);
    EXPECT_EQ(tab.filter, LineFilter::Differences);
    h.click(at(ItemRole::Button, "Tudo"));
    EXPECT_FALSE(tab.context);
    h.click(at(ItemRole::Button, "Desfazer"));
    EXPECT_FALSE(tab.has_unsaved_changes());

    auto map = described_item(ItemRole::Button, "Mapa de diferenças");
    ASSERT_TRUE(map);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(map->centre().x, map->max.y - 1.0f);
    h.frame();
    io.MouseDown[0] = true;
    h.frame();
    EXPECT_EQ(tab.cursor, 7u);  // the whole part of 8 × a fraction just below 1
    io.MousePos.y += 40;  // dragged past the bottom
    io.MouseDown[0] = true;
    h.frame();
    EXPECT_EQ(tab.cursor, 8u);
    io.MouseDown[0] = false;
    h.frame();
    h.click(ImVec2(map->centre().x, map->min.y));
    EXPECT_EQ(tab.cursor, 0u);

    h.click(at(ItemRole::Button, "Regras"));
    h.frames(3);
    EXPECT_TRUE(h.dialog_visible("O que é diferença importante"));
    h.click(*h.dialog_button("O que é diferença importante", {"Aplicar", "Cancelar"}, 1));
    EXPECT_FALSE(tab.edited_rules);
}

TEST_F(TextTab, ABinaryFileOffersTheBinaryComparison) {
    TextCompareView& tab = open(std::string("a\0b", 3), "a\n");
    ASSERT_TRUE(tab.load_error);
    EXPECT_NE(tab.load_error->find("binário"), std::string::npos);
    h.click(at(ItemRole::Button, "Abrir como binário"));
    ASSERT_EQ(h.app().tabs().size(), 3u);
    EXPECT_EQ(h.app().tabs()[2]->session()->kind, SessionKind::Hex);
    EXPECT_EQ(h.app().tabs()[2]->session()->paths, (std::vector<std::string>{dir.file("a.txt"), dir.file("b.txt")}));
}

TEST_F(TextTab, APathOfADirtySideCannotChange) {
    TextCompareView& tab = open("a\n", "b\n");
    key(Key::Right, kCtrl);
    ASSERT_TRUE(tab.dirty(1));
    h.click(at(ItemRole::TextField, "Arquivo da direita"));
    ImGui::GetIO().AddInputCharactersUTF8("zz");
    h.frame();
    h.frame();
    EXPECT_EQ(tab.paths[1], dir.file("b.txt"));
    EXPECT_EQ(tab.status, "Salve ou desfaça as alterações antes de trocar o arquivo.");

    // A clean side's path commits: remembered, then loaded.
    key(Key::Z, kCtrl);
    write_file(dir.file("c.txt"), "c\n");
    h.app().config().recent.clear();
    ImGuiIO& io = ImGui::GetIO();
    tab.paths[1].clear();  // the harness maps no Backspace: start from an empty field
    h.click(at(ItemRole::TextField, "Arquivo da direita"));
    io.AddInputCharactersUTF8(dir.file("c.txt").c_str());
    h.frame();
    enter();
    EXPECT_EQ(tab.paths[1], dir.file("c.txt"));
    EXPECT_EQ(tab.docs[1].lines[0].text, "c");
    ASSERT_EQ(h.app().config().recent.size(), 1u);
    EXPECT_EQ(h.app().config().recent[0].paths[1], dir.file("c.txt"));
}

}  // namespace
}  // namespace miravel

namespace miravel {
namespace {

TEST_F(TextTab, LongLinesScrollSidewaysAndMarkTheWholeMap) {
    std::string left(10000, 'a'), right(10000, 'b');
    TextCompareView& tab = open(left, right);
    ASSERT_EQ(tab.rows.size(), 1u);
    ASSERT_EQ(tab.rows[0].kind, TextRowKind::Changed);
    const CharDiff diff = textcmp_cached_char_diff(tab, 0);
    EXPECT_EQ(diff.left, (std::vector<ByteRange>{{0, 10000}}));
    const auto& marks = textcmp_map_marks(tab);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].first, 0u);
    EXPECT_EQ(marks[0].end, 1u);
    EXPECT_EQ(marks[0].slot, 12);
    EXPECT_EQ(map_row_at(1, 1.0f), 0u);
    // The cursor's 2-point line does not stick out of the map at row 0.
    EXPECT_FLOAT_EQ(map_cursor_y(100.0f, 400.0f, 0, 1), 101.0f);
    EXPECT_FLOAT_EQ(map_cursor_y(100.0f, 400.0f, 1, 4), 200.0f);
    EXPECT_FLOAT_EQ(map_cursor_y(100.0f, 400.0f, 0, 0), 101.0f);

    // The strip scrolls both panes: the wheel with Shift moves the offset.
    auto r = described_item(ItemRole::Row, "Linha 1: " + std::string(1000, 'a') + " | " + std::string(1000, 'b'));
    ASSERT_TRUE(r);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = r->centre();
    io.MouseWheelH = -2.0f;
    h.frame();
    io.MouseWheelH = 0.0f;
    h.frame();
    EXPECT_GT(tab.hscroll, 0.0f);
}

}  // namespace
}  // namespace miravel

namespace miravel {
namespace {

TEST_F(TextTab, BodyStatesAndTheSideEditor) {
    TextCompareView& tab = open("um\ndois\n", "um\ndois\n");
    EXPECT_TRUE(row(0, "um", "um"));
    h.click(at(ItemRole::Button, "Diferenças"));
    EXPECT_FALSE(row(0, "um", "um"));  // "Nada para mostrar neste filtro"
    h.click(at(ItemRole::Button, "Tudo"));

    h.click(at(ItemRole::Button, "Editar texto (direita)"));
    ASSERT_TRUE(tab.side_editor);
    EXPECT_EQ(tab.side_editor->text, "um\ndois\n");
    h.frames(3);
    ASSERT_TRUE(h.dialog_visible("Editar o lado direito"));
    h.click(*h.dialog_button("Editar o lado direito", {"Aplicar", "Cancelar"}, 0));
    EXPECT_FALSE(tab.side_editor);
    EXPECT_TRUE(tab.undo.empty());  // unchanged text: no edit

    h.click(at(ItemRole::Button, "Editar texto (esquerda)"));
    tab.side_editor->text = "um\ntrês\n";
    h.frames(3);
    h.click(*h.dialog_button("Editar o lado esquerdo", {"Aplicar", "Cancelar"}, 0));
    EXPECT_EQ(tab.docs[0].lines[1].text, "três");
    EXPECT_TRUE(tab.dirty(0));

    // A failed load keeps the rows but shows the error; "Comparar" is only
    // offered before a load.
    tab.paths[1] = dir.file("falta.txt");
    textcmp_load_and_compare(tab);
    h.frame();
    EXPECT_FALSE(row(0, "um", "um"));
    EXPECT_FALSE(described_item(ItemRole::Button, "Comparar"));
}

TEST_F(TextTab, AnUnstartedTabComparesOnRequest) {
    h.start();
    write_file(dir.file("a.txt"), "a\nb\n");
    write_file(dir.file("b.txt"), "a\nc\n");
    Session s;
    s.kind = SessionKind::Text;
    s.paths = {dir.file("a.txt"), dir.file("b.txt")};
    h.app().open_session(s, false, h.gui());
    h.frames(2);
    auto& tab = dynamic_cast<TextCompareView&>(*h.app().tabs().back());
    EXPECT_FALSE(tab.loaded);
    h.click(at(ItemRole::Button, "Comparar"));
    EXPECT_TRUE(tab.loaded);
    h.frame();
    EXPECT_TRUE(row(0, "a", "a"));
}

}  // namespace
}  // namespace miravel

namespace miravel {
namespace {

// Clicking inside the open line editor moves its caret; the edit stays open
// with what was typed, and only a click elsewhere applies it.
TEST_F(TextTab, AClickInsideTheLineEditorKeepsItOpen) {
    TextCompareView& tab = open("um\ndois\n", "um\ndez\n");
    auto r = row(1, "dois", "dez");
    ASSERT_TRUE(r);
    textcmp_begin_line_edit(tab, 1, 0);
    h.frames(3);
    ImGuiIO& io = ImGui::GetIO();
    ASSERT_TRUE(io.WantTextInput);
    io.AddInputCharactersUTF8("X");
    h.frame();
    h.click(ImVec2(r->min.x + 54 + 5, r->centre().y));  // before the first letter
    h.frames(2);
    ASSERT_TRUE(tab.line_edit);
    EXPECT_TRUE(io.WantTextInput);
    io.AddInputCharactersUTF8("Y");
    h.frame();
    EXPECT_EQ(tab.line_edit->text, "YdoisX");
    EXPECT_EQ(tab.docs[0].lines[1].text, "dois");

    auto other = row(0, "um", "um");
    ASSERT_TRUE(other);
    h.click(ImVec2(other->max.x - 40, other->centre().y));
    EXPECT_FALSE(tab.line_edit);
    EXPECT_EQ(tab.docs[0].lines[1].text, "YdoisX");
}

// An edit whose row the wheel scrolls out of view has lost the keyboard: it
// is applied, not left open where Enter would replace it unseen.
TEST_F(TextTab, AnEditScrolledOutOfViewIsApplied) {
    std::string left, right;
    for (int i = 0; i < 200; ++i) left += fmt::format("linha {}\n", i);
    right = left + "fim\n";
    TextCompareView& tab = open(left, right);
    textcmp_begin_line_edit(tab, 0, 0);
    tab.scroll_to_cursor = true;
    tab.cursor = 0;
    h.frames(3);
    ImGuiIO& io = ImGui::GetIO();
    ASSERT_TRUE(io.WantTextInput);
    io.AddInputCharactersUTF8("!");
    h.frame();
    auto r = row(0, "linha 0", "linha 0");
    ASSERT_TRUE(r);
    io.MousePos = ImVec2(r->max.x - 40, r->centre().y);
    io.MouseWheel = -20.0f;
    h.frame();
    io.MouseWheel = 0.0f;
    h.frames(2);
    EXPECT_FALSE(row(0, "linha 0", "linha 0"));
    EXPECT_FALSE(tab.line_edit);
    EXPECT_EQ(tab.docs[0].lines[0].text, "linha 0!");
}

}  // namespace
}  // namespace miravel

namespace miravel {
namespace {

// The rules dialog by its check boxes: "Esconder…" acts at once and outlives
// "Cancelar"; the rule boxes and the alignment act only through "Aplicar",
// which compares again and leaves the cursor where it was.
TEST_F(TextTab, TheRulesDialogByItsCheckBoxes) {
    const char* title = "O que é diferença importante";
    const std::vector<std::string> buttons{"Aplicar", "Cancelar"};
    TextCompareView& tab = open("Um\ndois\ntrês\n", "um\ndois\nTRÊS\n");
    ASSERT_EQ(tab.rows[0].kind, TextRowKind::Changed);
    tab.cursor = 1;

    h.click(at(ItemRole::Button, "Regras"));
    h.frames(2);
    ASSERT_TRUE(h.dialog_visible(title));
    h.click(at(ItemRole::Button, "Maiúsculas e minúsculas"));
    h.click(at(ItemRole::Button, "Myers O(ND)"));
    h.click(at(ItemRole::Button, "Esconder diferenças sem importância (tratar como iguais)"));
    EXPECT_TRUE(tab.hide_unimportant);
    ASSERT_TRUE(tab.edited_rules);
    EXPECT_FALSE(tab.edited_rules->case_);
    EXPECT_EQ(tab.edited_rules->alignment, Alignment::Myers);
    EXPECT_TRUE(tab.rules.case_);  // nothing applied yet
    auto box = described_item(ItemRole::Button, "Maiúsculas e minúsculas");
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->selected);

    h.click(*h.dialog_button(title, buttons, 1));
    EXPECT_FALSE(tab.edited_rules);
    EXPECT_TRUE(tab.rules.case_);
    EXPECT_TRUE(tab.hide_unimportant);
    EXPECT_EQ(tab.rows[0].kind, TextRowKind::Changed);

    h.frame();
    h.click(at(ItemRole::Button, "Regras"));
    h.frames(2);
    h.click(at(ItemRole::Button, "Maiúsculas e minúsculas"));
    h.click(at(ItemRole::Button, "Myers O(ND)"));
    h.click(*h.dialog_button(title, buttons, 0));
    EXPECT_FALSE(tab.edited_rules);
    EXPECT_FALSE(tab.rules.case_);
    EXPECT_EQ(tab.rules.alignment, Alignment::Myers);
    EXPECT_EQ(tab.rows[0].kind, TextRowKind::Minor);
    EXPECT_EQ(tab.rows[2].kind, TextRowKind::Minor);
    EXPECT_EQ(tab.cursor, 1u);
    h.frame();
    EXPECT_EQ(tab.session()->text->alignment, Alignment::Myers);
}

}  // namespace
}  // namespace miravel

namespace miravel {
namespace {

// Ctrl+S over a file another program changed: the question holds the keys;
// "Cancelar" writes nothing, "Substituir mesmo assim" writes the side.
TEST_F(TextTab, TheChangedOnDiskQuestion) {
    const char* title = "O arquivo mudou no disco";
    const std::vector<std::string> buttons{"Substituir mesmo assim", "Cancelar"};
    TextCompareView& tab = open("a\n", "b\n");
    key(Key::Right, kCtrl);
    write_file(dir.file("b.txt"), "outro programa\n");
    std::filesystem::last_write_time(dir.file("b.txt"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    key(Key::S, kCtrl);
    h.frames(2);
    ASSERT_TRUE(h.dialog_visible(title));
    key(Key::Z, kCtrl);
    EXPECT_TRUE(tab.dirty(1));
    h.click(*h.dialog_button(title, buttons, 1));
    EXPECT_EQ(tab.prompt.kind, TextPrompt::Kind::None);
    EXPECT_EQ(read_file(dir.file("b.txt")), "outro programa\n");
    EXPECT_TRUE(tab.dirty(1));

    h.frame();
    key(Key::S, kCtrl);
    h.frames(2);
    h.click(*h.dialog_button(title, buttons, 0));
    EXPECT_EQ(read_file(dir.file("b.txt")), "a\n");
    EXPECT_FALSE(tab.dirty(1));
    EXPECT_EQ(tab.status, "Salvo: " + dir.file("b.txt"));
}

}  // namespace
}  // namespace miravel

namespace miravel {
namespace {

// Enter in the find field finds, and is not also taken as Enter on the rows.
TEST_F(TextTab, EnterInTheFindFieldFinds) {
    TextCompareView& tab = open("um\ndois\ntrês\n", "um\ndois\ntrês\n");
    key(Key::F, kCtrl);
    h.frames(2);
    enter();  // an empty field finds nothing
    EXPECT_EQ(tab.status, "");
    key(Key::F, kCtrl);
    h.frames(2);
    ImGui::GetIO().AddInputCharactersUTF8("DOIS");
    h.frame();
    enter();
    EXPECT_EQ(tab.status, "Encontrado na linha alinhada 2.");
    EXPECT_EQ(tab.cursor, 1u);
    EXPECT_FALSE(tab.line_edit);
}

}  // namespace
}  // namespace miravel
