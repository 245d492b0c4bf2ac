/*
 * Runs the folder synchronisation tab against real directory trees, calling its functions directly
 * and clicking in its rows. A comparison fills the plan, ticks decide which operations are
 * included, request_sync places those in pending, and start_file_operations carries them out,
 * after which the tab compares again. Comparisons and runs are jobs, so a test has to settle the
 * harness before it reads their results. Expected contents are held as maps from relative path to
 * bytes and checked against the disk before and after a run.
 */
#include "ui/sync/sync.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/trash_home.h"
#include "support/test_support.h"
#include "ui/shared/file_operation.h"
#include "ui/core/sessions.h"
#include "ui/widget_frame.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

using test::read_file;
using test::TempDir;
using test::WidgetFrame;
using test::write_file;

using Tree = std::map<std::string, std::string>;  // relative path → bytes, "/" for a folder

// Records names and contents but not modification times, so a copy that loses its time would still
// compare equal. The map sorts its keys, which makes the order of the directory walk irrelevant.
Tree tree_of(const std::string& root) {
    Tree out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        out[rel] = e.is_directory() ? "/" : read_file(e.path().string());
    }
    return out;
}

void write_at(const std::string& path, const std::string& bytes, int age_seconds) {
    // The parent folders have to exist before the file can be written.
    fs::create_directories(fs::path(path).parent_path());
    write_file(path, bytes);
    // Set after the write, which would otherwise stamp the file with the current time. A larger
    // age means an older file.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age_seconds));
}

// Two trees with every status: equal, newer on each side, different at the
// same time, and files and folders on one side only.
struct Trees {
    // Must stay declared before L and R, whose initialisers call it; members are initialised in
    // order of declaration.
    TempDir d;
    std::string L = d.file("L"), R = d.file("R");
    Trees() {
        write_at(L + "/same.txt", "s", 5000);
        write_at(R + "/same.txt", "s", 5000);
        // Each write_at call reads the clock for itself, so equal ages still give slightly
        // different times. Copying the left time makes them truly equal.
        fs::last_write_time(R + "/same.txt", fs::last_write_time(L + "/same.txt"));
        // The left file is 100 seconds old and the right one 4000, so the left is newer. The
        // rnew.txt pair below is the reverse.
        write_at(L + "/lnew.txt", "L-new", 100);
        write_at(R + "/lnew.txt", "l-old", 4000);
        write_at(L + "/rnew.txt", "r-old", 4000);
        write_at(R + "/rnew.txt", "R-newer", 100);
        write_at(L + "/diff.txt", "dL", 3000);
        // Two bytes against three, with the time made equal on the next line: the files differ and
        // neither is newer.
        write_at(R + "/diff.txt", "dRR", 3000);
        fs::last_write_time(R + "/diff.txt", fs::last_write_time(L + "/diff.txt"));
        write_at(L + "/lonly.txt", "lo", 3000);
        write_at(L + "/lonlydir/x.txt", "x", 3000);
        write_at(R + "/ronly.txt", "ro", 3000);
        write_at(R + "/ronlydir/y.txt", "y", 3000);
        // Lies beside both roots, so a run that strays outside them would show up here.
        write_file(d.file("fora.txt"), "fora");
    }
    Session session(SyncMode mode) const {
        Session s = session_for_kind(SessionKind::FolderSync);
        s.paths = {L, R};
        s.sync_mode = mode;
        return s;
    }
};

// Sets up the test trash for each tab under test, before an operation can be started.
struct Harness : test::TabFrame<SyncView> {
    explicit Harness(Session s, ImVec2 size = ImVec2(1000, 700)) : TabFrame(std::move(s), size) {
        (void)test::test_trash();
    }
};

// Looks an operation up by path and kind, since tests should not depend on plan order. When
// nothing matches, the failure is recorded but the test goes on with index 0, which is only a
// valid index if the plan is not empty.
std::size_t op_index(const SyncView& tab, const std::string& rel, OpKind kind) {
    for (std::size_t i = 0; i < tab.plan.size(); ++i)
        if (tab.plan[i].rel_path == rel && tab.plan[i].kind == kind) return i;
    ADD_FAILURE() << "no operation for " << rel;
    return 0;
}

