// The folder tab's model without drawing: what a new tree opens and keeps,
// the selection's clicks and keys, opening items, columns and report names.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/folder.h"
#include "engine/plan.h"
#include "support/test_support.h"
#include "ui/folder/folder_model.h"
#include "ui/harness.h"
#include "ui/core/sessions.h"

namespace miravel {
namespace {

using test::TempDir;
using test::write_file;

// An entry is set for the sides the status implies: LeftOnly leaves right empty, RightOnly leaves
// left empty, and any other status, ReadError included, fills both. A path with no slash is its
// own name, because find_last_of gives npos and npos + 1 wraps to 0.
CompareNode file_node(const std::string& rel, EntryStatus status) {
    CompareNode n;
    n.rel_path = rel;
    n.name = rel.substr(rel.find_last_of('/') + 1);
    n.status = status;
    if (status != EntryStatus::RightOnly) n.left = ListingEntry{1, FileTime(1), false, false};
    if (status != EntryStatus::LeftOnly) n.right = ListingEntry{1, FileTime(1), false, false};
    return n;
}

// The plan as the decisions define it, each node tested against the whole
// selection list.
Plan reference_plan(const FolderComparison& comparison, const PlanDecision& decision) {
    Plan plan;
    std::vector<const CompareNode*> ancestors;
    // The walk starts at the root with no ancestors and appends to ops and errors in tree order.
    // The tests compare these vectors whole, so order counts as well as content.
    collect_plan_ops(comparison, comparison.root, ancestors, decision, plan.ops, plan.errors);
    return plan;
}

// The folder stands on both sides, since right is a copy of left. A test that wants a one-sided
// folder must reset the other entry itself before the node goes into a tree.
CompareNode folder_node(const std::string& rel, std::vector<CompareNode> children) {
    CompareNode n;
    n.rel_path = rel;
    n.name = rel.substr(rel.find_last_of('/') + 1);
    n.is_dir = true;
    n.left = ListingEntry{0, FileTime(1), false, true};
    n.right = n.left;
    n.children = std::move(children);
    return n;
}

FolderComparison tree(std::vector<CompareNode> children, std::string left = "/e", std::string right = "/d") {
    FolderComparison c;
    c.left_root = std::move(left);
    c.right_root = std::move(right);
    c.root.is_dir = true;
    c.root.children = std::move(children);
    // Runs last because it works from the finished children; nodes added after this point would
    // not be reflected in their folders.
    roll_up_status(c.root);
    return c;
}

// Folder "a" with `same` equal files, folder "d" with one newer file and
// folder "s" with files on the left only (which do not count).
FolderComparison counted_tree(std::size_t same) {
    std::vector<CompareNode> files;
    // Starting at 100000 keeps the numbers six digits long, so the order by name is also the order
    // by number. Index 1 becomes a/f100001, a path other tests rely on.
    for (std::size_t i = 0; i < same; ++i) files.push_back(file_node("a/f" + std::to_string(100000 + i), EntryStatus::Same));
    return tree({folder_node("a", std::move(files)), folder_node("d", {file_node("d/x", EntryStatus::LeftNewer)}),
                 folder_node("s", {file_node("s/y", EntryStatus::LeftOnly), file_node("s/z", EntryStatus::LeftOnly)})});
}

// The two paths equal the default roots of tree(), so a comparison built there belongs to this
// tab. Nothing has to exist on disk, as the comparisons are made by hand.
FolderView view() {
    Session s = session_for_kind(SessionKind::Folder);
    s.paths = {"/e", "/d"};
    return FolderView(s);
}

std::vector<std::string> row_paths(FolderView& tab) {
    std::vector<std::string> out;
    // The paths are copied out, so the result stays valid when a later call rebuilds the tab's row
    // list.
    for (const FolderListEntry& r : folder_visible_rows(tab)) out.push_back(r.node->rel_path);
    return out;
}

TEST(FolderModel, AFirstTreeOpensTheDifferingFoldersBelowThreeThousandComparedFiles) {
    FolderView below = view();
    accept_folder_comparison(below, counted_tree(2998));  // 2998 + 1 differing = 2999
    // Folder s opens too, although its one-sided files do not count towards the limit. Folder a
    // holds nothing but equal files and stays closed.
    EXPECT_EQ(below.expanded_folders, (std::set<std::string>{"d", "s"}));

    FolderView at = view();
    accept_folder_comparison(at, counted_tree(2999));  // 3000
    // The limit is exclusive: 2999 equal files plus 1 newer make exactly 3000, and then even the
    // differing folders stay closed.
    EXPECT_TRUE(at.expanded_folders.empty());
    EXPECT_EQ(row_paths(at), (std::vector<std::string>{"a", "d", "s"}));
}

TEST(FolderModel, TheSameRootsKeepTheOpenFoldersAndNewRootsStartOver) {
    FolderView tab = view();
    accept_folder_comparison(tab, counted_tree(3));
    // Closing d and opening a gives {a, s}, which differs from the {d, s} a fresh tree would open.
    // If the next accept started over, the check below would see it.
    close_folder(tab, "d");
    open_folder(tab, "a");
    accept_folder_comparison(tab, counted_tree(3));
    EXPECT_EQ(tab.expanded_folders, (std::set<std::string>{"a", "s"}));
    // The same folders spelled with extra slashes are the same roots.
    accept_folder_comparison(tab, tree(counted_tree(3).root.children, "/e/", "//d"));
    EXPECT_EQ(tab.expanded_folders, (std::set<std::string>{"a", "s"}));
    accept_folder_comparison(tab, tree(counted_tree(3).root.children, "/d", "/e"));  // swapped
    // Swapping the sides makes new roots, although the two folders are the same pair. The opening
    // rule runs again, so a closes and d reopens.
    EXPECT_EQ(tab.expanded_folders, (std::set<std::string>{"d", "s"}));
}

TEST(FolderModel, ANewTreePrunesTheSelectionButKeepsTheAnchor) {
    FolderView tab = view();
    accept_folder_comparison(tab, counted_tree(3));
    // One path of each fate: a file that survives, a file that goes away with its folder, and a
    // folder that survives but loses its children.
    tab.selection = {"a/f100001", "d/x", "s"};
    tab.selection_anchor = "d/x";
    // Opened beforehand because the roots do not change and open folders carry over. Without it
    // a/f100001 would have no visible row in the list checked below.
    open_folder(tab, "a");
    accept_folder_comparison(tab, tree({folder_node("a", {file_node("a/f100001", EntryStatus::Same)}),
                                        folder_node("s", {})}));
    EXPECT_EQ(tab.selection, (std::set<std::string>{"a/f100001", "s"}));
    // The anchor may name a path the tree no longer has, so code that reads it must cope with
    // finding no row.
    EXPECT_EQ(tab.selection_anchor, "d/x");
    // A Shift-click with the anchor gone selects the clicked row alone.
    const auto rows = row_paths(tab);
    ASSERT_EQ(rows, (std::vector<std::string>{"a", "a/f100001", "s"}));
    // The fields are row, Ctrl, Shift and expander, in that order. Row 2 is s.
    apply_row_click(tab, RowClick{2, false, true, false});
    EXPECT_EQ(tab.selection, (std::set<std::string>{"s"}));
    // The Shift-click does not move the anchor to the clicked row, even though the old one cannot
    // be found.
    EXPECT_EQ(tab.selection_anchor, "d/x");

    // A failure empties the list but keeps the selection.
    fail_folder_comparison(tab, "Comparação interrompida");
    EXPECT_FALSE(tab.comparison);
    EXPECT_EQ(tab.error, "Comparação interrompida");
    EXPECT_EQ(tab.selection, (std::set<std::string>{"s"}));
    EXPECT_TRUE(folder_visible_rows(tab).empty());
}

TEST(FolderModel, ClicksFollowTheSelectionModel) {
    FolderView tab = view();
    accept_folder_comparison(tab, counted_tree(3));  // rows: a, d, d/x, s, s/y, s/z
    ASSERT_EQ(row_paths(tab), (std::vector<std::string>{"a", "d", "d/x", "s", "s/y", "s/z"}));
    // The selection and anchor expected after the click. The steps share one tab, so each starts
    // from the state the one before it left, and reordering them changes the results.
    struct Step {
        RowClick click;
        std::set<std::string> selection;
        std::optional<std::string> anchor;
    };
    // A Shift range replaces the selection, even with Ctrl held: going from row 2 up to row 0
    // drops s and s/y from the step before. A Ctrl click that removes a row still anchors there,
    // so the anchor can be a row that is not selected.
    const Step steps[] = {
        {{2, false, false, false}, {"d/x"}, "d/x"},
        {{4, false, true, false}, {"d/x", "s", "s/y"}, "d/x"},       // Shift: anchor to clicked
        {{0, true, true, false}, {"a", "d", "d/x"}, "d/x"},          // Shift with Ctrl, upwards
        {{5, true, false, false}, {"a", "d", "d/x", "s/z"}, "s/z"},  // Ctrl adds and anchors
        {{5, true, false, false}, {"a", "d", "d/x"}, "s/z"},         // Ctrl again removes
        {{1, false, false, false}, {"d"}, "d"},
    };
    for (const Step& s : steps) {
        apply_row_click(tab, s.click);
        EXPECT_EQ(tab.selection, s.selection) << "row " << s.click.row;
        EXPECT_EQ(tab.selection_anchor, s.anchor) << "row " << s.click.row;
    }
    // The expander toggles the folder and leaves the selection alone.
    apply_row_click(tab, RowClick{1, true, true, true});
    EXPECT_EQ(tab.selection, (std::set<std::string>{"d"}));
    EXPECT_EQ(row_paths(tab), (std::vector<std::string>{"a", "d", "s", "s/y", "s/z"}));
    // A right-click inside the selection keeps it; outside, takes that row.
    tab.selection = {"a", "d"};
    apply_row_right_click(tab, 0);
    EXPECT_EQ(tab.selection, (std::set<std::string>{"a", "d"}));
    // Rows are counted in the list as it now stands. With d closed, row 3 is s/y; before that it
    // was s.
    apply_row_right_click(tab, 3);
    EXPECT_EQ(tab.selection, (std::set<std::string>{"s/y"}));
    EXPECT_EQ(tab.selection_anchor, "s/y");
}

TEST(FolderModel, ArrowsMoveTheAnchorAndOpenOrCloseFolders) {
    FolderView tab = view();
    accept_folder_comparison(tab, counted_tree(3));
    // The flag is the direction: true goes down, false goes up.
    move_anchor(tab, true);  // no anchor: the first row
    EXPECT_EQ(tab.selection_anchor, "a");
    EXPECT_TRUE(tab.scroll_to_anchor);
    // Already on the first row, so the anchor stays there and does not wrap round to the end.
    move_anchor(tab, false);
    EXPECT_EQ(tab.selection_anchor, "a");
    open_anchor_folder(tab);
    EXPECT_TRUE(tab.expanded_folders.count("a"));
    // With a open there are nine rows: a, its three files, d, d/x, s, s/y and s/z. Eight moves
    // reach the end, so twenty also test the stop at the last row.
    for (int i = 0; i < 20; ++i) move_anchor(tab, true);
    EXPECT_EQ(tab.selection_anchor, "s/z");  // the last row stays
    // Moving the anchor also makes its row the whole selection, so nothing gathers along the way.
    EXPECT_EQ(tab.selection, (std::set<std::string>{"s/z"}));
    open_anchor_folder(tab);  // a file: nothing
    EXPECT_EQ(tab.expanded_folders, (std::set<std::string>{"a", "d", "s"}));
    // ← on a hidden anchor still closes its folder.
    tab.selection_anchor = "d";
    close_folder(tab, "s");
    close_anchor_folder(tab);
    // Closing s by name and d through the anchor leaves a, the folder opened with the key above.
    EXPECT_EQ(tab.expanded_folders, (std::set<std::string>{"a"}));
    select_all_visible(tab);
    // Six rows are left: a, its three files, d and s. Children of closed folders are not selected.
    EXPECT_EQ(tab.selection.size(), folder_visible_rows(tab).size());
    // Selecting everything leaves the anchor alone, so a later Shift-click still ranges from d.
    EXPECT_EQ(tab.selection_anchor, "d");
}

TEST(FolderModel, TheRowsAreRebuiltOnlyWhenTheirKeyChanges) {
    FolderView tab = view();
    accept_folder_comparison(tab, counted_tree(3));
    // The address of the row buffer stands for the list's identity. A second call with nothing
    // changed must hand back the same buffer.
    const auto* first = folder_visible_rows(tab).data();
    EXPECT_EQ(folder_visible_rows(tab).data(), first);
    // Kept as a number, because changing the filter makes the next call replace the rows.
    const std::size_t all = folder_visible_rows(tab).size();
    tab.filter = FolderFilter::Differences;
    EXPECT_LT(folder_visible_rows(tab).size(), all);
    tab.filter = FolderFilter::Equal;
    // Folder a is still closed, so its three equal files match the filter but have no rows of
    // their own.
    EXPECT_EQ(row_paths(tab), (std::vector<std::string>{"a"}));
    // The counts cover the whole tree whatever the filter: 3 equal, 1 differing and 2 on the left
    // only, although the list now shows one row.
    EXPECT_EQ(folder_counts(tab), (StatusCounts{3, 1, 2, 0, 0}));
}

TEST(FolderModel, CopyAndDeletePlansOfTheSelection) {
    FolderView tab = view();
    accept_folder_comparison(tab, tree({file_node("igual", EntryStatus::Same),
                                        file_node("nova-direita", EntryStatus::RightNewer),
                                        file_node("so-direita", EntryStatus::RightOnly)}));
    // An equal file gives no operation, so no plan waits for confirmation and the user gets a log
    // line instead.
    tab.selection = {"igual"};
    copy_selection(tab, true);
    EXPECT_FALSE(tab.pending);
    ASSERT_FALSE(tab.log.empty());
    EXPECT_NE(tab.log.back().find("  Não há nada para copiar na seleção (itens iguais não são copiados)."),
              std::string::npos);

    // In a mixed selection the equal file drops out silently and the other one still makes a plan.
    tab.selection = {"igual", "nova-direita"};
    copy_selection(tab, true);
    ASSERT_TRUE(tab.pending);
    EXPECT_EQ(tab.pending->heading, "Copiar para a direita");
    ASSERT_EQ(tab.pending->ops.size(), 1u);
    EXPECT_EQ(tab.pending->ops[0].kind, OpKind::CopyToRight);
    // The right side already has the file, so this copy overwrites it, here even a newer one. The
    // replaces flag records that.
    EXPECT_TRUE(tab.pending->ops[0].replaces);

    const std::size_t lines = tab.log.size();
    // Cleared first, so that a plan left over from the copy cannot pass for the result of the
    // delete.
    tab.pending.reset();
    tab.selection = {"so-direita"};
    // The flags name the sides to delete from, left then right. Unlike an empty copy, an empty
    // delete does not write to the log, hence the line count taken above.
    delete_selection(tab, true, false);  // nothing on the left: nothing at all
    EXPECT_FALSE(tab.pending);
    EXPECT_EQ(tab.log.size(), lines);
    delete_selection(tab, true, true);
    ASSERT_TRUE(tab.pending);
    EXPECT_EQ(tab.pending->heading, "Excluir");
    ASSERT_EQ(tab.pending->ops.size(), 1u);
    EXPECT_EQ(tab.pending->ops[0].kind, OpKind::DeleteRight);
}

// The tab finds the selected nodes by their prefixes; the plans must be the
// engine builders' own, whatever the selection holds.
TEST(FolderModel, SelectionPlansAreTheEngineBuildersPlans) {
    // A node that could not be read, so that the plans carry errors as well as operations.
    CompareNode bad = file_node("b/ruim", EntryStatus::ReadError);
    bad.error = "negado";
    FolderView tab = view();
    CompareNode only_left = folder_node("n", {file_node("n/x", EntryStatus::LeftOnly)});
    // folder_node fills both sides, so the right entry is removed to make n exist on the left
    // alone, like its file.
    only_left.right.reset();
    // The name a! is there for its sort order. The character ! comes before /, so the sorted paths
    // run a, a!, a!/4, a/1, and the contents of a do not directly follow a. A prefix search that
    // assumed they did would stop too early.
    accept_folder_comparison(
        tab, tree({folder_node("a", {file_node("a/1", EntryStatus::LeftNewer), file_node("a/2", EntryStatus::Same),
                                     folder_node("a/s", {file_node("a/s/3", EntryStatus::RightNewer)})}),
                   folder_node("a!", {file_node("a!/4", EntryStatus::Different)}),
                   folder_node("b", {bad, file_node("b/5", EntryStatus::RightOnly)}), only_left,
                   file_node("c", EntryStatus::LeftOnly)}));
    // The cases include a folder together with a file inside it, which must not be planned twice,
    // a nested folder without its parent, and the empty selection.
    const std::vector<std::set<std::string>> selections = {
        {"a"}, {"a/s/3", "a"}, {"a!/4", "a/1"}, {"b", "n"}, {"a", "a!", "b", "c", "n"}, {"a/s", "c"}, {}};
    for (const auto& sel : selections) {
        // The decision functions take a list, and the set yields it already sorted. The lambdas
        // below hold it by reference, so it must outlive them.
        const std::vector<std::string> paths(sel.begin(), sel.end());
        tab.selection = sel;
        for (bool right : {true, false}) {
            const Plan want = reference_plan(*tab.comparison, [&](const CompareNode& n) {
                return copy_selection_decision(n, right, paths);
            });
            // An empty copy sets no plan, so without this reset the previous round's plan would be
            // compared instead.
            tab.pending.reset();
            copy_selection(tab, right);
            // No pending plan counts as an empty list of operations, which is what the reference
            // gives when nothing applies.
            EXPECT_EQ(tab.pending ? tab.pending->ops : std::vector<PlanOp>{}, want.ops);
            // Read errors are carried by the pending plan, so with no plan there is nothing to
            // compare them with.
            if (tab.pending) {
                EXPECT_EQ(tab.pending->read_errors, want.errors);
            }
        }
        for (auto [l, r] : {std::pair{true, false}, {false, true}, {true, true}}) {
            Plan want;
            // The reference makes one pass per side, left first, and joins the results. The tab
            // must list its operations in that same order, since the vectors are compared element
            // by element.
            for (bool left : {true, false}) {
                // Skips a side that was not asked for: with l true and r false, the pass for the
                // right is left out.
                if (left ? !l : !r) continue;
                Plan pass = reference_plan(*tab.comparison, [&](const CompareNode& n) {
                    return delete_selection_decision(n, left, paths);
                });
                want.ops.insert(want.ops.end(), pass.ops.begin(), pass.ops.end());
                want.errors.insert(want.errors.end(), pass.errors.begin(), pass.errors.end());
            }
            tab.pending.reset();
            delete_selection(tab, l, r);
            EXPECT_EQ(tab.pending ? tab.pending->ops : std::vector<PlanOp>{}, want.ops);
            if (tab.pending) {
                EXPECT_EQ(tab.pending->read_errors, want.errors);
            }
        }
    }
}

TEST(FolderModel, OpeningItemsOpensPairsOfTheirKindOrTogglesFolders) {
    TempDir d;
    for (const char* side : {"e", "d"}) std::filesystem::create_directories(d.file(side) + "/sub");
    write_file(d.file("e/t.csv"), "a,b\n1,2\n");
    write_file(d.file("d/t.csv"), "a,b\n1,3\n");
    write_file(d.file("e/so.txt"), "texto\n");
    Session s = session_for_kind(SessionKind::Folder);
    s.paths = {d.file("e"), d.file("d")};
    s.folder = Options{};
    // Set on the folder's own options, so the test can see at the end that an opened text
    // comparison inherits them.
    s.folder->text_rules.case_ = false;
    FolderView tab(s);
    JobControl control;
    auto c = compare_folders(tab.left, tab.right, tab.options, control);
    // Must stop the test on failure, because the next line dereferences and moves from the result.
    ASSERT_TRUE(c.ok());
    accept_folder_comparison(tab, std::move(*c));

    std::vector<AppAction> actions;
    // Opening does not run anything here; it appends an action to the list for the caller to carry
    // out.
    open_item(tab, actions, "t.csv");
    open_item(tab, actions, "so.txt");
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].kind, AppAction::Kind::OpenAndRun);
    EXPECT_EQ(actions[0].session.kind, SessionKind::Table);
    // The extension picks the kind, so t.csv becomes a table session holding the full path on both
    // sides.
    EXPECT_EQ(actions[0].session.paths, (std::vector<std::string>{d.file("e") + "/t.csv", d.file("d") + "/t.csv"}));
    EXPECT_EQ(actions[1].session.kind, SessionKind::Text);
    // A file on one side still opens, with an empty path for the side that lacks it.
    EXPECT_EQ(actions[1].session.paths, (std::vector<std::string>{d.file("e") + "/so.txt", ""}));
    // The text rules are optional in a session, so their presence is asserted before they are
    // read.
    ASSERT_TRUE(actions[1].session.text);
    EXPECT_FALSE(actions[1].session.text->case_);

