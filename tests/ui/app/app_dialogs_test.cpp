/*
 * Drives the modal dialogs through a headless window and checks what their answers do to tabs,
 * sessions and settings. The fixture begins with the home tab and one unsaved tab. Tests put a
 * modal into pending_modal(), run frames until it is laid out, then press Escape or click, and
 * read the outcome from the App. all_dialogs() pairs the modals with the titles and button labels
 * that the harness is given to find them, so a changed label has to be changed there too.
 */
#include "ui/app/app_dialogs.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <filesystem>

#include "ui/harness.h"
#include "ui/core/sessions.h"

namespace miravel {
namespace {

using test::FakeTab;
using test::Headless;

struct DialogCase {
    Modal modal;
    std::string title;
    std::vector<std::string> buttons;
};

// Button order matters: answer() picks a button by its index here, and the Escape test expects the
// last one to change nothing.
std::vector<DialogCase> all_dialogs() {
    return {
        {modal::ConfirmCloseTab{1}, "Alterações não salvas", {"Salvar", "Descartar", "Cancelar"}},
        {modal::ConfirmExit{}, "Sair do Miravel", {"Descartar e sair", "Cancelar"}},
        {modal::SaveSession{"Nome"}, "Salvar sessão", {"Salvar", "Cancelar"}},
        {modal::Help{}, "Como usar e atalhos", {"Fechar"}},
        {modal::About{}, "Sobre o Miravel", {"Fechar"}},
        {modal::Preferences{}, "Opções", {"Fechar"}},
        {modal::Message{"Preferências", "Texto"}, "Preferências", {"Entendi"}},
    };
}

class AppDialogs : public ::testing::Test {
protected:
    // Tab 0 is the home tab, so the unsaved tab gets index 1, the one used in ConfirmCloseTab{1}.
    // dirty_ is borrowed from the application and must not be used once a test has closed that
    // tab.
    void SetUp() override {
        h_.start();
        dirty_ = &h_.add_tab("notas.txt");
        dirty_->unsaved = true;
        Session s = session_for_kind(SessionKind::Text);
        s.paths = {"/a/x.txt", "/b/y.txt"};
        dirty_->sess = s;
        app().set_active(1);
    }
    App& app() { return h_.app(); }
    // Shows the dialog until it is on top and its size has settled.
    void show(Modal m) {
        app().pending_modal() = std::move(m);
        h_.frames(3);
    }
    // A failed ASSERT leaves just this helper; the calling test goes on and fails at its own
    // checks.
    void click_button(const DialogCase& d, std::size_t index) {
        auto at = h_.dialog_button(d.title, d.buttons, index);
        ASSERT_TRUE(at) << d.title;
        h_.click(*at);
    }
    // Finds title and buttons by the variant's index, not its content, so ConfirmCloseTab{9} uses
    // the same entry as ConfirmCloseTab{1}.
    void answer(Modal m, std::size_t index) {
        DialogCase d{m, "", {}};
        for (auto& c : all_dialogs())
            if (c.modal.index() == m.index()) d = c;
        // A message brings its own title, which has to be read before m is moved from.
        if (auto* msg = std::get_if<modal::Message>(&m)) d.title = msg->title;
        show(std::move(m));
        click_button(d, index);
    }

