// The program used from the keyboard alone, through the window's key path:
// Tab across the menu bar, the tab strip and the tab, Enter and Space on the
// focused item, the tabs' own keys only while no item shows the focus.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "support/test_support.h"
#include "ui/core/keyboard_focus.h"
#include "ui/core/sessions.h"
#include "ui/dirmerge/dirmerge.h"
#include "ui/folder/folder.h"
#include "ui/harness.h"
#include "ui/textcmp/textcmp.h"
#include "ui/textedit/textedit.h"
#include "ui/textmerge/textmerge.h"
#include "ui/widgets/accessibility.h"

namespace miravel {
namespace {

using test::Headless;
using test::read_file;
using test::TempDir;
using test::write_file;

constexpr Modifiers kShift{false, true, false};
constexpr Modifiers kAlt{false, false, true};
constexpr Modifiers kCtrl{true, false, false};
constexpr Modifiers kCtrlShift{true, true, false};

// Where the keyboard focus is, shown or not (a text field reached with Tab
// shows its caret instead).
std::optional<ImRect> focus_rect() {
    const ImGuiContext& g = *GImGui;
    if (g.NavId == 0 || !g.NavWindow) return std::nullopt;
    const ImRect rel = g.NavWindow->NavRectRel[g.NavLayer];
    const ImVec2 off = g.NavWindow->DC.CursorStartPos;
    return ImRect(ImVec2(rel.Min.x + off.x, rel.Min.y + off.y), ImVec2(rel.Max.x + off.x, rel.Max.y + off.y));
}

// The described item that has the keyboard focus, if any.
std::optional<ItemDescription> focused_item() {
    const auto r = focus_rect();
    if (!r) return std::nullopt;
    auto near = [](ImVec2 a, ImVec2 b) { return std::abs(a.x - b.x) < 1.0f && std::abs(a.y - b.y) < 1.0f; };
    for (const ItemDescription& d : described_items())
        if (near(d.min, r->Min) && near(d.max, r->Max)) return d;
    return std::nullopt;
}

bool focus_on(ItemRole role, const std::string& label) {
    auto f = focused_item();
    return f && f->role == role && f->label == label;
}

// The focused item has its centre at `at` (a dialog's button).
bool focus_at(ImVec2 at) {
    const auto r = focus_rect();
    return r && std::abs(r->GetCenter().x - at.x) < 1.0f && std::abs(r->GetCenter().y - at.y) < 1.0f;
}

class Keyboard : public ::testing::Test {
protected:
    void key(Key k, Modifiers m = {}) {
        h.key(k, m);
        h.frame();
    }
    // Tab (or Shift+Tab) until the item has the focus; false when a whole
    // round of the order never reaches it.
    bool tab_to(ItemRole role, const std::string& label, Modifiers m = {}) {
        return tab_until([&] { return focus_on(role, label); }, m);
    }
    bool tab_until(const std::function<bool()>& reached, Modifiers m = {}) {
        for (int i = 0; i < 80; ++i) {
            key(Key::Tab, m);
            if (reached()) return true;
        }
        return false;
    }
    void type(const std::string& text) {
        ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
        h.frame();
    }
    // A multi-line field is being edited: it takes Tab as text.
    static bool editing_text() { return GImGui->ActiveId != 0 && ImGui::IsActiveIdUsingKey(ImGuiKey_Tab); }
    // In the multi-line field being edited, Tab puts a tab at the caret (the
    // text is not selected, so nothing is replaced) and Shift+Tab stays.
    void tab_stays_in_text(const std::function<std::string()>& text, const std::string& expected) {
        const ImGuiID field = GImGui->ActiveId;
        key(Key::Tab);
        key(Key::Tab, kShift);
        h.frame();
        EXPECT_EQ(GImGui->ActiveId, field);
        EXPECT_EQ(text(), expected);
    }
    // The dialog's multi-line field comes first. In it Tab and Shift+Tab stay
    // with the text; Ctrl+Tab leaves it for "Aplicar", Ctrl+Shift+Tab comes
    // back, and from a button Ctrl+Tab moves on as Tab does, never opening the
    // toolkit's window switcher. Ends with "Aplicar" pressed.
    void walk_text_dialog(const std::string& title, const std::function<std::string()>& text) {
        h.frames(3);
        ASSERT_TRUE(h.dialog_visible(title));
        const std::vector<std::string> labels = {"Aplicar", "Cancelar"};
        const auto apply = h.dialog_button(title, labels, 0);
        const auto cancel = h.dialog_button(title, labels, 1);
        ASSERT_TRUE(apply && cancel);
        const std::string before = text();
        key(Key::Tab);
        h.frames(2);
        ASSERT_TRUE(editing_text());
        const ImGuiID field = GImGui->ActiveId;
        tab_stays_in_text(text, "\t" + before);

        key(Key::Tab, kCtrl);
        EXPECT_FALSE(editing_text());
        EXPECT_TRUE(focus_at(*apply));
        key(Key::Tab, kCtrl);
        EXPECT_TRUE(focus_at(*cancel));
        EXPECT_EQ(GImGui->NavWindowingTarget, nullptr);
        key(Key::Tab, kCtrlShift);
        key(Key::Tab, kCtrlShift);
        h.frames(2);
        EXPECT_EQ(GImGui->ActiveId, field);
        EXPECT_EQ(text(), "\t" + before);

        key(Key::Tab, kCtrl);
        key(Key::Tab);
        EXPECT_TRUE(focus_at(*cancel));
        key(Key::Tab, kShift);
        ASSERT_TRUE(focus_at(*apply));
        key(Key::Space);
        h.frames(2);
        EXPECT_FALSE(h.dialog_visible(title));
    }

