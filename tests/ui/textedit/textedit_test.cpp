// The editor on real files: bytes kept through open and save, the dominant
// ending after an edit, the 2 MiB limit, the path guard, the questions and
// characters above U+FFFF typed and saved through the field.

#include <gtest/gtest.h>

#include <thread>

#include "settings/records.h"
#include "support/test_support.h"
#include "ui/harness.h"
#include "ui/textedit/textedit.h"
#include "ui/widget_frame.h"
#include "ui/widgets/accessibility.h"

namespace miravel {
namespace {

using test::read_file;
using test::TempDir;
using test::WidgetFrame;
using test::write_file;

const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600

Session edit_session(const std::string& path) {
    Session s;
    s.kind = SessionKind::TextEdit;
    s.paths = {path};
    return s;
}

// The tab opened on a file as the application opens it with a start request.
std::unique_ptr<TextEditView> opened(const std::string& path) {
    auto tab = std::make_unique<TextEditView>(edit_session(path), true);
    textedit_open(*tab);
    return tab;
}

void tick() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

TEST(Editor, UneditedFilesSaveByteForByte) {
    const std::string cases[] = {
        "um\ndois\n",
        "um\r\ndois\r\n",
        "um\r\ndois\nrês\rquatro",
        "um\rdois\r",
        "\xEF\xBB\xBF" "com marca\n",
        std::string("\xFF\xFEu\0m\0\r\0\n\0", 10),
        std::string("\xFE\xFF\0u\0m\0\n", 8),
        "caf\xE9 \x80\r\n",  // Windows-1252
        "",
        "sem fim" + kEmoji,
    };
    TempDir d;
    for (const std::string& bytes : cases) {
        write_file(d.file("f.txt"), bytes);
        auto tab = opened(d.file("f.txt"));
        ASSERT_TRUE(tab->loaded) << tab->error.value_or("");
        EXPECT_EQ(tab->buffer.find("\r\n"), std::string::npos);
        EXPECT_FALSE(tab->has_unsaved_changes());
        test::DialogGui gui;
        ASSERT_TRUE(textedit_save(*tab, gui, false).ok());
        EXPECT_EQ(read_file(d.file("f.txt")), bytes);
        EXPECT_EQ(tab->status, "Salvo: " + d.file("f.txt"));
    }
}

TEST(Editor, AnEditGivesEveryLineTheDominantEnding) {
    TempDir d;
    write_file(d.file("f.txt"), "um\r\ndois\r\ntrês\n");
    auto tab = opened(d.file("f.txt"));
    EXPECT_EQ(tab->buffer, "um\ndois\ntrês\n");
    EXPECT_EQ(tab->document.encoding, TextEncoding::Utf8);
    tab->buffer = "um\ndois\ntrês\nquatro\n";
    EXPECT_TRUE(tab->has_unsaved_changes());
    test::DialogGui gui;
    ASSERT_TRUE(textedit_save(*tab, gui, false).ok());
    EXPECT_EQ(read_file(d.file("f.txt")), "um\r\ndois\r\ntrês\r\nquatro\r\n");
    EXPECT_FALSE(tab->has_unsaved_changes());
}

TEST(Editor, TwoMebibytesOpenOneByteMoreDoesNot) {
    TempDir d;
    write_file(d.file("limite.txt"), std::string(kEditorCap, 'x'));
    write_file(d.file("grande.txt"), std::string(kEditorCap + 1, 'x'));
    auto edge = opened(d.file("limite.txt"));
    EXPECT_TRUE(edge->loaded);
    EXPECT_EQ(edge->line_count, 1u);
    auto big = opened(d.file("grande.txt"));
    EXPECT_FALSE(big->loaded);
    EXPECT_EQ(big->error, "O editor abre arquivos de até 2 MB. Para arquivos maiores, use “Comparar texto”.");
    // A folder and binary content: the engine's messages.
    std::filesystem::create_directory(d.file("pasta"));
    EXPECT_EQ(opened(d.file("pasta"))->error, d.file("pasta") + " é uma pasta, não um arquivo");
    write_file(d.file("bin"), std::string("a\0b", 3));
    EXPECT_EQ(opened(d.file("bin"))->error, "o arquivo parece binário; use a comparação binária");
    // A tab opened without a start is an empty editable text.
    TextEditView fresh(edit_session(d.file("limite.txt")), false);
    EXPECT_TRUE(fresh.loaded);
    EXPECT_TRUE(fresh.buffer.empty());
}

TEST(Editor, LineCounts) {
    EXPECT_EQ(editor_line_count(""), 0u);
    EXPECT_EQ(editor_line_count("um\n"), 1u);
    EXPECT_EQ(editor_line_count("um\ndois"), 2u);
    EXPECT_EQ(editor_line_count("\n\n"), 2u);
}

TEST(Editor, ANewTextIsSavedWhereTheDialogSays) {
    TempDir d;
    TextEditView tab(edit_session(""), false);
    tab.buffer = "novo\n";
    test::DialogGui gui;
    // Cancelled: nothing written, success, also for the application's save.
    EXPECT_TRUE(tab.save_pending(gui).ok());
    ASSERT_EQ(gui.calls.size(), 1u);
    EXPECT_EQ(gui.calls[0].suggested_name, "sem-nome.txt");
    EXPECT_TRUE(tab.has_unsaved_changes());
    // A path that cannot be written is not adopted.
    gui.answer = d.file("falta/novo.txt");
    auto failed = textedit_save(tab, gui, false);
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(tab.document.path.empty());
    EXPECT_TRUE(tab.path.empty());
    gui.answer = d.file("novo.txt");
    ASSERT_TRUE(textedit_save(tab, gui, false).ok());
    // A text that had no line ending takes the engine's default, CRLF.
    EXPECT_EQ(read_file(d.file("novo.txt")), "novo\r\n");
    EXPECT_EQ(tab.path, d.file("novo.txt"));
    EXPECT_TRUE(tab.document.modified);
    EXPECT_FALSE(tab.has_unsaved_changes());
}

TEST(Editor, AFileChangedOnDiskIsNotOverwrittenWithoutAsking) {
    TempDir d;
    write_file(d.file("f.txt"), "um\n");
    auto tab = opened(d.file("f.txt"));
    tab->buffer = "meu\n";
    tick();
    write_file(d.file("f.txt"), "deles\n");
    test::DialogGui gui;
    auto pending = tab->save_pending(gui);
    ASSERT_FALSE(pending.ok());
    EXPECT_EQ(pending.error(), "O arquivo mudou no disco. Volte à aba e confirme a gravação.");
    EXPECT_TRUE(tab->changed_on_disk);
    EXPECT_EQ(read_file(d.file("f.txt")), "deles\n");
    tab->changed_on_disk = false;
    ASSERT_TRUE(textedit_save(*tab, gui, true).ok());
    EXPECT_EQ(read_file(d.file("f.txt")), "meu\n");
    // The new time is recorded: the next save goes through.
    tab->buffer = "meu de novo\n";
    ASSERT_TRUE(textedit_save(*tab, gui, false).ok());
    EXPECT_FALSE(tab->changed_on_disk);
    EXPECT_EQ(read_file(d.file("f.txt")), "meu de novo\n");
}

// The tab drawn in a window of its own, as the application draws it.
class EditorFrame : public ::testing::Test {
protected:
    WidgetFrame::Body body() {
        return [this] {
            ViewContext ctx{config, actions, nullptr, f.palette, true};
            tab->ui(f.gui, ctx);
        };
    }
    void key(Key k, Modifiers m = {}) {
        f.gui.key_queue.push(KeyPress{k, m});
        f.frame(body());
    }
    ImVec2 path_field() {
        auto item = described_item(ItemRole::TextField, "Arquivo");
        EXPECT_TRUE(item);
        return item ? item->centre() : ImVec2(-100, -100);
    }
    void select_all_and_type(const char* text) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_A] = 4;  // as the SDL backend maps it
        io.KeyCtrl = true;
        io.KeysDown[io.KeyMap[ImGuiKey_A]] = true;
        f.frame(body());
        io.KeyCtrl = false;
        f.type(text, body());
        f.frame(body());
    }