    // Read beforehand, so the test checks the toggle itself and does not depend on whether an
    // empty folder starts open.
    const bool was_open = tab.expanded_folders.count("sub") > 0;
    open_item(tab, actions, "sub");
    EXPECT_EQ(tab.expanded_folders.count("sub") > 0, !was_open);
    open_item(tab, actions, "nao-ha");
    // Still two: neither the folder toggle nor the unknown path added an action.
    EXPECT_EQ(actions.size(), 2u);
}

TEST(FolderModel, ColumnsFollowTheListWidth) {
    const FolderColumns narrow = folder_columns(600);
    // The two sides share the width less 46: (600 - 46) / 2 = 277, and 900 gives 427. The right
    // half begins 34 after the end of the left one, so 277 + 34 = 311.
    EXPECT_FLOAT_EQ(narrow.side, 277);
    EXPECT_FLOAT_EQ(narrow.size, 70);
    EXPECT_FLOAT_EQ(narrow.date, 0);
    EXPECT_FLOAT_EQ(narrow.right_start, 311);
    const FolderColumns wide = folder_columns(900);
    EXPECT_FLOAT_EQ(wide.side, 427);
    EXPECT_FLOAT_EQ(wide.size, 90);
    EXPECT_FLOAT_EQ(wide.date, 140);
    // Between the two layouts the date column narrows before it vanishes: 140 at 900, 122 at 760
    // and 0 at 600.
    EXPECT_FLOAT_EQ(folder_columns(760).date, 122);  // side 357
    // By the same sum a width of 0 would give -23, so the side is held to at least 1.
    EXPECT_GE(folder_columns(0).side, 1);
}