TEST(SyncTab, EveryModeDoesWhatItPromisesExceptTheUntickedOperation) {
    // These two maps describe what Trees writes and must change along with it; each case first
    // asserts that they match the disk.
    const Tree L0 = {{"same.txt", "s"},  {"lnew.txt", "L-new"}, {"rnew.txt", "r-old"},
                     {"diff.txt", "dL"}, {"lonly.txt", "lo"},   {"lonlydir", "/"}, {"lonlydir/x.txt", "x"}};
    const Tree R0 = {{"same.txt", "s"},   {"lnew.txt", "l-old"}, {"rnew.txt", "R-newer"},
                     {"diff.txt", "dRR"}, {"ronly.txt", "ro"},   {"ronlydir", "/"}, {"ronlydir/y.txt", "y"}};
    // Takes the tree by value, so L0 and R0 stay intact as the base for the other cases.
    auto with = [](Tree t, std::initializer_list<std::pair<const std::string, std::string>> set,
                   std::initializer_list<std::string> erase = {}) {
        for (const auto& [k, v] : set) t[k] = v;
        for (const auto& k : erase) t.erase(k);
        return t;
    };
    // One run of a mode with a single operation unticked, and both trees as they must be
    // afterwards. UpdateRight without lonly.txt, for example, brings "L-new" and lonlydir to the
    // right, but leaves the newer rnew.txt and the undecided diff.txt there alone.
    struct Case {
        SyncMode mode;
        std::string untick;
        OpKind untick_kind;
        Tree left, right;
        std::vector<std::string> trashed;  // deleted items, relative to their side
        bool trashed_on_left = false;
    } cases[] = {
        {SyncMode::UpdateRight, "lonly.txt", OpKind::CopyToRight, L0,
         with(R0, {{"lnew.txt", "L-new"}, {"lonlydir", "/"}, {"lonlydir/x.txt", "x"}}), {}},
        {SyncMode::UpdateLeft, "ronly.txt", OpKind::CopyToLeft,
         with(L0, {{"rnew.txt", "R-newer"}, {"ronlydir", "/"}, {"ronlydir/y.txt", "y"}}), R0, {}},
        {SyncMode::UpdateBoth, "lnew.txt", OpKind::CopyToRight,
         with(L0, {{"rnew.txt", "R-newer"}, {"ronly.txt", "ro"}, {"ronlydir", "/"}, {"ronlydir/y.txt", "y"}}),
         with(R0, {{"lonly.txt", "lo"}, {"lonlydir", "/"}, {"lonlydir/x.txt", "x"}}), {}},
        // The unticked deletion inside a deleted folder keeps that folder.
        {SyncMode::MirrorRight, "ronlydir/y.txt", OpKind::DeleteRight, L0,
         with(L0, {{"ronlydir", "/"}, {"ronlydir/y.txt", "y"}}), {"ronly.txt"}},
        {SyncMode::MirrorLeft, "diff.txt", OpKind::CopyToLeft, with(R0, {{"diff.txt", "dL"}}), R0,
         {"lonly.txt", "lonlydir/x.txt"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sync_mode_label(c.mode));
        // A run changes the disk, so each case starts from fresh trees.
        Trees t;
        ASSERT_EQ(tree_of(t.L), L0);
        ASSERT_EQ(tree_of(t.R), R0);
        Harness h(t.session(c.mode));
        start_sync_compare(h.tab, h.frame.gui);
        ASSERT_TRUE(h.settle());
        // The message, and with it the dereference, is evaluated only when the assertion fails,
        // which is when an error is present.
        ASSERT_FALSE(h.tab.error) << *h.tab.error;
        ASSERT_FALSE(h.tab.plan.empty());
        EXPECT_EQ(tree_of(t.L), L0) << "the preview changes nothing";
        EXPECT_EQ(tree_of(t.R), R0);

        // Every row starts ticked, so after this exactly one operation is missing from the
        // included ones.
        set_sync_op_ticked(h.tab, op_index(h.tab, c.untick, c.untick_kind), false);
        EXPECT_EQ(included_sync_ops(h.tab).ops.size(), h.tab.plan.size() - 1);
        request_sync(h.tab);
        ASSERT_TRUE(h.tab.pending);
        EXPECT_EQ(h.tab.pending->heading, std::string("Sincronizar: ") + sync_mode_label(c.mode));
        // Plays the part of the confirm button. The operations are moved out first because the
        // reset destroys the request that holds them.
        std::vector<PlanOp> ops = std::move(h.tab.pending->ops);
        h.tab.pending.reset();
        ASSERT_TRUE(start_file_operations(h.tab.file_job, h.frame.gui, std::move(ops), true, h.tab.op_total));
        // Waits for the file run and also for the comparison that follows it, which the checks
        // further down rely on.
        ASSERT_TRUE(h.settle());
        ASSERT_FALSE(h.tab.log.empty());
        for (const std::string& line : h.tab.log) EXPECT_EQ(line.find("ERRO"), std::string::npos) << line;

        // The deletion of ronlydir itself is still ticked, but y.txt inside it stays. The folder
        // is therefore kept and reported as a note, not as an error.
        if (c.mode == SyncMode::MirrorRight) {
            bool kept = false;
            for (const std::string& line : h.tab.log)
                kept |= line.find("Pasta mantida porque ainda tem itens: ") != std::string::npos;
            EXPECT_TRUE(kept);
        }
        EXPECT_EQ(tree_of(t.L), c.left);
        EXPECT_EQ(tree_of(t.R), c.right);
        EXPECT_EQ(read_file(t.d.file("fora.txt")), "fora");
        // The exact list also proves that the run left no extra entry beside the two roots.
        EXPECT_EQ(test::folder_names(t.d.path()), (std::vector<std::string>{"L", "R", "fora.txt"}));
        for (const std::string& rel : c.trashed) {
            // Deleted items are looked up by the full path they had before the run.
            const std::string original = (c.trashed_on_left ? t.L : t.R) + "/" + rel;
            EXPECT_FALSE(test::trashed_path(original).empty()) << original;
        }
        // The run is followed by a new comparison, whose plan still holds
        // what was left out.
        ASSERT_TRUE(h.tab.comparison);
        bool still_planned = false;
        // Matched by path and kind because the plan was rebuilt and its old indices no longer
        // apply.
        for (const PlanOp& op : h.tab.plan) still_planned |= op.rel_path == c.untick && op.kind == c.untick_kind;
        EXPECT_TRUE(still_planned);
    }
}

TEST(SyncTab, NestedOrSameFoldersAreRefusedWithoutAPlan) {
    Trees t;
    fs::create_directories(t.L + "/sub");
    const std::string refusal =
        "Uma pasta está dentro da outra (ou são a mesma). Escolha pastas separadas para sincronizar.";
    // The right inside the left, the left inside the right, and one folder spelled in two ways.
    // The last pair would pass a plain comparison of the strings.
    for (auto [a, b] : {std::pair{t.L, t.L + "/sub"}, {t.L + "/sub", t.L}, {t.L, t.d.file("L/../L")}}) {
        Session s = t.session(SyncMode::MirrorRight);
        s.paths = {a, b};
        Harness h(s);
        start_sync_compare(h.tab, h.frame.gui);
        ASSERT_TRUE(h.settle());
        // A missing error turns into an empty string and fails the comparison, where dereferencing
        // it would be undefined.
        EXPECT_EQ(h.tab.error.value_or(""), refusal) << a << " " << b;
        EXPECT_FALSE(h.tab.comparison);
        EXPECT_TRUE(h.tab.plan.empty());
    }
}

TEST(SyncTab, PreviewCountsTicksModesAndSwap) {
    Trees t;
    Harness h(t.session(SyncMode::MirrorRight));
    start_sync_compare(h.tab, h.frame.gui);
    ASSERT_TRUE(h.settle());
    // Copies: lnew (5), rnew (5), diff (2), lonly (2), lonlydir/x (1); the
    // deletions of ronly.txt, ronlydir/y.txt and ronlydir.
    EXPECT_EQ(sync_preview_text(h.tab),
              "Prévia: copiar 5 arquivo(s), 15 bytes · excluir 3 item(ns) · 0 operação(ões) desmarcada(s). Nada foi "
              "alterado ainda.");
    // Takes away one copy of 5 bytes, so 5 files and 15 bytes become 4 and 10. Unticking ronly.txt
    // then lowers the deletions from 3 to 2.
    set_sync_op_ticked(h.tab, op_index(h.tab, "lnew.txt", OpKind::CopyToRight), false);
    set_sync_op_ticked(h.tab, op_index(h.tab, "ronly.txt", OpKind::DeleteRight), false);
    // Repeated on purpose: unticking the same row twice must count once, so the text below still
    // says 2.
    set_sync_op_ticked(h.tab, op_index(h.tab, "ronly.txt", OpKind::DeleteRight), false);
    EXPECT_EQ(sync_preview_text(h.tab),
              "Prévia: copiar 4 arquivo(s), 10 bytes · excluir 2 item(ns) · 2 operação(ões) desmarcada(s). Nada foi "
              "alterado ainda.");
    EXPECT_EQ(sync_included_totals(h.tab).copies, 4u);

    for (std::size_t i = 0; i < h.tab.plan.size(); ++i) set_sync_op_ticked(h.tab, i, false);
    EXPECT_FALSE(sync_has_ticked_op(h.tab));
    request_sync(h.tab);
    EXPECT_FALSE(h.tab.pending) << "nothing ticked, nothing to confirm";
    EXPECT_FALSE(h.tab.plan.empty()) << "the rows stay listed";

    // A new mode ticks every row again.
    h.tab.mode = SyncMode::UpdateLeft;
    // Needed after setting the mode directly, since the plan still belongs to the old mode until
    // it is rebuilt.
    rebuild_sync_plan(h.tab);
    EXPECT_TRUE(h.tab.unticked.empty());
    EXPECT_EQ(sync_included_totals(h.tab), h.tab.plan_totals);
    // Updating the left only copies to it or creates folders there; it deletes nothing and never
    // writes to the right.
    for (const PlanOp& op : h.tab.plan) EXPECT_EQ(op.kind == OpKind::CopyToLeft || op.kind == OpKind::MkdirLeft, true);

    // Swapping keeps the mode: "Atualizar a esquerda" now updates the old right.
    std::swap(h.tab.left, h.tab.right);
    // The paths changed, so rebuilding the plan would not be enough; the trees have to be compared
    // again.
    start_sync_compare(h.tab, h.frame.gui);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.tab.mode, SyncMode::UpdateLeft);
    bool copies_lnew = false;
    // The old left folder is now on the right, so its newer "L-new" has to be copied to the left.
    for (const PlanOp& op : h.tab.plan) copies_lnew |= op.rel_path == "lnew.txt" && op.kind == OpKind::CopyToLeft;
    EXPECT_TRUE(copies_lnew);
    EXPECT_EQ(h.tab.session()->sync_mode, SyncMode::UpdateLeft);
    EXPECT_EQ(h.tab.session()->paths, (std::vector<std::string>{t.R, t.L}));
}