    Headless h_;
    FakeTab* dirty_ = nullptr;
};

TEST_F(AppDialogs, EscapeAndAClickBesideAnswerTheLastButton) {
    for (int how = 0; how < 2; ++how) {
        for (const DialogCase& d : all_dialogs()) {
            show(d.modal);
            ASSERT_TRUE(h_.dialog_visible(d.title)) << d.title;
            if (how == 0) {
                h_.press(Key::Escape);
                // frame() returns true when the window may close, so false shows that Escape did
                // not confirm the exit.
                EXPECT_FALSE(h_.frame());
            } else {
                // The point must stay clear of the dialogs; one that grew over it would take the
                // click and remain open.
                h_.click(ImVec2(10, 740));
            }
            EXPECT_FALSE(app().pending_modal()) << d.title;
            EXPECT_FALSE(app().close_confirmed());
            EXPECT_EQ(app().tabs().size(), 2u);
            EXPECT_EQ(dirty_->saves, 0);
            EXPECT_TRUE(app().config().sessions.empty());
            // The modal is already cleared, but its popup needs one more frame to disappear.
            h_.frame();
            EXPECT_FALSE(h_.dialog_visible(d.title));
        }
    }
}

// A dialog opened in a frame that the window draws only to settle (the
// release of a click on a menu entry) is whole once the window idles.
TEST_F(AppDialogs, EveryDialogIsWholeWhenTheWindowIdles) {
    for (const DialogCase& d : all_dialogs()) {
        h_.frame();  // the press
        app().pending_modal() = d.modal;
        EXPECT_LT(h_.idle(), 10) << d.title;  // settled, not cut off
        EXPECT_TRUE(h_.dialog_whole(d.title)) << d.title;
        h_.press(Key::Escape);
        h_.frame();
        h_.idle();
        EXPECT_FALSE(h_.dialog_visible(d.title)) << d.title;
    }

    // Closing the window with unsaved changes.
    h_.gui().close_request = true;
    // The unsaved tab makes the close guard raise ConfirmExit, so this dialog is opened from
    // within a frame and not by the test.
    h_.frame();
    h_.idle();
    EXPECT_TRUE(h_.dialog_whole("Sair do Miravel"));
    h_.press(Key::Escape);
    h_.frame();

    // Unticking the trash adds a line to the options.
    h_.frame();
    app().pending_modal() = modal::Preferences{};
    h_.idle();
    ASSERT_TRUE(h_.dialog_whole("Opções"));
    ImGuiWindow* body = nullptr;
    // The body has no known name, so it is recognised as an active child of a window whose name
    // begins with "##modal_".
    for (ImGuiWindow* w : GImGui->Windows)
        if (w->Active && w->ParentWindow && std::string(w->ParentWindow->Name).rfind("##modal_", 0) == 0) body = w;
    ASSERT_NE(body, nullptr);
    const float before = body->Size.y;
    ASSERT_TRUE(app().config().use_trash);
    // Half a frame height below the top edge is the middle of the first row, where the trash check
    // box sits.
    h_.click_and_idle(ImVec2(body->Pos.x + 8.0f, body->Pos.y + ImGui::GetFrameHeight() * 0.5f));
    EXPECT_FALSE(app().config().use_trash);
    EXPECT_GT(body->Size.y, before);
    EXPECT_TRUE(h_.dialog_whole("Opções"));
}

// Goes through discarding, saving, a save that leaves changes behind and a failing save. Closing a
// tab frees index 1 for the next one added, which is why the same index serves throughout.
TEST_F(AppDialogs, ConfirmCloseTabAnswers) {
    answer(modal::ConfirmCloseTab{1}, 1);  // Descartar
    EXPECT_EQ(app().tabs().size(), 1u);
    EXPECT_EQ(app().active(), 0u);

    // Saving closes the tab, so its count is kept outside it.
    int saved = 0;
    FakeTab& saves = h_.add_tab("salva");
    saves.unsaved = true;
    saves.on_save = [&saved] { ++saved; };
    answer(modal::ConfirmCloseTab{1}, 0);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(app().tabs().size(), 1u);

    FakeTab& stays = h_.add_tab("sem caminho");
    stays.unsaved = true;
    stays.save_clears = false;  // a cancelled save dialog: success, still unsaved
    // Success alone must not close the tab: it is still unsaved, and closing it would lose the
    // changes.
    answer(modal::ConfirmCloseTab{1}, 0);
    EXPECT_EQ(app().tabs().size(), 2u);
    EXPECT_FALSE(app().pending_modal());

    stays.save_error = "O arquivo mudou no disco. Volte à aba e confirme a gravação.";
    // The failure keeps the tab and puts a message with the save's own error text in place of the
    // question.
    answer(modal::ConfirmCloseTab{1}, 0);
    EXPECT_EQ(app().tabs().size(), 2u);
    ASSERT_TRUE(app().pending_modal());
    auto* m = std::get_if<modal::Message>(&*app().pending_modal());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->title, "Não foi possível salvar");
    EXPECT_EQ(m->text, *stays.save_error);

