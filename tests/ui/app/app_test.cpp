/*
 * Drives the whole application without a real window. A test starts an App through the Headless
 * harness, queues input (keys, drops, close requests) or puts in a FakeTab, and runs frames. It
 * then checks the tabs, the pending dialog, the settings in memory and the settings file on disk.
 * Input queued between frames takes effect in the next h.frame(), whose return value tells whether
 * the window may close. A FakeTab's on_ui callback runs while the tab draws, so it can push
 * actions and record what a view would see. Settings files and environment changes must be in
 * place before h.start(), which reads them.
 */
#include "ui/app/app.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "settings/config_json.h"
#include "support/test_support.h"
#include "ui/harness.h"
#include "ui/app/menus.h"
#include "ui/core/modal_dialog.h"
#include "ui/core/sessions.h"
#include "ui/textcmp/textcmp.h"
#include "ui/textedit/textedit.h"

namespace miravel {
namespace {

using test::FakeTab;
using test::Headless;
using test::TempDir;
using test::write_file;

// False when no dialog is pending; the optional is tested first because dereferencing an empty one
// is undefined.
template <class M>
bool pending_is(App& app) {
    return app.pending_modal() && std::holds_alternative<M>(*app.pending_modal());
}

// Null both when nothing is pending and when the dialog is of another kind, so callers assert
// before reading it. The pointer goes into the app's own pending dialog: fetch it again after that
// is reset or replaced.
const modal::Message* pending_message(App& app) {
    return app.pending_modal() ? std::get_if<modal::Message>(&*app.pending_modal()) : nullptr;
}

// The session has no name, so titles and proposed names come from the two paths.
Session text_session(const std::string& a, const std::string& b) {
    Session s = session_for_kind(SessionKind::Text);
    s.paths = {a, b};
    return s;
}

TEST(App, StartsOnTheHomeTabAlone) {
    Headless h;
    App& app = h.start();
    ASSERT_EQ(app.tabs().size(), 1u);
    EXPECT_EQ(app.active(), 0u);
    EXPECT_EQ(app.tabs()[0]->title(), "Início");
    EXPECT_FALSE(app.tabs()[0]->session());
    EXPECT_FALSE(app.pending_modal());
    EXPECT_NE(app.logo(), nullptr);
    h.frames(3);
    EXPECT_EQ(h.gui().window_theme, false);
    EXPECT_FALSE(h.config_written());
}

// Everything up to the first h.frames() happens inside h.start(): the files are loaded, the
// session enters the recent list, and the requested theme is saved along with it.
TEST(App, LaunchSessionIsStartedRememberedAndSaved) {
    Headless h;
    TempDir files;
    write_file(files.file("a.txt"), "um\ndois\n");
    write_file(files.file("b.txt"), "um\n");
    StartupRequest req;
    req.launch = text_session(files.file("a.txt"), files.file("b.txt"));
    req.theme = true;
    App& app = h.start(req);
    ASSERT_EQ(app.tabs().size(), 2u);
    EXPECT_EQ(app.active(), 1u);
    EXPECT_EQ(app.tabs()[1]->title(), "a.txt ↔ b.txt");
    auto* tab = dynamic_cast<TextCompareView*>(app.tabs()[1].get());
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->loaded);  // read on the spot
    ASSERT_EQ(app.config().recent.size(), 1u);
    EXPECT_EQ(app.config().recent[0].paths, req.launch->paths);
    EXPECT_TRUE(app.config().dark);
    EXPECT_TRUE(h.config_written());
    EXPECT_NE(test::read_file(h.config_file()).find("\"dark\": true"), std::string::npos);
    h.frames(2);
    EXPECT_EQ(h.gui().window_theme, true);
}

// A theme is requested here as well, yet no settings file appears: without a started session
// nothing triggers a save.
TEST(App, SessionWithoutPathsOpensWithoutStarting) {
    Headless h;
    StartupRequest req;
    req.launch = session_for_kind(SessionKind::Folder);
    req.theme = true;
    App& app = h.start(req);
    ASSERT_EQ(app.tabs().size(), 2u);
    EXPECT_EQ(app.tabs()[1]->title(), "Comparar pastas");
    EXPECT_TRUE(app.config().recent.empty());
    EXPECT_FALSE(h.config_written());
}

TEST(App, EveryKindOpensItsTab) {
    Headless h;
    App& app = h.start();
    // The cast needs the kinds to be numbered from 0 without gaps, up to kSessionKindCount - 1.
    for (int k = 0; k < kSessionKindCount; ++k) {
        auto kind = static_cast<SessionKind>(k);
        // These sessions have no paths filled in, so even with true here none is started, which
        // the empty recent list at the end confirms.
        app.open_session(session_for_kind(kind), true, h.gui());
        ASSERT_EQ(app.active(), app.tabs().size() - 1);
        auto s = app.tabs().back()->session();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->kind, kind);
        EXPECT_EQ(s->paths.size(), kind_slot_count(kind));
        // The merge and synchronisation tabs put their word before the label.
        const bool merge = kind == SessionKind::FolderMerge || kind == SessionKind::TextMerge;
        const std::string word = merge ? "Mesclar " : kind == SessionKind::FolderSync ? "Sincronizar " : "";
        EXPECT_EQ(app.tabs().back()->title(), word + kind_label(kind));
        h.frame();
    }
    EXPECT_TRUE(app.config().recent.empty());
}