    // The app started on a text comparison of two files with these texts.
    TextCompareView& start_text(const std::string& left, const std::string& right) {
        write_file(dir.file("a.txt"), left);
        write_file(dir.file("b.txt"), right);
        App& app = h.start_on(SessionKind::Text, {dir.file("a.txt"), dir.file("b.txt")});
        h.frames(3);
        return dynamic_cast<TextCompareView&>(*app.tabs().at(1));
    }

    // Three folders with one file changed on both sides, merged.
    FolderMergeView& open_folder_merge(App& app) {
        for (const char* side : {"L", "B", "R"}) std::filesystem::create_directories(dir.file(side));
        write_file(dir.file("B/a.txt"), "base\n");
        write_file(dir.file("L/a.txt"), "esquerda\n");
        write_file(dir.file("R/a.txt"), "direita\n");
        Session s = session_for_kind(SessionKind::FolderMerge);
        s.paths = {dir.file("L"), dir.file("B"), dir.file("R")};
        app.open_session(s, true, h.gui());
        return dynamic_cast<FolderMergeView&>(*app.tabs().back());
    }

    // Tab until the focus stands on the merge row's decision drop-down, just
    // left of its "Abrir texto" button.
    bool tab_to_decision_list() {
        auto open = described_item(ItemRole::Button, "Abrir texto");
        if (!open) return false;
        return tab_until([&] {
            auto f = focus_rect();
            return keyboard_focus_shown() && f && f->Max.x <= open->min.x && f->Min.y < open->max.y &&
                   f->Max.y > open->min.y;
        });
    }