TEST(SyncTab, RowsTickAndOpenTheirPair) {
    Trees t;
    // An empty folder on one side becomes an operation that creates the folder, which gives the
    // row used at the end.
    fs::create_directories(t.L + "/vazia");
    Harness h(t.session(SyncMode::UpdateRight));
    start_sync_compare(h.tab, h.frame.gui);
    ASSERT_TRUE(h.settle());
    // Draws one frame so that rows_min holds the position of the list before it is used for
    // clicks.
    h.once();
    const std::size_t lonly = op_index(h.tab, "lonly.txt", OpKind::CopyToRight);
    const ImVec2 rows = h.tab.rows_min;
    // Rows are 24 high and 12 reaches the middle, so the row at index 2 is clicked 60 below the
    // top. This holds only while the list is not scrolled.
    const float y = rows.y + 24.0f * static_cast<float>(lonly) + 12.0f;
    // Hits the tick box, 17 in from the row's left edge. The same click again below restores the
    // tick.
    h.click(ImVec2(rows.x + 8.0f + 9.0f, y));
    EXPECT_FALSE(sync_op_ticked(h.tab, lonly));
    EXPECT_EQ(h.tab.unticked.size(), 1u);
    h.click(ImVec2(rows.x + 8.0f + 9.0f, y));
    EXPECT_TRUE(h.tab.unticked.empty());

    // A file on one side only opens a text comparison with the other path empty.
    const ImVec2 path(rows.x + 400.0f, y);
    // Two clicks on the path, well to the right of the tick box, give a single open action.
    h.click(path);
    h.click(path);
    ASSERT_EQ(h.actions.size(), 1u);
    EXPECT_EQ(h.actions[0].kind, AppAction::Kind::OpenAndRun);
    EXPECT_EQ(h.actions[0].session.kind, SessionKind::Text);
    EXPECT_EQ(h.actions[0].session.paths, (std::vector<std::string>{t.L + "/lonly.txt", ""}));

    // A folder row opens nothing.
    const std::size_t dir = op_index(h.tab, "vazia", OpKind::MkdirRight);
    const ImVec2 dir_path(rows.x + 400.0f, rows.y + 24.0f * static_cast<float>(dir) + 12.0f);
    // Drops the action from the file row, so the check below sees only what the folder row causes.
    h.actions.clear();
    h.click(dir_path);
    h.click(dir_path);
    EXPECT_TRUE(h.actions.empty());
}