TEST(App, ViewTitlesUseNamesAndWords) {
    Headless h;
    App& app = h.start();
    // Text, folder and synchronisation tabs show the session's own name when it has one. Hex,
    // table, picture and editor tabs build the title from the paths even then, but session() must
    // still return the name.
    struct Case {
        SessionKind kind;
        std::string name;
        std::string title;
    } cases[] = {
        {SessionKind::Text, "Projeto", "Projeto"},       {SessionKind::Text, "", "a ↔ b"},
        {SessionKind::Folder, "Projeto", "Projeto"},     {SessionKind::FolderSync, "", "Sincronizar a ↔ b"},
        {SessionKind::FolderSync, "P", "P"},             {SessionKind::TextMerge, "", "Mesclar a ↔ b"},
        {SessionKind::FolderMerge, "", "Mesclar a ↔ b"}, {SessionKind::Hex, "Projeto", "a ↔ b"},
        {SessionKind::Table, "Projeto", "a ↔ b"},        {SessionKind::Picture, "Projeto", "a ↔ b"},
        {SessionKind::TextEdit, "Projeto", "a"},
    };
    for (const auto& c : cases) {
        Session s = session_for_kind(c.kind);
        s.name = c.name;
        s.paths.front() = "/x/a";
        // With a single slot, front and back are the same element, so it has to stay "/x/a". With
        // more than two slots the middle ones stay as created, and the title uses only the outer
        // two.
        s.paths.back() = s.paths.size() > 1 ? "/y/b" : "/x/a";
        app.open_session(s, false, h.gui());
        EXPECT_EQ(app.tabs().back()->title(), c.title) << static_cast<int>(c.kind);
        EXPECT_EQ(app.tabs().back()->session()->name, c.name);
    }
}