    WidgetFrame f;
    Config config;
    std::vector<AppAction> actions;
    TempDir d;
    std::unique_ptr<TextEditView> tab;
};

TEST_F(EditorFrame, AnEmojiSurvivesTypingAndSaving) {
    const std::string text = "a" + kEmoji + "b\nlinha\n";
    write_file(d.file("f.txt"), text);
    tab = opened(d.file("f.txt"));
    f.frame(body());
    f.click(ImVec2(450, 600), body());  // below the text: the caret goes to its end
    f.type(("x" + kEmoji).c_str(), body());
    f.frame(body());
    EXPECT_EQ(tab->buffer, text + "x" + kEmoji);
    EXPECT_EQ(tab->line_count, 3u);
    key(Key::S, Modifiers{true, false, false});  // also while the field has the keyboard
    EXPECT_EQ(read_file(d.file("f.txt")), text + "x" + kEmoji);
    EXPECT_EQ(tab->status, "Salvo: " + d.file("f.txt"));
}

TEST_F(EditorFrame, AnotherPathIsRefusedWhileDirtyAndF5Asks) {
    write_file(d.file("f.txt"), "um\n");
    write_file(d.file("g.txt"), "outro\n");
    tab = opened(d.file("f.txt"));
    tab->buffer = "editado\n";
    f.frame(body());
    f.click(path_field(), body());
    f.type("x", body());
    f.frame(body());
    EXPECT_EQ(tab->path, d.file("f.txt"));
    EXPECT_EQ(tab->status, "Salve as alterações antes de abrir outro arquivo.");
    EXPECT_EQ(tab->buffer, "editado\n");

    key(Key::F5);
    EXPECT_TRUE(tab->confirm_reload);
    key(Key::Escape);  // the last button: keeps the edits
    f.frame(body());
    EXPECT_FALSE(tab->confirm_reload);
    EXPECT_EQ(tab->buffer, "editado\n");
    key(Key::F5);
    f.frame(body());
    EXPECT_TRUE(tab->confirm_reload);
    tab->confirm_reload = false;

    // Clean: a typed path opens at Enter and goes to the recent list.
    tab->buffer = tab->saved_text;
    f.click(path_field(), body());
    select_all_and_type(d.file("g.txt").c_str());
    f.press_enter(body());
    f.frame(body());
    EXPECT_EQ(tab->buffer, "outro\n");
    ASSERT_EQ(config.recent.size(), 1u);
    EXPECT_EQ(config.recent[0].paths, (std::vector<std::string>{d.file("g.txt")}));
    ASSERT_FALSE(actions.empty());
}