TEST(SyncTab, TitleSessionAndTinyWindow) {
    // Without a name or paths the title falls back to the default text. A name given to the
    // session wins over the paths, and otherwise the last part of each path is shown, as in "L ↔
    // R".
    EXPECT_EQ(SyncView(session_for_kind(SessionKind::FolderSync)).title(), "Sincronizar Sincronizar pastas");
    Trees t;
    Session named = t.session(SyncMode::MirrorLeft);
    named.name = "Backup";
    EXPECT_EQ(SyncView(named).title(), "Backup");
    EXPECT_EQ(SyncView(t.session(SyncMode::MirrorLeft)).title(), "Sincronizar L ↔ R");
    EXPECT_EQ(SyncView(session_for_kind(SessionKind::FolderSync)).mode, SyncMode::UpdateRight);

    // Draws a window of only 200 by 150 in each state in turn: empty, just after the comparison
    // starts, with a log, with a pending confirmation and with edited rules. Beyond the asserts,
    // the point is that every frame completes.
    Harness h(t.session(SyncMode::MirrorRight), ImVec2(200, 150));
    h.once();
    start_sync_compare(h.tab, h.frame.gui);
    h.once();
    ASSERT_TRUE(h.settle());
    h.tab.log = {"10:00:00  ERRO: x", "10:00:01  1 operação(ões) concluída(s)"};
    h.once();
    request_sync(h.tab);
    ASSERT_TRUE(h.tab.pending);
    h.once();
    h.tab.pending.reset();
    h.tab.edited_rules = h.tab.options;
    h.once();
}

}  // namespace
}  // namespace miravel