// Follows one capture through: 119 quiet frames, the request in frame 120, the file and the close
// in 121, and the window let go in 122.
TEST(App, ScreenshotModeCapturesWritesAndCloses) {
    Headless h;
    TempDir out;
    write_file(out.file("a.txt"), "a\n");
    write_file(out.file("b.txt"), "b\n");
    StartupRequest req;
    req.launch = text_session(out.file("a.txt"), out.file("b.txt"));
    req.screenshot = out.file("novas/pastas/shot.png");
    App& app = h.start(req);
    EXPECT_TRUE(app.config().recent.empty());  // compared, not remembered
    EXPECT_FALSE(app.config_path());
    EXPECT_TRUE(dynamic_cast<TextCompareView&>(*app.tabs()[1]).loaded);
    // The real tab is swapped only after it has proved that it loaded. The fake takes over index
    // 1, the active one, so that its unsaved state and its save action are put to the test.
    app.tabs()[1] = std::make_unique<FakeTab>("sujo");
    auto& fake = static_cast<FakeTab&>(*app.tabs()[1]);
    fake.unsaved = true;  // does not stop the closing
    fake.on_ui = [](ViewContext& ctx) { ctx.actions.push_back(SaveConfig{}); };  // nor is anything written

    for (int i = 1; i < 120; ++i) ASSERT_FALSE(h.frame());
    EXPECT_EQ(h.gui().capture_requests, 0);
    EXPECT_GE(h.gui().repaint->now.load(), 119);  // frames keep coming
    EXPECT_FALSE(h.frame());  // frame 120: asked for, delivered after rendering
    EXPECT_EQ(h.gui().capture_requests, 1);
    EXPECT_FALSE(h.frame());  // the picture is written and the close sent
    EXPECT_TRUE(app.close_confirmed());
    EXPECT_TRUE(h.frame());  // the guard lets the window go
    EXPECT_EQ(h.gui().capture_requests, 1);

    const std::string png = test::read_file(out.file("novas/pastas/shot.png"));
    // 33 bytes are the 8-byte PNG signature plus a whole IHDR chunk: 4 for the length, 4 for the
    // type, 13 of data and 4 for the checksum.
    ASSERT_GE(png.size(), 33u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // Width and height are big-endian 32-bit numbers at offsets 16 and 20. The explicit length 8
    // is needed because the literal begins with NUL bytes and would otherwise make an empty
    // string.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x04\0\0\0\x02", 8));  // 4 x 2
    // The bit depth is at offset 24 and the colour type right after it.
    EXPECT_EQ(png[25], 6);  // RGBA
    EXPECT_FALSE(h.config_written());
}

TEST(App, BusyTabDelaysTheCaptureUntilFrame3001) {
    Headless h;
    TempDir out;
    StartupRequest req;
    req.screenshot = out.file("shot.png");
    App& app = h.start(req);
    FakeTab& busy = h.add_tab("ocupada");
    // Never cleared, so the capture can come only from the limit on waiting: 3000 frames pass
    // without a request and the next one makes it.
    busy.busy = true;
    app.set_active(1);
    for (int i = 1; i < 3001; ++i) h.frame();
    EXPECT_EQ(h.gui().capture_requests, 0);
    h.frame();
    EXPECT_EQ(h.gui().capture_requests, 1);
    // The picture asked for in the previous frame is written in this one.
    h.frame();
    EXPECT_TRUE(std::filesystem::exists(out.file("shot.png")));
}

TEST(AppDeathTest, PictureThatNeverArrivesEndsWithCode2) {
    // In this style the child runs the test program afresh instead of continuing a forked copy,
    // which is the dependable way once threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits without running destructors, so it writes into a folder
    // of a fixed name that this process removes afterwards.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "miravel-death-screenshot";
    // The child must exit by itself within the 6001 frames. If the loop ran to its end, the
    // statement would return normally and the test would fail.
    EXPECT_EXIT(
        {
            std::filesystem::create_directories(dir);
            Headless h;
            StartupRequest req;
            req.screenshot = (dir / "shot.png").string();
            h.start(req);
            std::filesystem::remove_all(h.config_dir());  // read at start; never written in this mode
            for (int i = 0; i < 6001; ++i) {
                h.frame();
                // Cleared after every frame, so a picture never reaches the next one, whichever
                // frame asked for it.
                h.gui().capture = nullptr;  // the window never delivers
            }
        },
        ::testing::ExitedWithCode(2), "A captura da janela não foi entregue.");
    std::filesystem::remove_all(dir);
}

TEST(App, ClosingTabsMovesTheActiveIndex) {
    Headless h;
    App& app = h.start();
    h.add_tab("A");
    h.add_tab("B");
    app.set_active(2);
    // Closing a tab before the active one moves the index from 2 to 1, so that B stays the tab
    // shown.
    app.close_tab(1);
    ASSERT_EQ(app.tabs().size(), 2u);
    EXPECT_EQ(app.active(), 1u);
    EXPECT_EQ(app.tabs()[1]->title(), "B");

    h.add_tab("C");
    app.set_active(2);
    app.close_tab(2);  // the active tab: the one before it is shown
    EXPECT_EQ(app.active(), 1u);
    EXPECT_EQ(app.tabs()[1]->title(), "B");

    // The home tab can be neither closed nor removed, and an index past the end is ignored.
    app.close_tab(0);
    app.close_tab(7);
    app.remove_tab(0);
    EXPECT_EQ(app.tabs().size(), 2u);
    app.set_active(0);
    app.close_tab(1);  // before nothing active: home stays shown
    EXPECT_EQ(app.active(), 0u);
    EXPECT_EQ(app.tabs().size(), 1u);
}

TEST(App, ClosingAskedOrRefused) {
    Headless h;
    App& app = h.start();
    FakeTab& running = h.add_tab("copiando");
    running.file_op = true;
    // Unsaved as well, to show that a running file operation is refused outright before any
    // question about changes is asked.
    running.unsaved = true;
    FakeTab& dirty = h.add_tab("sujo");
    dirty.unsaved = true;

    app.close_tab(1);
    const modal::Message* m = pending_message(app);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->title, "Operação em andamento");
    EXPECT_EQ(m->text, "Aguarde a operação de arquivos terminar ou pare-a antes de fechar a aba.");
    // The new question replaces the message still pending from the call before.
    app.close_tab(2);
    ASSERT_TRUE(pending_is<modal::ConfirmCloseTab>(app));
    EXPECT_EQ(std::get<modal::ConfirmCloseTab>(*app.pending_modal()).index, 2u);
    EXPECT_EQ(app.tabs().size(), 3u);
}