    Headless h;
    TempDir dir;
};

TEST_F(Keyboard, OpenCompareCopyAndCloseWithTheKeyboardAlone) {
    write_file(dir.file("a.txt"), "um\ndois\ntrês\nquatro\n");
    write_file(dir.file("b.txt"), "um\nDOIS\ntrês\nQUATRO\n");
    App& app = h.start();
    h.frames(2);

    // A home card, opened with Enter.
    ASSERT_TRUE(tab_to(ItemRole::Card, "Comparar texto"));
    key(Key::Enter);
    ASSERT_EQ(app.tabs().size(), 2u);
    ASSERT_EQ(app.active(), 1u);
    auto& tab = dynamic_cast<TextCompareView&>(*app.tabs()[1]);
    h.frames(2);

    // The path fields: Tab puts the caret in them, Enter ends the path.
    ASSERT_TRUE(tab_to(ItemRole::TextField, "Arquivo da esquerda"));
    h.frames(2);
    EXPECT_TRUE(ImGui::GetIO().WantTextInput);
    type(dir.file("a.txt"));
    key(Key::Tab);  // leaves the field for its browse button
    EXPECT_TRUE(focus_on(ItemRole::Button, "Procurar: Arquivo da esquerda"));
    EXPECT_EQ(tab.paths[0], dir.file("a.txt"));
    key(Key::Tab);
    h.frames(2);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    type(dir.file("b.txt"));
    key(Key::Enter);
    h.frames(2);
    ASSERT_TRUE(tab.loaded);
    EXPECT_EQ(tab.cursor, 1u);

    // The tab's keys act while no item shows the focus.
    key(Key::Down, kAlt);
    EXPECT_EQ(tab.cursor, 3u);
    key(Key::Up, kAlt);
    EXPECT_EQ(tab.cursor, 1u);

    // A hunk arrow, pressed with Space.
    ASSERT_TRUE(tab_to(ItemRole::Button, "Copiar este trecho para a direita"));
    key(Key::Space);
    EXPECT_EQ(tab.docs[1].lines[1].text, "dois");
    ASSERT_TRUE(tab.has_unsaved_changes());
    h.frame();
    const std::string title = tab.title();
    EXPECT_TRUE(described_item(ItemRole::Tab, title + ", alterações não salvas"));

    // The tab's close button asks; the dialog's "Salvar" answers with Space.
    ASSERT_TRUE(tab_to(ItemRole::Button, "Fechar a aba " + title, kShift));
    key(Key::Enter);
    h.frames(2);
    ASSERT_TRUE(h.dialog_visible("Alterações não salvas"));
    EXPECT_EQ(app.tabs().size(), 2u);
    const auto salvar = h.dialog_button("Alterações não salvas", {"Salvar", "Descartar", "Cancelar"}, 0);
    ASSERT_TRUE(salvar);
    ASSERT_TRUE(tab_until([&] { return focus_at(*salvar); }));
    key(Key::Space);
    h.frames(2);
    EXPECT_EQ(app.tabs().size(), 1u);
    EXPECT_EQ(read_file(dir.file("b.txt")), "um\ndois\ntrês\nQUATRO\n");
}

TEST_F(Keyboard, TabStaysInsideAnOpenDialog) {
    h.start();
    h.app().pending_modal() = modal::ConfirmExit{};
    h.frames(3);
    ASSERT_TRUE(h.dialog_visible("Sair do Miravel"));
    const std::vector<std::string> labels = {"Descartar e sair", "Cancelar"};
    const auto leave = h.dialog_button("Sair do Miravel", labels, 0);
    const auto cancel = h.dialog_button("Sair do Miravel", labels, 1);
    ASSERT_TRUE(leave && cancel);
    for (int i = 0; i < 2; ++i) {
        key(Key::Tab);
        EXPECT_TRUE(focus_at(*leave));
        key(Key::Tab);
        EXPECT_TRUE(focus_at(*cancel));
    }
    key(Key::Tab, kShift);
    EXPECT_TRUE(focus_at(*leave));
    h.key(Key::Enter);
    h.frame();
    EXPECT_FALSE(h.app().pending_modal());
    EXPECT_TRUE(h.frame());  // the window closes
}

TEST_F(Keyboard, TheTabsKeysWaitWhileAButtonShowsTheFocus) {
    TextCompareView& tab = start_text("a\nb\nc\nd\n", "a\nB\nc\nD\n");
    ASSERT_EQ(tab.cursor, 1u);

    ASSERT_TRUE(tab_to(ItemRole::Button, "Próxima"));
    const ImGuiID focused = GImGui->NavId;
    key(Key::Down);
    h.frame();
    EXPECT_EQ(tab.cursor, 1u);  // the arrow moved the focus instead
    EXPECT_NE(GImGui->NavId, focused);
    EXPECT_TRUE(keyboard_focus_shown());
    key(Key::Enter);  // on the focused item, not a line edit
    EXPECT_FALSE(tab.line_edit);

    // Shortcuts with Ctrl or Alt still act, and do not also move the focus.
    ASSERT_TRUE(tab_to(ItemRole::Button, "Próxima"));
    key(Key::Down, kAlt);
    EXPECT_EQ(tab.cursor, 3u);
    EXPECT_TRUE(focus_on(ItemRole::Button, "Próxima"));

    // Escape hides the focus: the arrows are the rows' again.
    key(Key::Escape);
    EXPECT_FALSE(keyboard_focus_shown());
    key(Key::Up);
    EXPECT_EQ(tab.cursor, 2u);
    key(Key::Enter);
    EXPECT_TRUE(tab.line_edit);
}

// Vertices of the colour within `edge` points of the rectangle's border.
int border_vertices(const ItemDescription& item, ImU32 colour, float edge) {
    int n = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
            if (v.col != colour) continue;
            const bool inside = v.pos.x >= item.min.x && v.pos.x <= item.max.x && v.pos.y >= item.min.y &&
                                v.pos.y <= item.max.y;
            const bool near_edge = v.pos.x < item.min.x + edge || v.pos.x > item.max.x - edge ||
                                   v.pos.y < item.min.y + edge || v.pos.y > item.max.y - edge;
            if (inside && near_edge) ++n;
        }
    return n;
}

TEST_F(Keyboard, AFocusedToolbarButtonIsOutlinedInTheAccent) {
    start_text("a\n", "b\n");
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        h.app().config().dark = dark;
        h.frames(2);
        const ImU32 accent = palette_for(dark).u32(slot::kAccent);
        auto button = described_item(ItemRole::Button, "Recarregar");
        ASSERT_TRUE(button);
        EXPECT_EQ(border_vertices(*button, accent, 2.5f), 0);
        ASSERT_TRUE(tab_to(ItemRole::Button, "Recarregar"));
        EXPECT_GT(border_vertices(*button, accent, 2.5f), 8);
        key(Key::Escape);
        EXPECT_EQ(border_vertices(*button, accent, 2.5f), 0);
    }
}