    app().pending_modal().reset();
    answer(modal::ConfirmCloseTab{9}, 1);  // no such tab: only closes
    EXPECT_EQ(app().tabs().size(), 2u);
    EXPECT_FALSE(app().pending_modal());
}

TEST_F(AppDialogs, DiscardAndExit) {
    // The tab stays unsaved; the confirmation alone lets the next frame return true.
    answer(modal::ConfirmExit{}, 0);
    EXPECT_TRUE(app().close_confirmed());
    EXPECT_TRUE(h_.frame());
}

TEST_F(AppDialogs, SaveSessionNamesAndOrders) {
    auto& sessions = app().config().sessions;
    for (const char* name : {"beta", "Projeto", "projeto"}) {
        Session s = session_for_kind(SessionKind::Folder);
        s.name = name;
        sessions.push_back(s);
    }
    answer(modal::SaveSession{"   "}, 0);  // only blanks: stays open, nothing saved
    EXPECT_TRUE(app().pending_modal());
    EXPECT_EQ(sessions.size(), 3u);
    EXPECT_FALSE(h_.config_written());

    app().pending_modal().reset();
    // Lets the closed popup go before the same dialog is opened again.
    h_.frame();
    answer(modal::SaveSession{" \u00a0Projeto\t"}, 0);
    EXPECT_FALSE(app().pending_modal());
    std::vector<std::string> names;
    for (const auto& s : sessions) names.push_back(s.name);
    // "Projeto" replaced, "projeto" kept; equal lower-cased names keep their order, the new one last.
    EXPECT_EQ(names, (std::vector<std::string>{"beta", "projeto", "Projeto"}));
    // The seeded sessions were of kind Folder, so Text and these paths prove that the active tab's
    // session replaced the old "Projeto".
    EXPECT_EQ(sessions.back().kind, SessionKind::Text);
    EXPECT_EQ(sessions.back().paths, (std::vector<std::string>{"/a/x.txt", "/b/y.txt"}));
    EXPECT_TRUE(h_.config_written());

    // "alfa" sorts before "beta", so the new entry comes first and the list grows to four.
    answer(modal::SaveSession{"Alfa"}, 0);
    EXPECT_EQ(sessions.front().name, "Alfa");

    app().set_active(0);  // the home tab has no session
    answer(modal::SaveSession{"Casa"}, 0);
    EXPECT_FALSE(app().pending_modal());
    EXPECT_EQ(sessions.size(), 4u);
}

TEST_F(AppDialogs, PreferencesWriteAtOnce) {
    show(modal::Preferences{});
    ImGuiWindow* dialog = nullptr;
    // The options dialog is the active modal window with a child; that first child is its
    // scrolling body, whose corner is the origin for the clicks below.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (w->Active && std::string(w->Name).rfind("##modal_", 0) == 0 && !w->DC.ChildWindows.empty()) dialog = w;
    ASSERT_NE(dialog, nullptr);
    const ImVec2 body = dialog->DC.ChildWindows[0]->Pos;

    // The list is empty before the click, so the write below does not depend on anything having
    // been removed.
    app().config().recent.clear();
    h_.click(ImVec2(body.x + 13, body.y + 62 + 13));  // "Limpar a lista de sessões recentes"
    EXPECT_TRUE(h_.config_written());
    EXPECT_TRUE(app().pending_modal());

    // With the file gone, the next check can succeed only through a second write.
    std::filesystem::remove(h_.config_file());
    h_.click(ImVec2(body.x + 13, body.y + 13));  // the Recycle Bin check box
    EXPECT_FALSE(app().config().use_trash);
    EXPECT_TRUE(h_.config_written());
    EXPECT_TRUE(app().pending_modal());  // still open
}

// Blanks outside ASCII, such as U+00A0, U+2003 and U+3000, are cut at both ends, while those
// inside the text stay. Text made of blanks alone becomes empty.
TEST(TrimWhiteSpace, UnicodeBlanks) {
    EXPECT_EQ(trim_white_space(" \t\u00a0Nome da sessão\u2003\n"), "Nome da sessão");
    EXPECT_EQ(trim_white_space("\u3000 "), "");
    EXPECT_EQ(trim_white_space("a  b"), "a  b");
}

}  // namespace
}  // namespace miravel