TEST(App, CloseGuardAsksAboutFileOperationsFirst) {
    Headless h;
    App& app = h.start();
    // The unsaved tab comes first in the row on purpose: a guard that stopped at the first tab
    // with a problem would ask about the changes and miss the running operation.
    FakeTab& dirty = h.add_tab("sujo");
    dirty.unsaved = true;
    FakeTab& running = h.add_tab("copiando");
    running.file_op = true;
    // A dialog already open does not hold back the guard; its message takes the place of this one.
    app.pending_modal() = modal::About{};

    h.gui().close_request = true;
    EXPECT_FALSE(h.frame());
    const modal::Message* m = pending_message(app);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->title, "Operação em andamento");
    EXPECT_EQ(m->text, "Aguarde a operação de arquivos terminar ou pare-a antes de sair.");

    running.file_op = false;
    h.gui().close_request = true;
    EXPECT_FALSE(h.frame());
    EXPECT_TRUE(pending_is<modal::ConfirmExit>(app));

    dirty.unsaved = false;
    app.pending_modal().reset();
    h.gui().close_request = true;
    EXPECT_TRUE(h.frame());

    dirty.unsaved = true;
    // With the exit confirmed, the window may close although the tab is still unsaved.
    app.confirm_close();
    h.gui().close_request = true;
    EXPECT_TRUE(h.frame());
}