TEST_F(Keyboard, AFolderRowIsSelectedWithSpace) {
    for (const char* side : {"L", "R"}) std::filesystem::create_directories(dir.file(side));
    write_file(dir.file("L/a.txt"), "1");
    write_file(dir.file("L/b.txt"), "1");
    write_file(dir.file("R/b.txt"), "22");
    App& app = h.start_on(SessionKind::Folder, {dir.file("L"), dir.file("R")});
    ASSERT_TRUE(test::settle(h, *app.tabs().at(1)));
    auto& tab = dynamic_cast<FolderView&>(*app.tabs().at(1));
    ASSERT_TRUE(tab_to(ItemRole::Row, "a.txt: só na esquerda"));
    key(Key::Down);  // the toolkit moves the focus between the rows
    h.frame();
    EXPECT_TRUE(focus_on(ItemRole::Row, "b.txt: diferente"));
    EXPECT_TRUE(tab.selection.empty());
    key(Key::Space);
    EXPECT_EQ(tab.selection, (std::set<std::string>{"b.txt"}));
    // The click gave the focus up: the list's own keys act.
    EXPECT_FALSE(keyboard_focus_shown());
    key(Key::Up);
    EXPECT_EQ(tab.selection, (std::set<std::string>{"a.txt"}));
}