TEST(FolderModel, TheReportFormatComesFromTheChosenName) {
    // Case does not matter, and a name with no known extension falls back to txt. The dot must lie
    // inside the last part of the path and not lead it, so .oculto, .. and the folder t.d give no
    // extension.
    const std::pair<const char*, const char*> cases[] = {
        {"/t/r.HTM", "html"}, {"/t/r.html", "html"}, {"/t/r.csv", "csv"}, {"/t/relatorio", "txt"},
        {"/t/.oculto", "txt"}, {"/t/..", "txt"},      {"/t.d/r", "txt"},  {"/t/r.Txt", "txt"},
    };
    for (const auto& [path, key] : cases) EXPECT_EQ(report_format_key(path), key) << path;
}

TEST(FolderModel, TheReportIsWrittenUnderTheExactNameAndFollowsTheDifferencesFilter) {
    TempDir d;
    FolderView tab = view();
    accept_folder_comparison(tab, tree({file_node("igual.txt", EntryStatus::Same),
                                        file_node("outro.txt", EntryStatus::LeftOnly)}));
    tab.filter = FolderFilter::Differences;
    save_folder_report(tab, d.file("r.HTM"));
    // Reading back by the same spelling shows that the extension picked the format without
    // changing the name.
    const std::string html = test::read_file(d.file("r.HTM"));
    EXPECT_NE(html.find("outro.txt"), std::string::npos);
    EXPECT_EQ(html.find("igual.txt"), std::string::npos);
    // A small sign that the markup format was used, as the two file names hold no such character.
    EXPECT_NE(html.find("<"), std::string::npos);
    tab.filter = FolderFilter::Equal;
    save_folder_report(tab, d.file("r.csv"));
    EXPECT_NE(test::read_file(d.file("r.csv")).find("igual.txt"), std::string::npos);
    EXPECT_NE(tab.log.back().find("Relatório salvo em " + d.file("r.csv")), std::string::npos);
    // The parent folder does not exist, so the file cannot be created. The failure goes to the log
    // and the call returns normally.
    save_folder_report(tab, d.file("nao-ha/r.txt"));
    EXPECT_NE(tab.log.back().find("Não foi possível salvar o relatório: "), std::string::npos);
}