TEST(App, ApplicationShortcuts) {
    Headless h;
    App& app = h.start();
    h.add_tab("A");
    h.add_tab("B");
    app.set_active(2);

    h.press(Key::T, {.ctrl = true, .shift = true});
    h.frame();
    EXPECT_EQ(app.active(), 0u);

    h.press(Key::W, {.ctrl = true});  // on the home tab: nothing
    h.frame();
    EXPECT_EQ(app.tabs().size(), 3u);

    app.set_active(1);
    h.press(Key::W, {.ctrl = true});
    h.frame();
    EXPECT_EQ(app.tabs().size(), 2u);
    EXPECT_EQ(app.active(), 0u);

    h.press(Key::D, {.ctrl = true});  // Shift is required
    h.frame();
    EXPECT_FALSE(app.config().dark);
    app.set_active(1);
    FakeTab& b = static_cast<FakeTab&>(*app.tabs()[1]);
    // A value the callback would not leave by chance: if the tab were never drawn, the check for 0
    // would fail.
    std::size_t keys_seen = 99;
    b.on_ui = [&](ViewContext&) { keys_seen = h.gui().key_queue.presses().size(); };
    h.press(Key::D, {.ctrl = true, .shift = true});
    h.frame();
    EXPECT_EQ(keys_seen, 0u);  // taken before the tab drew
    EXPECT_TRUE(app.config().dark);
    EXPECT_NE(test::read_file(h.config_file()).find("\"dark\": true"), std::string::npos);
    h.press(Key::D, {.ctrl = true, .shift = true});
    h.frame();
    EXPECT_FALSE(app.config().dark);
    EXPECT_NE(test::read_file(h.config_file()).find("\"dark\": false"), std::string::npos);
    h.frame();
    EXPECT_EQ(h.gui().window_theme, false);

    // An extra modifier makes this a different key, so no help opens.
    h.press(Key::F1, {.ctrl = true});
    h.frame();
    EXPECT_FALSE(app.pending_modal());
    h.press(Key::F1);
    h.frame();
    EXPECT_TRUE(pending_is<modal::Help>(app));
}

TEST(App, ShortcutsAndDropsWaitForDialogs) {
    Headless h;
    App& app = h.start();
    TempDir dir;
    std::filesystem::create_directory(dir.file("p"));
    FakeTab& tab = h.add_tab("A");
    app.set_active(1);
    app.pending_modal() = modal::About{};
    // Both variables start at the opposite of what is expected, so the checks also prove that the
    // tab was drawn.
    bool keyboard = true;
    std::size_t keys_seen = 0;
    tab.on_ui = [&](ViewContext& ctx) {
        keyboard = ctx.keyboard_enabled;
        keys_seen = h.gui().key_queue.presses().size();
    };
    h.press(Key::T, {.ctrl = true});
    h.press(Key::F1);
    h.gui().drops = {dir.file("p")};
    h.frame();
    EXPECT_EQ(app.active(), 1u);
    EXPECT_EQ(app.tabs().size(), 2u);
    EXPECT_FALSE(keyboard);
    EXPECT_EQ(keys_seen, 2u);  // not taken, and not acted on
    EXPECT_TRUE(pending_is<modal::About>(app));

    // A tab's own dialog window blocks them too.
    app.pending_modal().reset();
    // The app itself has no pending dialog now, so the tab keeps its keyboard; the open window
    // alone must hold back the shortcut.
    tab.on_ui = [&](ViewContext& ctx) {
        keyboard = ctx.keyboard_enabled;
        (void)modal_dialog(h.gui(), "Diálogo da aba", {"Cancelar"}, [] {});
    };
    // The dialog's window has to exist before the key arrives, hence one frame ahead of the press.
    h.frame();
    h.press(Key::F1);
    h.frame();
    EXPECT_TRUE(keyboard);
    EXPECT_FALSE(app.pending_modal());
}

TEST(App, DroppedFiles) {
    Headless h;
    App& app = h.start();
    TempDir dir;
    std::filesystem::create_directory(dir.file("esq"));
    std::filesystem::create_directory(dir.file("dir"));
    write_file(dir.file("nota.txt"), "texto\n");

    // A single folder fills only the first slot. The comparison opens but does not start, so it is
    // neither remembered nor saved.
    h.gui().drops = {dir.file("esq")};
    h.frame();
    ASSERT_EQ(app.tabs().size(), 2u);
    auto s = app.tabs()[1]->session();
    EXPECT_EQ(s->kind, SessionKind::Folder);
    EXPECT_EQ(s->paths, (std::vector<std::string>{dir.file("esq"), ""}));
    EXPECT_TRUE(app.config().recent.empty());
    EXPECT_FALSE(h.config_written());

    h.gui().drops = {dir.file("esq"), dir.file("dir")};
    h.frame();
    ASSERT_EQ(app.tabs().size(), 3u);
    EXPECT_EQ(app.active(), 2u);
    EXPECT_EQ(app.tabs()[2]->session()->kind, SessionKind::Folder);
    ASSERT_EQ(app.config().recent.size(), 1u);
    EXPECT_EQ(app.config().recent[0].paths, (std::vector<std::string>{dir.file("esq"), dir.file("dir")}));
    EXPECT_TRUE(h.config_written());

    // A lone file goes to the editor, where one path is enough to start, so it becomes the second
    // recent entry.
    h.gui().drops = {dir.file("nota.txt")};
    h.frame();
    auto* editor = dynamic_cast<TextEditView*>(app.tabs().back().get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->buffer, "texto\n");
    EXPECT_EQ(app.config().recent.size(), 2u);
}