TEST_F(Keyboard, TheEditorTakesTabAsTextAndCtrlTabLeavesIt) {
    write_file(dir.file("f.txt"), "ab\n");
    App& app = h.start_on(SessionKind::TextEdit, {dir.file("f.txt")});
    h.frames(3);
    auto& tab = dynamic_cast<TextEditView&>(*app.tabs().at(1));
    ASSERT_EQ(tab.buffer, "ab\n");
    // Reached with Tab, the editor is edited at once and keeps the next Tab,
    // put at the caret: the text is not selected, so nothing is replaced.
    for (int i = 0; i < 40 && !editing_text(); ++i) {
        key(Key::Tab);
        h.frames(2);
    }
    ASSERT_TRUE(editing_text());
    const ImGuiID field = GImGui->ActiveId;
    tab_stays_in_text([&] { return tab.buffer; }, "\tab\n");
    // Ctrl+Tab goes on to the next item, Ctrl+Shift+Tab comes back.
    key(Key::Tab, kCtrl);
    EXPECT_FALSE(editing_text());
    EXPECT_TRUE(keyboard_focus_shown());
    key(Key::Tab, kCtrlShift);
    h.frames(2);
    EXPECT_EQ(GImGui->ActiveId, field);
    EXPECT_EQ(tab.buffer, "\tab\n");
}

TEST_F(Keyboard, CtrlTabLeavesTheChunkEditor) {
    write_file(dir.file("esq.txt"), "a\nL1\nc\n");
    write_file(dir.file("base.txt"), "a\nB1\nc\n");
    write_file(dir.file("dir.txt"), "a\nR1\nc\n");
    App& app = h.start_on(SessionKind::TextMerge, {dir.file("esq.txt"), dir.file("base.txt"), dir.file("dir.txt")});
    h.frames(3);
    auto& tab = dynamic_cast<TextMergeView&>(*app.tabs().at(1));
    ASSERT_TRUE(tab.loaded);
    textmerge_open_chunk_editor(tab, tab.selected);
    ASSERT_TRUE(tab.editor_text);
    walk_text_dialog("Editar o resultado do trecho", [&] { return tab.editor_text.value_or("(fechado)"); });
    EXPECT_EQ(line_texts(tab.hunks[tab.selected].edited), (std::vector<std::string>{"\tB1"}));
}

TEST_F(Keyboard, CtrlTabLeavesTheSideEditor) {
    TextCompareView& tab = start_text("um\n", "dois\n");
    auto edit = described_item(ItemRole::Button, "Editar texto (direita)");
    ASSERT_TRUE(edit);
    h.click(edit->centre());
    ASSERT_TRUE(tab.side_editor);
    walk_text_dialog("Editar o lado direito",
                     [&] { return tab.side_editor ? tab.side_editor->text : std::string("(fechado)"); });
    EXPECT_EQ(line_texts(tab.docs[1].lines), (std::vector<std::string>{"\tdois"}));
}

TEST_F(Keyboard, AFolderMergeRowOpensItsTextWithSpace) {
    App& app = h.start();
    FolderMergeView& tab = open_folder_merge(app);
    ASSERT_TRUE(test::settle(h, tab));
    ASSERT_TRUE(tab.items);
    h.frame();
    // The row's drop-down comes first, its button next, by the arrows.
    ASSERT_TRUE(tab_to_decision_list());
    key(Key::Right);
    h.frame();
    ASSERT_TRUE(focus_on(ItemRole::Button, "Abrir texto"));
    const std::size_t tabs = app.tabs().size();
    key(Key::Space);
    EXPECT_EQ(app.tabs().size(), tabs + 1);
    EXPECT_EQ(app.tabs().back()->session()->kind, SessionKind::TextMerge);
}