TEST_F(EditorFrame, StatusLineAndTinyWindow) {
    write_file(d.file("f.txt"), std::string("\xFF\xFE", 2) + std::string("u\0m\0\n\0", 6));
    tab = opened(d.file("f.txt"));
    ImGui::GetIO().DisplaySize = ImVec2(200, 150);
    f.frames(3, body());
    ImGui::GetIO().DisplaySize = ImVec2(1, 1);
    f.frames(2, body());
    EXPECT_EQ(tab->line_count, 1u);
    EXPECT_EQ(tab->title(), "f.txt");
}

// A failed open keeps the edited text in memory but out of view: neither
// the toolbar nor Ctrl+S writes it; closing the tab still asks.
TEST(EditorTab, AFailedOpenLeavesTheHiddenTextAloneButClosingAsks) {
    TempDir d;
    write_file(d.file("f.txt"), "um\n");
    test::Headless h;
    App& app = h.start_on(SessionKind::TextEdit, {d.file("f.txt")});
    h.frames(3);
    auto& tab = dynamic_cast<TextEditView&>(*app.tabs().at(1));
    ASSERT_TRUE(tab.loaded);
    tab.buffer = "editado\n";
    std::filesystem::remove(d.file("f.txt"));
    tab.confirm_reload = true;
    h.frames(3);
    h.click(*h.dialog_button("Recarregar", {"Descartar e recarregar", "Cancelar"}, 0));
    ASSERT_TRUE(tab.error);
    h.frame();
    auto save = described_item(ItemRole::Button, "Salvar");
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->enabled);
    h.click(save->centre());
    h.press(Key::S, Modifiers{true, false, false});
    h.frame();
    EXPECT_FALSE(std::filesystem::exists(d.file("f.txt")));
    EXPECT_FALSE(tab.changed_on_disk);
    EXPECT_EQ(tab.buffer, "editado\n");

    h.press(Key::W, Modifiers{true, false, false});
    h.frame();
    ASSERT_TRUE(app.pending_modal());
    EXPECT_TRUE(std::holds_alternative<modal::ConfirmCloseTab>(*app.pending_modal()));
}

// Escape in the text ends the editing and nothing else: the typing stays,
// saved or not, and the unsaved mark and the next save follow it.
TEST(EditorTab, EscapeKeepsEverythingTyped) {
    TempDir d;
    write_file(d.file("f.txt"), "linha\n");
    test::Headless h;
    StartupRequest req;
    req.launch = edit_session(d.file("f.txt"));
    App& app = h.start(req);
    h.frames(3);
    auto& tab = dynamic_cast<TextEditView&>(*app.tabs().at(1));
    const Modifiers ctrl{true, false, false};
    auto type = [&](const char* text) {
        ImGui::GetIO().AddInputCharactersUTF8(text);
        h.frame();
    };
    auto marked = [&] { return described_item(ItemRole::Tab, "f.txt, alterações não salvas").has_value(); };
    h.click(ImVec2(590, 600));  // below the text: the caret goes to its end
    type("abc");
    h.key(Key::S, ctrl);
    h.frame();
    ASSERT_EQ(read_file(d.file("f.txt")), "linha\nabc");
    h.frame();  // the strip is drawn before the tab
    EXPECT_FALSE(marked());
    type("def");
    h.key(Key::Escape);
    h.frames(3);
    EXPECT_FALSE(ImGui::GetIO().WantTextInput);
    EXPECT_EQ(tab.buffer, "linha\nabcdef");
    EXPECT_TRUE(tab.has_unsaved_changes());
    EXPECT_TRUE(marked());
    EXPECT_EQ(tab.line_count, 2u);
    h.key(Key::S, ctrl);
    h.frame();
    EXPECT_EQ(read_file(d.file("f.txt")), "linha\nabcdef");
    EXPECT_FALSE(tab.has_unsaved_changes());
    h.frame();
    EXPECT_FALSE(marked());
}

}  // namespace
}  // namespace miravel