TEST(App, DroppedNamesThatAreNotTextOpenNothing) {
    Headless h;
    App& app = h.start();
    TempDir dir;
    // Each has a look-alike whose name holds U+FFFD where its bad byte is.
    write_file(dir.file("pedido\xe9.txt"), "pedido\n");
    // If the app opened a path by its display form, this other file would open without any error.
    // The tab count staying at 1 shows that it does not.
    write_file(dir.file("pedido\xef\xbf\xbd.txt"), "OUTRO\n");
    std::filesystem::create_directory(dir.file("pasta\xe9"));
    std::filesystem::create_directory(dir.file("pasta\xef\xbf\xbd"));
    write_file(dir.file("f.txt"), "f\n");
    // One bad name refuses the whole drop, even after a good one, as in the last two cases. In the
    // last, the good folder really is named with U+FFFD, so its path reads the same as the refused
    // one's display form.
    struct Drop {
        std::vector<std::string> paths;
        std::string named;  // the refused path's display form
    } drops[] = {
        {{dir.file("pedido\xe9.txt")}, dir.file("pedido\xef\xbf\xbd.txt")},
        {{dir.file("pasta\xe9")}, dir.file("pasta\xef\xbf\xbd")},
        {{dir.file("f.txt"), dir.file("pedido\xe9.txt")}, dir.file("pedido\xef\xbf\xbd.txt")},
        {{dir.file("pasta\xef\xbf\xbd"), dir.file("pasta\xe9")}, dir.file("pasta\xef\xbf\xbd")},
    };
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.named);
        h.gui().drops = d.paths;
        h.frame();
        EXPECT_EQ(app.tabs().size(), 1u);
        const modal::Message* m = pending_message(app);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->title, "Não foi possível abrir");
        EXPECT_EQ(m->text, "Caminho com caracteres inválidos (não é UTF-8): " + d.named);
        app.pending_modal().reset();
        h.frame();  // the message's window closes
    }
    EXPECT_TRUE(app.config().recent.empty());
    EXPECT_FALSE(h.config_written());
}

TEST(App, ActionsOfTheFrameAreCarriedOutInOrder) {
    Headless h;
    App& app = h.start();
    FakeTab& tab = h.add_tab("A");
    app.set_active(1);
    // The callback only queues actions; the tabs appear once the frame carries them out. The
    // setting is changed directly in the shared configuration, and SaveConfig then writes it.
    tab.on_ui = [&](ViewContext& ctx) {
        Session started = session_for_kind(SessionKind::Hex);
        started.paths = {"/x/a.bin", "/x/b.bin"};
        ctx.actions.push_back(OpenAndRun{started});
        Session edited = session_for_kind(SessionKind::Table);
        ctx.actions.push_back(Open{edited});
        ctx.config.use_trash = false;
        ctx.actions.push_back(SaveConfig{});
    };
    h.frame();
    // Without this, a further frame would open both tabs again. The reference stays valid while
    // the list of tabs grows because the list holds pointers.
    tab.on_ui = nullptr;
    ASSERT_EQ(app.tabs().size(), 4u);
    EXPECT_EQ(app.active(), 3u);  // the last one opened
    EXPECT_EQ(app.tabs()[2]->session()->kind, SessionKind::Hex);
    EXPECT_EQ(app.tabs()[3]->session()->kind, SessionKind::Table);
    EXPECT_EQ(app.config().recent.size(), 1u);  // only the started one
    EXPECT_TRUE(h.config_written());
}