// The application's keys wait while a row's menu or a bar menu is open, and
// act once it is closed.
TEST(AppKeys, WaitWhileAMenuIsOpen) {
    struct Case {
        const char* name;
        Key key;
        Modifiers mods;
    } keys[] = {
        {"Ctrl+W", Key::W, kCtrl},
        {"F1", Key::F1, {}},
        {"Ctrl+T", Key::T, kCtrl},
        {"Ctrl+Shift+D", Key::D, kCtrlShift},
    };
    TempDir dir;
    for (const char* side : {"L", "R"}) std::filesystem::create_directories(dir.file(side));
    write_file(dir.file("L/a.txt"), "1");
    for (bool row_menu : {true, false}) {
        for (const Case& c : keys) {
            SCOPED_TRACE(std::string(c.name) + (row_menu ? " under a row's menu" : " under the bar's menu"));
            Headless h;
            App& app = h.start_on(SessionKind::Folder, {dir.file("L"), dir.file("R")});
            ASSERT_TRUE(test::settle(h, *app.tabs().at(1)));
            h.frames(2);
            if (row_menu) {
                auto row = described_item(ItemRole::Row, "a.txt: só na esquerda");
                ASSERT_TRUE(row);
                h.click(row->centre(), 1);
            } else {
                h.click(ImVec2(24, 16));  // "Sessão"
            }
            h.frames(2);
            ASSERT_TRUE(any_popup_open());
            const bool dark = app.config().dark;
            h.key(c.key, c.mods);
            h.frames(2);
            EXPECT_TRUE(any_popup_open());
            EXPECT_EQ(app.tabs().size(), 2u);
            EXPECT_EQ(app.active(), 1u);
            EXPECT_FALSE(app.pending_modal());
            EXPECT_EQ(app.config().dark, dark);

            h.key(Key::Escape);
            h.frames(2);
            ASSERT_FALSE(any_popup_open());
            h.key(c.key, c.mods);
            h.frame();
            const bool acted = app.tabs().size() == 1u || app.active() == 0u || app.pending_modal().has_value() ||
                               app.config().dark != dark;
            EXPECT_TRUE(acted);
        }
    }
}

TEST_F(Keyboard, TheDecisionListOpensOnTheCurrentDecision) {
    App& app = h.start();
    FolderMergeView& tab = open_folder_merge(app);
    ASSERT_TRUE(test::settle(h, tab));
    ASSERT_TRUE(tab.items && tab.items->size() == 1u);
    MergeItem& item = tab.items->front();
    ASSERT_EQ(item.decision, MergeDecision::Manual);  // the last entry of the list
    h.frame();
    ASSERT_TRUE(tab_to_decision_list());
    // Opened and answered with Enter: the decision stays.
    key(Key::Space);
    h.frames(2);
    ASSERT_TRUE(any_popup_open());
    key(Key::Enter);
    h.frames(2);
    EXPECT_FALSE(any_popup_open());
    EXPECT_EQ(item.decision, MergeDecision::Manual);
    // The entry above it is the one ↑ reaches.
    ASSERT_TRUE(tab_to_decision_list());
    key(Key::Space);
    h.frames(2);
    key(Key::Up);
    h.frame();
    key(Key::Enter);
    h.frames(2);
    EXPECT_EQ(item.decision, MergeDecision::Exclude);
}

TEST_F(Keyboard, AShownFocusHidesWhileTheWindowIsNotFocused) {
    start_text("a\n", "b\n");
    const ImU32 accent = palette_for(false).u32(slot::kAccent);
    auto button = described_item(ItemRole::Button, "Recarregar");
    ASSERT_TRUE(button);
    ASSERT_TRUE(tab_to(ItemRole::Button, "Recarregar"));
    ASSERT_GT(border_vertices(*button, accent, 2.5f), 8);
    h.gui().focused = false;
    h.frames(2);
    EXPECT_FALSE(keyboard_focus_shown());
    EXPECT_EQ(border_vertices(*button, accent, 2.5f), 0);
    h.gui().focused = true;
    h.frame();
    EXPECT_TRUE(focus_on(ItemRole::Button, "Recarregar"));
    EXPECT_GT(border_vertices(*button, accent, 2.5f), 8);
    // A focus hidden by the user stays hidden when the window comes back.
    key(Key::Escape);
    h.gui().focused = false;
    h.frame();
    h.gui().focused = true;
    h.frame();
    EXPECT_FALSE(keyboard_focus_shown());
}

}  // namespace
}  // namespace miravel