TEST(FolderModel, AnUnreadableListingShowsInTheLogAndTheTree) {
    TempDir d;
    for (const char* side : {"e/sub", "d/sub"}) std::filesystem::create_directories(d.file(side));
    // The byte 0xff never occurs in valid UTF-8, so this name cannot be read as text. The escape
    // ends at the dot, which is not a hex digit.
    write_file(d.file("e/sub/\xff.txt"), "x");
    write_file(d.file("e/ok.txt"), "x");
    FolderView tab = view();
    // The roots are replaced before comparing, because view() points at paths that need not exist.
    tab.left = d.file("e");
    tab.right = d.file("d");
    JobControl control;
    auto c = compare_folders(tab.left, tab.right, tab.options, control);
    // One unreadable entry does not fail the whole comparison; it is reported inside the result.
    ASSERT_TRUE(c.ok());
    accept_folder_comparison(tab, std::move(*c));
    EXPECT_NE(tab.log.back().find("1 item(ns) não puderam ser lidos"), std::string::npos);
    const CompareNode* sub = find_compare_node(tab.comparison->root, "sub");
    ASSERT_NE(sub, nullptr);
    // The error sits on the folder whose listing had the bad name, not on a node for the file.
    EXPECT_TRUE(sub->error.has_value());
    EXPECT_EQ(folder_counts(tab).errors, 1u);
}

}  // namespace
}  // namespace miravel