TEST(App, ZoomStepsAndClamping) {
    Headless h;
    App& app = h.start();
    EXPECT_FLOAT_EQ(h.gui().zoom_value, 1.0f);
    zoom_step(app, h.gui(), 0.1f);
    EXPECT_EQ(h.gui().zoom_value, 1.0f + 0.1f);
    EXPECT_EQ(app.config().zoom, 1.0f + 0.1f);
    // Ten float additions of 0.1f to 1.0f end a hair above 2, and the upper limit turns that into
    // exactly 2.0f, which is why plain equality works here.
    for (int i = 0; i < 9; ++i) zoom_step(app, h.gui(), 0.1f);
    EXPECT_EQ(h.gui().zoom_value, 2.0f);
    // Removed so that the check below sees a new write and not the file left by earlier steps.
    std::filesystem::remove(h.config_file());
    zoom_step(app, h.gui(), 0.1f);
    EXPECT_EQ(h.gui().zoom_value, 2.0f);
    EXPECT_TRUE(h.config_written());  // written even when nothing changed
    h.frame();  // the atlas is rebuilt for the new zoom
    // The glyphs are built at twice the size and drawn at 1 / 2.0 = 0.5, so text stays sharp while
    // the layout keeps its units.
    EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 0.5f);

    // A step of zero means back to 1.0, not "no change".
    zoom_step(app, h.gui(), 0.0f);
    EXPECT_EQ(h.gui().zoom_value, 1.0f);
    // Three subtractions of 0.1f end just under 0.7f, and the lower limit brings the value back to
    // exactly 0.7f.
    for (int i = 0; i < 3; ++i) zoom_step(app, h.gui(), -0.1f);
    EXPECT_EQ(h.gui().zoom_value, 0.7f);
    zoom_step(app, h.gui(), -0.1f);
    EXPECT_EQ(h.gui().zoom_value, 0.7f);
    EXPECT_EQ(app.config().zoom, 0.7f);
    EXPECT_FLOAT_EQ(clamp_zoom(5.0f), 2.0f);
    EXPECT_FLOAT_EQ(clamp_zoom(0.1f), 0.7f);
}

TEST(App, FailedSaveIsReportedAsPreferences) {
    Headless h;
    TempDir dir;
    // A plain file stands where a parent folder is needed, so the settings folder cannot be
    // created whatever rights the test runs with.
    write_file(dir.file("arquivo"), "x");
    ::setenv("MIRAVEL_CONFIG_DIR", dir.file("arquivo/sub").c_str(), 1);
    App& app = h.start();
    app.config().dark = true;
    app.save_config();
    const modal::Message* m = pending_message(app);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->title, "Preferências");
    EXPECT_FALSE(m->text.empty());
}

TEST(App, StoredZoomIsLimitedButKept) {
    Headless h;
    Config stored;
    stored.zoom = 5.0f;
    write_file(h.config_file(), write_config_json(stored));
    App& app = h.start();
    // The limit applies to the zoom in use, not to the stored value: opening the app must not
    // rewrite the user's 5.0 as 2.0.
    EXPECT_FLOAT_EQ(h.gui().zoom_value, 2.0f);
    EXPECT_FLOAT_EQ(app.config().zoom, 5.0f);
    h.frame();
    EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 0.5f);
}

TEST(App, SettingsProblemsAtStart) {
    {
        Headless h;
        write_file(h.config_file(), "{ isto não é json");
        App& app = h.start();
        const modal::Message* m = pending_message(app);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->title, "Preferências");
        // Text that does not parse leaves the settings path set, unlike the unreadable locations
        // tested further down, where it is dropped.
        EXPECT_TRUE(app.config_path());
    }
}