namespace miravel {
namespace {

// Counts vertices whose colour matches exactly, so the same colour drawn with another alpha is not
// included.
int vertices_of(const ImDrawList* list, ImU32 colour) {
    int n = 0;
    for (int i = 0; i < list->VtxBuffer.Size; ++i) n += list->VtxBuffer[i].col == colour;
    return n;
}

TEST(SyncTab, AtMostThreeReadErrorBanners) {
    Harness h(session_for_kind(SessionKind::FolderSync));
    // Built by hand, so five unreadable folders can be had without touching the disk or its
    // permissions.
    FolderComparison c;
    c.left_root = "/e";
    c.right_root = "/d";
    c.root.is_dir = true;
    for (int i = 0; i < 5; ++i) {
        CompareNode bad;
        bad.rel_path = bad.name = "ruim" + std::to_string(i);
        bad.is_dir = true;
        bad.left = ListingEntry{0, FileTime{1}, false, true};
        bad.error = "sem permissão";
        c.root.children.push_back(bad);
    }
    // Runs after all the children are attached, because the root's status is derived from them.
    roll_up_status(c.root);
    h.tab.comparison = std::move(c);
    rebuild_sync_plan(h.tab);
    // All five errors are kept in the tab; the limit of three applies only to what is drawn.
    ASSERT_EQ(h.tab.read_errors.size(), 5u);
    EXPECT_EQ(h.tab.read_errors[0], "ruim0: sem permissão");
    h.once();
    // Each banner is one filled rectangle (four corners) in slot 25.
    EXPECT_EQ(vertices_of(h.frame.draw_list(), h.frame.palette.u32(slot::kAmberFaint)), 3 * 4);
}

}  // namespace
}  // namespace miravel

namespace miravel {
namespace {

TEST(SyncTab, APathSubmissionNeedsBothPaths) {
    Trees t;
    Session s = t.session(SyncMode::UpdateBoth);
    // With one side empty, a submission must neither start a job nor remember the session nor ask
    // for the configuration to be saved.
    s.paths = {t.L, ""};
    Harness h(s);
    ViewContext ctx{h.config, h.actions, nullptr, h.frame.palette, true};
    submit_sync_paths(h.tab, ctx, h.frame.gui);
    EXPECT_FALSE(h.tab.compare_job);
    EXPECT_TRUE(h.actions.empty());
    EXPECT_TRUE(h.config.recent.empty());
    h.tab.right = t.R;
    submit_sync_paths(h.tab, ctx, h.frame.gui);
    EXPECT_TRUE(h.tab.compare_job);
    ASSERT_EQ(h.actions.size(), 1u);
    EXPECT_EQ(h.actions[0].kind, AppAction::Kind::SaveConfig);
    ASSERT_EQ(h.config.recent.size(), 1u);
    EXPECT_EQ(h.config.recent[0].sync_mode, SyncMode::UpdateBoth);
    EXPECT_EQ(h.config.recent[0].paths, (std::vector<std::string>{t.L, t.R}));
    // Lets the comparison started by the second submission finish before the test ends.
    ASSERT_TRUE(h.settle());
}

}  // namespace
}  // namespace miravel
