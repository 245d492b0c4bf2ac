// The folder tab in the running program: real folders, the confirmation
// dialog, runs on the worker, the trash, stopping, and the rules window.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/trash_home.h"
#include "support/test_support.h"
#include "ui/folder/folder.h"
#include "ui/folder/folder_model.h"
#include "ui/harness.h"
#include "ui/widget_frame.h"
#include <imgui_internal.h>
#include "ui/core/sessions.h"
#include "ui/widgets/accessibility.h"

namespace miravel {
namespace {

namespace fs = std::filesystem;
using test::Headless;
using test::settle;
using test::TempDir;
using test::write_file;

// The time is set after the write, because writing would stamp the file with the present, and the
// mode comes last so that a restrictive one cannot hinder the steps before it. A larger hours_ago
// makes an older file.
void put(const std::string& path, std::string_view bytes, int hours_ago, fs::perms mode = fs::perms(0644)) {
    fs::create_directories(fs::path(path).parent_path());
    write_file(path, bytes);
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(hours_ago));
    fs::permissions(path, mode);
}

// Left: a newer file, a folder only on the left, an equal file. Right: the
// older file, the equal one and a file only on the right.
struct Trees {
    // Has to stay the first member: members are initialised in the order declared, and both paths
    // below are built from it.
    TempDir d;
    std::string left = d.file("esquerda");
    std::string right = d.file("direita");
    Trees() {
        // This pair differs in content, time and mode at once. The left file is an hour old, 15
        // bytes and 0640, the right one five hours old, 6 bytes and 0644, so a copy that loses any
        // of these can be noticed.
        put(left + "/mudou.txt", "novo conteúdo\n", 1, fs::perms(0640));
        put(right + "/mudou.txt", "velho\n", 5);
        put(left + "/nova/dentro.sh", "#!/bin/sh\n", 2, fs::perms(0755));
        put(left + "/nova/fundo/b.txt", "b", 3);
        put(left + "/igual.txt", "mesmo", 4);
        fs::copy_file(left + "/igual.txt", right + "/igual.txt");
        // copy_file gives the new file a fresh time, so the left one's time is put on it to make
        // the pair equal in time as well as in content.
        fs::last_write_time(right + "/igual.txt", fs::last_write_time(left + "/igual.txt"));
        put(right + "/so-direita.txt", "r", 2);
    }
};

// The session just opened is taken to be the last tab. The app owns the view, so the reference
// holds while h lives and the tab stays open. The comparison may still be running on return, which
// is why the tests call settle before they read it.
FolderView& open_folder_tab(Headless& h, const std::string& left, const std::string& right) {
    Session s = session_for_kind(SessionKind::Folder);
    s.paths = {left, right};
    h.app().open_session(s, true, h.gui());
    auto* view = dynamic_cast<FolderView*>(h.app().tabs().back().get());
    EXPECT_NE(view, nullptr);
    return *view;
}

// The labels must be the dialog's buttons from left to right, since the position is worked out
// from the widths of their texts. Returns false without clicking when the dialog is not on screen.
// True means a click was delivered, not that the dialog acted on it.
bool click_dialog(Headless& h, const std::string& title, const std::vector<std::string>& labels, std::size_t index) {
    h.frames(5);  // the dialog sizes itself to its body over a few frames
    auto at = h.dialog_button(title, labels, index);
    if (!at) return false;
    h.click(*at);
    return true;
}

// Matches a part of a line, so the tests can leave out whatever else a line carries.
bool log_has(const FolderView& tab, const std::string& text) {
    for (const std::string& line : tab.log)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// Counts lines, not occurrences within a line. The tests use it with "Comparando " to count the
// comparisons started; the lines that report a result begin with "Comparação" and do not match.
std::size_t log_count(const FolderView& tab, const std::string& text) {
    std::size_t n = 0;
    for (const std::string& line : tab.log) n += line.find(text) != std::string::npos;
    return n;
}

TEST(FolderTab, CopyingTheDifferencesToTheRightMakesItHoldTheLeftTree) {
    Trees t;
    Headless h;
    h.start();
    FolderView& tab = open_folder_tab(h, t.left, t.right);
    ASSERT_TRUE(settle(h, tab));
    ASSERT_TRUE(tab.comparison);
    // The counts are of files: igual.txt is equal, mudou.txt differs, nova/dentro.sh and
    // nova/fundo/b.txt are the two on the left, and so-direita.txt is on the right. The folders
    // nova and nova/fundo add nothing.
    EXPECT_TRUE(log_has(tab, "Comparação concluída: 1 iguais, 1 diferentes, 2 só na esquerda, 1 só na direita"));

    // Selecting a folder takes in what lies below it: mudou.txt and the two files under nova make
    // the three operations logged later.
    tab.selection = {"mudou.txt", "nova"};
    copy_selection(tab, true);
    ASSERT_TRUE(tab.pending);
    ASSERT_TRUE(click_dialog(h, "Copiar para a direita", {"Confirmar", "Cancelar"}, 0));
    // Confirming uses up the pending operation, so the same plan cannot be run twice.
    EXPECT_FALSE(tab.pending);
    ASSERT_TRUE(settle(h, tab));
    EXPECT_TRUE(log_has(tab, "3 operação(ões) concluída(s)"));
    EXPECT_EQ(log_count(tab, "Comparando "), 2u);  // and compared again

    // Walks the left tree only, so a file that exists just on the right does not disturb the
    // check.
    for (const auto& e : fs::recursive_directory_iterator(t.left)) {
        const std::string rel = fs::relative(e.path(), t.left).string();
        const fs::path other = fs::path(t.right) / rel;
        ASSERT_TRUE(fs::exists(other)) << rel;
        // Folders need only exist on the other side; their mode and time are not compared.
        if (e.is_directory()) continue;
        EXPECT_EQ(test::read_file(e.path().string()), test::read_file(other.string())) << rel;
        struct stat a{}, b{};
        ASSERT_EQ(::stat(e.path().c_str(), &a), 0);
        ASSERT_EQ(::stat(other.c_str(), &b), 0);
        // The modes 0640 and 0755 in the fixture differ from the 0644 of the other files, so a
        // copy made with one fixed mode would fail here.
        EXPECT_EQ(a.st_mode, b.st_mode) << rel;
        // Whole seconds only; a difference in the fraction is accepted.
        EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec) << rel;
    }
    // A copy adds and overwrites but does not mirror: what the left lacks stays on the right, and
    // is still counted in the line below.
    EXPECT_TRUE(fs::exists(t.right + "/so-direita.txt"));
    EXPECT_TRUE(log_has(tab, "Comparação concluída: 4 iguais, 0 diferentes, 0 só na esquerda, 1 só na direita"));
}

TEST(FolderTab, DeletingOnTheRightGoesToTheTrash) {
    const std::string& trash = test::test_trash();
    Trees t;
    Headless h;
    h.start();
    FolderView& tab = open_folder_tab(h, t.left, t.right);
    ASSERT_TRUE(settle(h, tab));
    tab.selection = {"so-direita.txt", "mudou.txt"};
    // The two flags choose the left and the right side. With only the right one set, the left
    // mudou.txt has to survive although its path is selected.
    delete_selection(tab, false, true);
    ASSERT_TRUE(click_dialog(h, "Excluir", {"Confirmar", "Cancelar"}, 0));
    ASSERT_TRUE(settle(h, tab));
    EXPECT_TRUE(log_has(tab, "2 operação(ões) concluída(s)"));
    for (const char* name : {"/so-direita.txt", "/mudou.txt"}) {
        EXPECT_FALSE(fs::exists(t.right + name));
        const std::string in_trash = test::trashed_path(t.right + name);
        ASSERT_FALSE(in_trash.empty()) << name;
        // The record is looked up under the name the file has inside the trash, which can differ
        // from its old name when that was already taken.
        EXPECT_TRUE(fs::exists(trash + "/info/" + fs::path(in_trash).filename().string() + ".trashinfo"));
    }
    // The content tells which of the two files was trashed: "velho\n" is the right one, while the
    // left one holds other text.
    EXPECT_EQ(test::read_file(test::trashed_path(t.right + "/mudou.txt")), "velho\n");
    EXPECT_TRUE(fs::exists(t.left + "/mudou.txt"));
}

TEST(FolderTab, FolderSizesFollowTheTreeAfterACopyAndADelete) {
    // Called for its effect alone, as this test has no use for the path it returns.
    test::test_trash();
    Trees t;
    // Puts nova on both sides, with a file that the left lacks. The later copy must therefore add
    // to the folder's size on the right instead of replacing it.
    put(t.right + "/nova/velho.txt", "xyz", 9);
    Headless h;
    h.start();
    FolderView& tab = open_folder_tab(h, t.left, t.right);
    ASSERT_TRUE(settle(h, tab));
    // (left, right), as the row of that path shows them.
    using Sizes = std::pair<std::uint64_t, std::uint64_t>;
    // The node is looked up anew at each call, because every run ends in a new comparison and a
    // node kept from the old tree would be stale. A missing path fails the test and yields zeros,
    // so nothing is read through a null pointer.
    auto sizes = [&](const std::string& rel) {
        const CompareNode* node = find_compare_node(tab.comparison->root, rel);
        EXPECT_NE(node, nullptr) << rel;
        const SideSizes s = node ? folder_row_sizes(tab, *node) : SideSizes{};
        return Sizes(s.left, s.right);
    };
    EXPECT_EQ(sizes("nova"), Sizes(11, 3));  // "#!/bin/sh\n" and "b"; "xyz"
    EXPECT_EQ(sizes("nova/fundo"), Sizes(1, 0));
    // Sizes are bytes, not characters: the ú takes two bytes in UTF-8, so the 14 characters of the
    // left text make 15.
    EXPECT_EQ(sizes("mudou.txt"), Sizes(15, 6));

    tab.selection = {"nova"};
    copy_selection(tab, true);
    ASSERT_TRUE(click_dialog(h, "Copiar para a direita", {"Confirmar", "Cancelar"}, 0));
    ASSERT_TRUE(settle(h, tab));
    // The right side keeps the 3 bytes of velho.txt and gains the 11 copied ones, which makes 14.
    EXPECT_EQ(sizes("nova"), Sizes(11, 14));
    EXPECT_EQ(sizes("nova/fundo"), Sizes(1, 1));

    tab.selection = {"nova/velho.txt"};
    delete_selection(tab, false, true);
    ASSERT_TRUE(click_dialog(h, "Excluir", {"Confirmar", "Cancelar"}, 0));
    ASSERT_TRUE(settle(h, tab));
    // Deleting velho.txt takes its 3 bytes off again, 14 - 3 = 11, and leaves both sides alike.
    EXPECT_EQ(sizes("nova"), Sizes(11, 11));
    // The file is now on neither side, so the new tree has no node for it at all.
    EXPECT_EQ(find_compare_node(tab.comparison->root, "nova/velho.txt"), nullptr);
}

TEST(FolderTab, StoppingAtOnceInterruptsTheRunAndComparesAgain) {
    TempDir d;
    // One operation per file, and enough of them that a run cancelled right after its start cannot
    // have got through them all.
    for (int i = 0; i < 400; ++i) put(d.file("e/f" + std::to_string(i)), "x", 1);
    fs::create_directories(d.file("d"));
    Headless h;
    h.start();
    FolderView& tab = open_folder_tab(h, d.file("e"), d.file("d"));
    ASSERT_TRUE(settle(h, tab));
    select_all_visible(tab);
    copy_selection(tab, true);
    ASSERT_TRUE(tab.pending);
    // Confirms by a direct call, because a click on the dialog draws several frames and would give
    // the worker time to copy before the flag is set.
    confirm_pending(tab, h.gui(), true);
    ASSERT_TRUE(tab.file_job);
    tab.file_job->control->cancel = true;  // what "Parar" does
    // The total is known as soon as the run starts and does not shrink when it is cancelled.
    EXPECT_EQ(tab.op_total, 400u);
    ASSERT_TRUE(settle(h, tab));
    // The worker may have started one operation before the flag was seen.
    const bool stopped = log_has(tab, "0 operação(ões) concluída(s) antes da interrupção") ||
                         log_has(tab, "1 operação(ões) concluída(s) antes da interrupção");
    EXPECT_TRUE(stopped);
    // An interrupted run may have changed files too, so it ends in a new comparison just as a
    // complete one does.
    EXPECT_EQ(log_count(tab, "Comparando "), 2u);
    EXPECT_LE(test::folder_names(d.file("d")).size(), 1u);
}

TEST(FolderTab, TheToolbarStopButtonStopsTheRun) {
    TempDir d;
    // Larger files, 300 of 20000 bytes or 6 MB in all, make it likelier that the run is still
    // going after the frames the dialog click needs. It may finish all the same, so the checks
    // below accept either outcome.
    for (int i = 0; i < 300; ++i) put(d.file("e/f" + std::to_string(i)), std::string(20000, 'x'), 1);
    fs::create_directories(d.file("d"));
    Headless h;
    h.start();
    FolderView& tab = open_folder_tab(h, d.file("e"), d.file("d"));
    ASSERT_TRUE(settle(h, tab));
    select_all_visible(tab);
    copy_selection(tab, true);
    ASSERT_TRUE(click_dialog(h, "Copiar para a direita", {"Confirmar", "Cancelar"}, 0));
    ASSERT_TRUE(tab.file_job || log_has(tab, "300 operação(ões) concluída(s)"));
    if (tab.file_job) {
        // While it runs nothing starts a second run.
        tab.selection = {"f1"};
        copy_selection(tab, true);
        delete_selection(tab, true, true);
        EXPECT_FALSE(tab.pending);
        EXPECT_TRUE(tab.file_operation_running());
        // Draws the toolbar with the run in progress, so that the button is described in its
        // current state.
        h.frame();
        const auto stop = described_item(ItemRole::Button, "Parar");
        ASSERT_TRUE(stop);
        // The run can end during the frame just drawn, and then a disabled button is right.
        EXPECT_TRUE(stop->enabled || !tab.file_job);
        h.click(stop->centre());
    }
    ASSERT_TRUE(settle(h, tab));
    EXPECT_TRUE(log_has(tab, " antes da interrupção") || log_has(tab, "300 operação(ões) concluída(s)"));
    EXPECT_EQ(log_count(tab, "Comparando "), 2u);
}

TEST(FolderTab, EscapeInTheConfirmationRunsAndLogsNothing) {
    Trees t;
    Headless h;
    h.start();
    FolderView& tab = open_folder_tab(h, t.left, t.right);
    ASSERT_TRUE(settle(h, tab));
    tab.selection = {"mudou.txt"};
    // Towards the left, so a run started by mistake would overwrite the newer text with "velho\n",
    // which the last check would catch.
    copy_selection(tab, false);
    ASSERT_TRUE(tab.pending);
    h.frames(2);
    ASSERT_TRUE(h.dialog_visible("Copiar para a esquerda"));
    // A copy taken with the dialog already open, so whatever opening it logged is not held against
    // Escape.
    const auto log = tab.log;
    h.press(Key::Escape);
    h.frames(2);
    EXPECT_FALSE(tab.pending);
    EXPECT_FALSE(tab.file_job);
    EXPECT_EQ(tab.log, log);
    EXPECT_EQ(test::read_file(t.left + "/mudou.txt"), "novo conteúdo\n");
}

TEST(FolderTab, WithTheTrashOffTheConfirmationWarnsAndTheRunIsPermanent) {
    const std::string& trash = test::test_trash();
    Trees t;
    Headless h;
    h.start();
    h.app().config().use_trash = false;
    FolderView& tab = open_folder_tab(h, t.left, t.right);
    ASSERT_TRUE(settle(h, tab));
    tab.selection = {"so-direita.txt"};
    // Both sides are asked for although the file exists only on the right; the side without it is
    // no obstacle.
    delete_selection(tab, true, true);
    h.frames(2);
    EXPECT_TRUE(h.dialog_visible("Excluir"));
    // The warning line is the dialog's one text in the warning colour.
    bool warned = false;
    const ImU32 red = palette_for(h.app().config().dark).u32(12);
    // The window is found by prefix because the rest of its name is a hash of the title. The last
    // active match decides the result, so this counts on one modal being open. The draw list
    // belongs to the last frame, so it is read before another is drawn.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (w->Active && std::string(w->Name).rfind("##modal_", 0) == 0) warned = test::has_colour(w->DrawList, red);
    EXPECT_TRUE(warned);
    ASSERT_TRUE(click_dialog(h, "Excluir", {"Confirmar", "Cancelar"}, 0));
    ASSERT_TRUE(settle(h, tab));
    EXPECT_FALSE(fs::exists(t.right + "/so-direita.txt"));
    // The file is gone from its folder and absent from the trash too, which sets a permanent
    // deletion apart from a trashed one.
    EXPECT_TRUE(test::trashed_path(t.right + "/so-direita.txt").empty());
    (void)trash;
}

TEST(FolderTab, ApplyingTheRulesWithoutEditsComparesAgain) {
    Trees t;
    Headless h;
    h.start();
    FolderView& tab = open_folder_tab(h, t.left, t.right);
    ASSERT_TRUE(settle(h, tab));
    h.frames(2);
    const auto rules = described_item(ItemRole::Button, "Regras");
    ASSERT_TRUE(rules);
    h.click(rules->centre());
    ASSERT_TRUE(tab.edited_rules);
    const Options before = tab.options;
    ASSERT_TRUE(click_dialog(h, "Regras de comparação", {"Aplicar", "Cancelar"}, 0));
    EXPECT_FALSE(tab.edited_rules);
    EXPECT_EQ(tab.options, before);
    // The start of a comparison is logged at once, so the second one is counted before settle
    // waits for its end.
    EXPECT_EQ(log_count(tab, "Comparando "), 2u);
    ASSERT_TRUE(settle(h, tab));

    // Cancelling an edited copy leaves the rules as they were.
    tab.edited_rules = tab.options;
    tab.edited_rules->compare_size = false;
    ASSERT_TRUE(click_dialog(h, "Regras de comparação", {"Aplicar", "Cancelar"}, 1));
    EXPECT_TRUE(tab.options.compare_size);
    EXPECT_EQ(log_count(tab, "Comparando "), 2u);
}

TEST(FolderTab, EnterInOnePathFieldWithTheOtherEmptyDoesNothing) {
    Trees t;
    Headless h;
    h.start();
    // With no right folder the first comparison ends in an error, which the valid pair has to
    // clear at the end.
    FolderView& tab = open_folder_tab(h, t.left, "");
    ASSERT_TRUE(settle(h, tab));
    EXPECT_TRUE(tab.error);
    const std::size_t lines = tab.log.size();
    std::vector<AppAction> actions;
    // A context made by hand collects the actions in a local vector, so the test can count what
    // one submit asks for without the app consuming it.
    ViewContext ctx{h.app().config(), actions, nullptr, {}, true};
    submit_folder_paths(tab, ctx, h.gui());
    EXPECT_EQ(tab.log.size(), lines);
    EXPECT_TRUE(ctx.actions.empty());
    tab.right = t.right;
    submit_folder_paths(tab, ctx, h.gui());
    EXPECT_EQ(ctx.actions.size(), 1u);
    // Submitting a complete pair also puts it at the front of the recent sessions.
    EXPECT_EQ(h.app().config().recent.front().paths, (std::vector<std::string>{t.left, t.right}));
    ASSERT_TRUE(settle(h, tab));
    EXPECT_FALSE(tab.error);
}

TEST(FolderTab, RowsDescribeThemselvesAndTheTabSurvivesATinyWindow) {
    Trees t;
    Headless h;
    h.start();
    FolderView& tab = open_folder_tab(h, t.left, t.right);
    ASSERT_TRUE(settle(h, tab));
    h.frames(2);
    EXPECT_TRUE(described_item(ItemRole::Row, "mudou.txt: esquerda mais nova"));
    EXPECT_TRUE(described_item(ItemRole::Row, "so-direita.txt: só na direita"));
    const auto row = described_item(ItemRole::Row, "igual.txt: igual");
    ASSERT_TRUE(row);
    h.click(row->centre());
    EXPECT_EQ(tab.selection, (std::set<std::string>{"igual.txt"}));
    EXPECT_EQ(tab.selection_anchor, "igual.txt");
    // The selected row is filled with the selection colour.
    ImGuiWindow* panel = ImGui::FindWindowByName("##central_panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(test::has_colour(panel->DrawList, palette_for(false).u32(11)));
    // Moves to a neighbouring row and replaces the selection instead of extending it, so one row
    // stays selected and the anchor leaves igual.txt.
    h.press(Key::Down);
    h.frame();
    EXPECT_EQ(tab.selection.size(), 1u);
    tab.selection.clear();
    h.frames(2);
    // The toolkit keeps the window object between frames, so the pointer found earlier now gives
    // the draw list of the newest frame.
    EXPECT_FALSE(test::has_colour(panel->DrawList, palette_for(false).u32(11)));
    EXPECT_NE(tab.selection_anchor, "igual.txt");

    // Smaller than the 190 units of height that dialog_whole sets aside around a dialog's body.
    // Nothing is asserted from here on: the test passes if both dialogs can be drawn without
    // bringing the program down.
    ImGui::GetIO().DisplaySize = ImVec2(200, 150);
    tab.pending = PendingOperation{"Excluir", {}, {}};
    h.frames(3);
    tab.pending.reset();
    tab.edited_rules = tab.options;
    h.frames(3);
}

// The centre of entry `index` of the open context menu.
std::optional<ImVec2> menu_entry(std::size_t index) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // Entry 0 of the stack is the outermost popup. Its window is null until the menu has been
    // drawn once, so callers run frames between the right click and this call.
    if (g.OpenPopupStack.Size == 0 || !g.OpenPopupStack[0].Window) return std::nullopt;
    const ImGuiWindow* w = g.OpenPopupStack[0].Window;
    const ImGuiStyle& style = ImGui::GetStyle();
    // Counts on each entry being one line of text followed by the item spacing; anything else in
    // the menu would shift those below it. With a line of 16 and a spacing of 4, entry 4 is
    // centred 4 * 20 + 8 = 88 below the padding.
    const float step = ImGui::GetTextLineHeight() + style.ItemSpacing.y;
    return ImVec2(w->Pos.x + w->Size.x * 0.5f,
                  w->Pos.y + style.WindowPadding.y + step * static_cast<float>(index) + ImGui::GetTextLineHeight() * 0.5f);
}

TEST(FolderTab, ARowMenuActsOnTheSelectionUnlessTheTreeChangedMeanwhile) {
    Trees t;
    Headless h;
    h.start();
    FolderView& tab = open_folder_tab(h, t.left, t.right);
    ASSERT_TRUE(settle(h, tab));
    h.frames(2);
    const auto row = described_item(ItemRole::Row, "so-direita.txt: só na direita");
    ASSERT_TRUE(row);
    // Button 1 is the right one: it selects the row under the pointer and opens its menu.
    h.click(row->centre(), 1);
    EXPECT_EQ(tab.selection, (std::set<std::string>{"so-direita.txt"}));
    h.frames(2);
    auto entry = menu_entry(4);  // "Excluir na direita"
    ASSERT_TRUE(entry);
    h.click(*entry);
    ASSERT_TRUE(tab.pending);
    EXPECT_EQ(tab.pending->heading, "Excluir");
    ASSERT_EQ(tab.pending->ops.size(), 1u);
    EXPECT_EQ(tab.pending->ops[0].kind, OpKind::DeleteRight);
    tab.pending.reset();
    h.frames(2);

    // The same choice after a new tree arrived is dropped.
    h.click(row->centre(), 1);
    h.frames(2);
    entry = menu_entry(4);
    ASSERT_TRUE(entry);
    JobControl control;
    // Compares on the test's own thread, so the new tree arrives exactly while the menu is open.
    // The folders have not changed, so it is the arrival of a tree, not a difference in it, that
    // voids the choice.
    auto fresh = compare_folders(t.left, t.right, tab.options, control);
    ASSERT_TRUE(fresh.ok());
    accept_folder_comparison(tab, std::move(*fresh));
    h.click(*entry);
    EXPECT_FALSE(tab.pending);
}

TEST(FolderTab, ListKeysActOnlyWhenNothingElseHasThem) {
    Trees t;
    Headless h;
    h.start();
    FolderView& tab = open_folder_tab(h, t.left, t.right);
    ASSERT_TRUE(settle(h, tab));
    h.press(Key::A, Modifiers{true, false, false});
    h.frame();
    EXPECT_EQ(tab.selection.size(), folder_visible_rows(tab).size());
    // Delete only asks: it fills the pending operation, and nothing runs without a confirmation.
    h.press(Key::Delete);
    h.frame();
    ASSERT_TRUE(tab.pending);
    EXPECT_EQ(tab.pending->heading, "Excluir");
    // With the confirmation open the list keys do nothing.
    const auto anchor = tab.selection_anchor;
    h.press(Key::Down);
    h.frame();
    EXPECT_EQ(tab.selection_anchor, anchor);
    tab.pending.reset();
    h.frames(2);

    // F5 is refused while an error is shown, "Atualizar" still compares.
    tab.right = t.d.file("nao-ha");
    // No error is shown yet, so this first F5 does compare, and fails on the folder that does not
    // exist.
    h.press(Key::F5);
    h.frame();
    ASSERT_TRUE(settle(h, tab));
    ASSERT_TRUE(tab.error);
    const std::size_t comparisons = log_count(tab, "Comparando ");
    h.press(Key::F5);
    h.frames(2);
    EXPECT_EQ(log_count(tab, "Comparando "), comparisons);
    const auto refresh = described_item(ItemRole::Button, "Atualizar");
    ASSERT_TRUE(refresh);
    h.click(refresh->centre());
    // Checked before settle, as the line is logged when the comparison starts, even though this
    // one will fail again.
    EXPECT_EQ(log_count(tab, "Comparando "), comparisons + 1);
    ASSERT_TRUE(settle(h, tab));
}

}  // namespace
}  // namespace miravel