// The top-left corner of the scrolling body of the dialog with that title.
std::optional<ImVec2> dialog_body(const std::string& title) {
    // Rebuilds the window name the dialog code makes from its title: the title's hash, seeded with
    // the hash of "modal", as eight hex digits. If that naming changes, the lookup finds nothing
    // and the caller's assertion fails.
    const ImGuiID id = ImHashStr(title.data(), title.size(), ImHashStr("modal"));
    char name[40];
    std::snprintf(name, sizeof name, "##modal_%08x", id);
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    // ImGui keeps windows from past frames, so finding one by name is not enough: it must also be
    // active and have a child, the first being the scrolling body.
    if (!w || !w->Active || w->DC.ChildWindows.empty()) return std::nullopt;
    return w->DC.ChildWindows[0]->Pos;
}

// A settings file that could not be read is left alone for the run, and
// every later save says that nothing was written.
TEST(App, SavesOfASettingsFileLeftAloneAreReported) {
    struct Case {
        const char* name;
        // Runs after the harness has set up its folder and before the app starts, since the
        // settings are read at start.
        std::function<void(Headless&)> spoil;
        std::string reason;
    } cases[] = {
        {"settings folder is a file",
         [](Headless& h) {
             const std::string plain = h.config_dir() + "/arquivo";
             write_file(plain, "x");
             ::setenv("MIRAVEL_CONFIG_DIR", plain.c_str(), 1);
         },
         "o caminho não é uma pasta"},
        {"settings file is a folder",
         [](Headless& h) { std::filesystem::create_directory(h.config_file()); },
         "o caminho é uma pasta, não um arquivo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Headless h;
        c.spoil(h);
        App& app = h.start();
        const modal::Message* m = pending_message(app);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->text, "Não foi possível ler as preferências: " + c.reason);
        const std::string refusal = "Não foi possível salvar as preferências: " + c.reason;

        // The first round dismisses the message from the start, the second the refusal left by the
        // first. Both must end in a new refusal, so reporting only the first failed save would not
        // pass.
        for (bool dark : {true, false}) {
            // The dialog must have been drawn before its button can be found and clicked.
            h.frames(2);
            auto ok = h.dialog_button("Preferências", {"Entendi"}, 0);
            ASSERT_TRUE(ok);
            h.click(*ok);
            ASSERT_FALSE(app.pending_modal());
            h.frame();  // the toolkit's popup closes a frame later
            h.press(Key::D, {.ctrl = true, .shift = true});
            h.frame();
            EXPECT_EQ(app.config().dark, dark);  // kept in memory all the same
            m = pending_message(app);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->title, "Preferências");
            EXPECT_EQ(m->text, refusal);
        }

        // A check box of the options: the message takes the dialog's place.
        app.pending_modal() = modal::Preferences{};
        h.frames(3);
        auto body = dialog_body("Opções");
        ASSERT_TRUE(body);
        // The offset from the body's corner lands inside the first check box; a change of padding
        // or of the order of the options moves the target.
        h.click(ImVec2(body->x + 13, body->y + 13));  // the Recycle Bin check box
        EXPECT_FALSE(app.config().use_trash);
        m = pending_message(app);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->text, refusal);

        EXPECT_FALSE(app.config_path());
        // In the second case a folder exists at this path, so only a regular file counts as
        // settings written.
        EXPECT_FALSE(h.config_written() && std::filesystem::is_regular_file(h.config_file()));
    }
}

// The order of choice is the session's own name, then the names from its paths, then the words for
// its kind when the paths are blank.
TEST(App, ProposedSessionNames) {
    Session named = text_session("/a/a.txt", "/b/b.txt");
    named.name = "Projeto";
    EXPECT_EQ(proposed_session_name(named), "Projeto");
    EXPECT_EQ(proposed_session_name(text_session("/a/a.txt", "/b/b.txt")), "a.txt ↔ b.txt");
    EXPECT_EQ(proposed_session_name(session_for_kind(SessionKind::FolderMerge)), "Mesclar pastas");
}

}  // namespace
}  // namespace miravel
