/*
 * Checks how a folder comparison becomes an ordered list of copies, deletions and folder
 * creations. Hand-made nodes test the decision for a single item; real folders in a temporary
 * directory then go through compare_folders and the three plan builders, and the resulting order,
 * paths, sizes and errors are compared. The last tests also execute mirror plans and compare the
 * folders again, since a finished mirror must leave no differences.
 */
#include "engine/plan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/fileops.h"
#include "folder_fixture.h"
#include "platform/trash_home.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

using test::put_file;
using test::put_folder;

// The switch has no default, so compilers can warn about an enumerator without a case. The
// expected plans below are written with these exact names.
const char* kind_name(OpKind k) {
    switch (k) {
        case OpKind::CopyToRight: return "CopyToRight";
        case OpKind::CopyToLeft: return "CopyToLeft";
        case OpKind::DeleteLeft: return "DeleteLeft";
        case OpKind::DeleteRight: return "DeleteRight";
        case OpKind::MkdirRight: return "MkdirRight";
        case OpKind::MkdirLeft: return "MkdirLeft";
    }
    return "?";
}

std::string decision_name(std::optional<OpKind> k) { return k ? kind_name(*k) : "-"; }

// "Kind rel" per operation, in plan order.
std::vector<std::string> summary(const Plan& plan) {
    std::vector<std::string> out;
    for (const auto& op : plan.ops) out.push_back(std::string(kind_name(op.kind)) + " " + op.rel_path);
    return out;
}

// The time is the same for both sides, so in the decision tests the direction can come only from
// the node's status.
ListingEntry entry(bool is_dir = false) {
    ListingEntry e;
    e.is_dir = is_dir;
    e.modified = 0;
    return e;
}

// The order must match the by_mode columns of both tables, which are read with the same index.
constexpr SyncMode kModes[] = {SyncMode::UpdateLeft, SyncMode::UpdateRight, SyncMode::UpdateBoth,
                               SyncMode::MirrorLeft, SyncMode::MirrorRight};

// Updates copy towards their side only what is newer or absent there and never delete; a plain
// Different has no newer side, so they leave it alone. Mirrors make the target follow the source
// even when the target is newer. A read error yields no operation in any mode.
TEST(SyncDecision, FilesByStatus) {
    struct Row {
        EntryStatus status;
        const char* by_mode[5];  // UpdateLeft, UpdateRight, UpdateBoth, MirrorLeft, MirrorRight
    } rows[] = {
        {EntryStatus::Same, {"-", "-", "-", "-", "-"}},
        {EntryStatus::LeftNewer, {"-", "CopyToRight", "CopyToRight", "CopyToLeft", "CopyToRight"}},
        {EntryStatus::RightNewer, {"CopyToLeft", "-", "CopyToLeft", "CopyToLeft", "CopyToRight"}},
        {EntryStatus::Different, {"-", "-", "-", "CopyToLeft", "CopyToRight"}},
        {EntryStatus::LeftOnly, {"-", "CopyToRight", "CopyToRight", "DeleteLeft", "CopyToRight"}},
        {EntryStatus::RightOnly, {"CopyToLeft", "-", "CopyToLeft", "CopyToLeft", "DeleteRight"}},
        {EntryStatus::ReadError, {"-", "-", "-", "-", "-"}},
    };
    for (const auto& row : rows) {
        CompareNode node;
        node.rel_path = node.name = "f";
        node.status = row.status;
        if (row.status != EntryStatus::RightOnly) node.left = entry();
        if (row.status != EntryStatus::LeftOnly) node.right = entry();
        for (int m = 0; m < 5; ++m)
            EXPECT_EQ(decision_name(sync_mode_decision(node, kModes[m])), row.by_mode[m])
                << test::status_name(row.status) << " mode " << m;
    }
}

// The decision is made for the folder alone, without children. The plan tests below show that a
// folder with content gets no Mkdir line of its own.
TEST(SyncDecision, FoldersByPresence) {
    struct Row {
        bool left, right;
        const char* by_mode[5];
    } rows[] = {
        {true, false, {"-", "MkdirRight", "MkdirRight", "DeleteLeft", "MkdirRight"}},
        {false, true, {"MkdirLeft", "-", "MkdirLeft", "MkdirLeft", "DeleteRight"}},
        {true, true, {"-", "-", "-", "-", "-"}},
    };
    for (const auto& row : rows) {
        CompareNode node;
        node.rel_path = node.name = "d";
        node.is_dir = true;
        // The folder's status must not matter, only where it exists.
        node.status = EntryStatus::Different;
        if (row.left) node.left = entry(true);
        if (row.right) node.right = entry(true);
        for (int m = 0; m < 5; ++m)
            EXPECT_EQ(decision_name(sync_mode_decision(node, kModes[m])), row.by_mode[m])
                << row.left << row.right << " mode " << m;
    }
}

class Plans : public ::testing::Test {
protected:
    test::TempDir dir;
    // Both initialisers use dir, so dir must stay declared before them.
    std::string L = dir.file("L"), R = dir.file("R");
    void SetUp() override {
        fs::create_directory(L);
        fs::create_directory(R);
    }
    // Reads the disk afresh on each call, so a call after a run sees its effect. A fatal assertion
    // is not possible in a function that returns a value, so a failure is recorded and an empty
    // comparison returned.
    FolderComparison compare() {
        JobControl control;
        auto r = compare_folders(L, R, Options{}, control);
        EXPECT_TRUE(r) << (r ? "" : r.error());
        return r ? std::move(*r) : FolderComparison{};
    }
};

// Plans list folders before files and, within a folder, its subfolders first. Copies inside a new
// folder stand without a Mkdir, which appears only for empty folders. Mirrors put deletions ahead
// of copies, and each folder comes after its content so that it is empty when its turn comes.
TEST_F(Plans, SyncOnRealFolders) {
    put_file(L, "igual", "x", 0);
    put_file(R, "igual", "x", 0);
    put_file(L, "esq-nova", "novo", 100);
    put_file(R, "esq-nova", "velho", 0);
    put_file(L, "dir-nova", "velho", 0);
    put_file(R, "dir-nova", "novo", 100);
    put_file(L, "diferente", "tamanho", 0);
    put_file(R, "diferente", "outro tamanho", 0);
    put_file(L, "so-esq", "12345", 0);
    put_file(R, "so-dir", "1", 0);
    put_folder(L, "vazia-esq");
    put_file(L, "cheia-esq/a", "aa", 0);
    put_file(L, "cheia-esq/b/c", "ccc", 0);
    put_folder(R, "vazia-dir");
    put_file(R, "cheia-dir/z", "z", 0);
    const FolderComparison c = compare();

    std::map<SyncMode, std::vector<std::string>> expected = {
        {SyncMode::UpdateLeft,
         {"CopyToLeft cheia-dir/z", "MkdirLeft vazia-dir", "CopyToLeft dir-nova", "CopyToLeft so-dir"}},
        {SyncMode::UpdateRight,
         {"CopyToRight cheia-esq/b/c", "CopyToRight cheia-esq/a", "MkdirRight vazia-esq", "CopyToRight esq-nova",
          "CopyToRight so-esq"}},
        {SyncMode::UpdateBoth,
         {"CopyToLeft cheia-dir/z", "CopyToRight cheia-esq/b/c", "CopyToRight cheia-esq/a", "MkdirLeft vazia-dir",
          "MkdirRight vazia-esq", "CopyToLeft dir-nova", "CopyToRight esq-nova", "CopyToLeft so-dir",
          "CopyToRight so-esq"}},
        // Mirrors delete first, in the tree's order.
        {SyncMode::MirrorLeft,
         {"DeleteLeft cheia-esq/b/c", "DeleteLeft cheia-esq/b", "DeleteLeft cheia-esq/a", "DeleteLeft cheia-esq",
          "DeleteLeft vazia-esq", "DeleteLeft so-esq", "CopyToLeft cheia-dir/z", "MkdirLeft vazia-dir",
          "CopyToLeft diferente", "CopyToLeft dir-nova", "CopyToLeft esq-nova", "CopyToLeft so-dir"}},
        {SyncMode::MirrorRight,
         {"DeleteRight cheia-dir/z", "DeleteRight cheia-dir", "DeleteRight vazia-dir", "DeleteRight so-dir",
          "CopyToRight cheia-esq/b/c", "CopyToRight cheia-esq/a", "MkdirRight vazia-esq", "CopyToRight diferente",
          "CopyToRight dir-nova", "CopyToRight esq-nova", "CopyToRight so-esq"}},
    };
    for (const auto& [mode, ops] : expected) {
        Plan plan = build_sync_plan(c, mode);
        EXPECT_EQ(summary(plan), ops) << static_cast<int>(mode);
        EXPECT_TRUE(plan.errors.empty());
    }

    // Paths, sizes and the replaces flag.
    Plan mirror = build_sync_plan(c, SyncMode::MirrorLeft);
    // The fixed indices rely on the MirrorLeft list above. Both side paths are filled in even
    // though this folder exists only on the left.
    const PlanOp& del = mirror.ops[3];  // DeleteLeft cheia-esq
    EXPECT_EQ(del.left, L + "/cheia-esq");
    EXPECT_EQ(del.right, R + "/cheia-esq");
    EXPECT_TRUE(del.is_dir);
    EXPECT_EQ(del.bytes, 5u);  // a + b/c on the left
    EXPECT_FALSE(del.replaces);
    // 13 is the length of the right file; the left one has 7 bytes. A copy is sized by what it
    // reads, and replaces is set because the target exists.
    const PlanOp& copy = mirror.ops[8];  // CopyToLeft diferente: reads the right
    EXPECT_EQ(copy.bytes, 13u);
    EXPECT_TRUE(copy.replaces);
    const PlanOp& added = mirror.ops[11];  // CopyToLeft so-dir
    EXPECT_EQ(added.left, L + "/so-dir");
    EXPECT_FALSE(added.replaces);
}

TEST_F(Plans, CopySelection) {
    put_file(L, "a/x", "x", 0);
    put_file(L, "a/y", "y", 0);
    // The name ab begins like the selected a but is not inside it, so a selection matched by bare
    // prefix would wrongly add ab/z.
    put_file(L, "ab/z", "z", 0);
    put_folder(L, "vazia");
    put_file(L, "ambos/igual", "i", 0);
    put_file(R, "ambos/igual", "i", 0);
    put_file(L, "ambos/novo", "n", 50);
    put_file(R, "ambos/novo", "v", 0);
    put_file(R, "ambos/so-dir", "d", 0);
    const FolderComparison c = compare();

    EXPECT_EQ(summary(build_copy_plan(c, {"a"}, true)), (std::vector<std::string>{"CopyToRight a/x", "CopyToRight a/y"}));
    EXPECT_EQ(summary(build_copy_plan(c, {"vazia"}, true)), std::vector<std::string>{"MkdirRight vazia"});
    // Same files are skipped; a folder on both sides needs no folder operation.
    EXPECT_EQ(summary(build_copy_plan(c, {"ambos"}, true)), std::vector<std::string>{"CopyToRight ambos/novo"});
    // The left ambos/novo is newer, yet it is overwritten: an explicit copy follows the requested
    // direction, not the times.
    EXPECT_EQ(summary(build_copy_plan(c, {"ambos"}, false)),
              (std::vector<std::string>{"CopyToLeft ambos/novo", "CopyToLeft ambos/so-dir"}));
    // Nothing to copy from a side that lacks the item.
    EXPECT_TRUE(build_copy_plan(c, {"a"}, false).ops.empty());
    EXPECT_TRUE(build_copy_plan(c, {}, true).ops.empty());
    EXPECT_EQ(summary(build_copy_plan(c, {"a/y", "vazia"}, true)),
              (std::vector<std::string>{"CopyToRight a/y", "MkdirRight vazia"}));
}

// The two flags choose the left and the right side. Left deletions are listed before right ones,
// each side with content before its folder, and a side that lacks the item adds nothing: b has no
// DeleteLeft line.
TEST_F(Plans, DeleteSelectionOrder) {
    put_file(L, "a/x", "x", 0);
    put_file(L, "a/sub/y", "y", 0);
    put_file(R, "a/x", "x", 0);
    put_file(R, "b", "b", 0);
    const FolderComparison c = compare();

    EXPECT_EQ(summary(build_delete_plan(c, {"a"}, true, false)),
              (std::vector<std::string>{"DeleteLeft a/sub/y", "DeleteLeft a/sub", "DeleteLeft a/x", "DeleteLeft a"}));
    EXPECT_EQ(summary(build_delete_plan(c, {"a", "b"}, true, true)),
              (std::vector<std::string>{"DeleteLeft a/sub/y", "DeleteLeft a/sub", "DeleteLeft a/x", "DeleteLeft a",
                                        "DeleteRight a/x", "DeleteRight a", "DeleteRight b"}));
}

TEST_F(Plans, SidePathsAreTheRootsJoinedWithTheRelativePath) {
    put_file(L, "sub/Readme.txt", "novo", 10);
    put_file(R, "sub/Readme.txt", "velho", 0);
    put_file(L, "sub/Nova Pasta/f", "f", 0);
    const FolderComparison c = compare();
    Plan plan = build_sync_plan(c, SyncMode::UpdateRight);
    // Fatal on mismatch, since the checks below index the first two operations.
    ASSERT_EQ(summary(plan), (std::vector<std::string>{"CopyToRight sub/Nova Pasta/f", "CopyToRight sub/Readme.txt"}));
    EXPECT_EQ(plan.ops[0].left, L + "/sub/Nova Pasta/f");
    EXPECT_EQ(plan.ops[0].right, R + "/sub/Nova Pasta/f");
    EXPECT_EQ(plan.ops[1].right, R + "/sub/Readme.txt");
}

// Needs a direct child of the root that carries an error; both the pointer and the optional are
// dereferenced unchecked.
std::string plan_error_of(const FolderComparison& c, const std::string& name) {
    return name + ": " + *test::child_named(c.root, name)->error;
}

// The byte 0xff is not valid UTF-8, so ruim cannot be listed completely. The whole folder is left
// out, including its readable file ok, because deleting it would rest on incomplete knowledge. Its
// sibling bom is still planned.
TEST_F(Plans, NodesWithErrorsAreLeftOutAndNamed) {
    put_file(L, "ruim/ok", "ok", 0);
    put_file(L, "ruim/\xff", "nome inválido", 0);
    put_file(L, "bom", "b", 0);
    FolderComparison c = compare();
    for (const Plan& plan : {build_sync_plan(c, SyncMode::MirrorLeft), build_delete_plan(c, {"ruim", "bom"}, true, false)}) {
        EXPECT_EQ(summary(plan), std::vector<std::string>{"DeleteLeft bom"});
        ASSERT_EQ(plan.errors.size(), 1u);
        EXPECT_EQ(plan.errors[0], plan_error_of(c, "ruim"));
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        EXPECT_EQ(plan.errors[0].rfind("ruim: esquerda: nome de arquivo ilegível", 0), 0u) << plan.errors[0];
    }
    // A deletion on both sides names it once per side.
    EXPECT_EQ(build_delete_plan(c, {"ruim"}, true, true).errors.size(), 2u);

    // A file with a read error, set by hand: never planned, named by its path.
    // Errors are named whatever the selection.
    const std::string ruim_error = plan_error_of(c, "ruim");
    for (CompareNode& n : c.root.children)
        if (n.name == "bom") {
            n.error = "falhou";
            n.status = EntryStatus::ReadError;
        }
    Plan plan = build_delete_plan(c, {"bom"}, true, false);
    EXPECT_TRUE(plan.ops.empty());
    EXPECT_EQ(plan.errors, (std::vector<std::string>{ruim_error, "bom: falhou"}));
}

// The unreadable name lies directly in the left root. MirrorRight would otherwise delete r as
// missing on the left, so a failed root listing must stop the whole plan.
TEST_F(Plans, AFailedRootListingGivesAnEmptyPlan) {
    put_file(L, "\xfe", "x", 0);
    put_file(R, "r", "r", 0);
    const FolderComparison c = compare();
    ASSERT_TRUE(c.root.error);
    Plan plan = build_sync_plan(c, SyncMode::MirrorRight);
    EXPECT_TRUE(plan.ops.empty());
    EXPECT_EQ(plan.errors, std::vector<std::string>{"pasta base: " + *c.root.error});
}

TEST_F(Plans, AMirrorRunLeavesBothSidesEqual) {
    (void)test::test_trash();
    put_file(L, "a/x", "novo x", 100);
    put_file(R, "a/x", "x", 0);
    put_file(L, "a/vazia/.keep", "", 0);
    put_file(L, "b", "b", 0);
    put_folder(L, "vazia");
    put_file(R, "sobra/y", "y", 0);
    put_file(R, "sobra/z/w", "w", 0);
    put_file(R, "c", "c", 0);
    // The comparison is a temporary that is gone before the plan runs, so the plan must hold its
    // own paths.
    Plan plan = build_sync_plan(compare(), SyncMode::MirrorRight);
    JobControl control;
    std::atomic<std::uint64_t> progress{0};
    PlanOutcome out = execute_plan(plan.ops, false, control, progress);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(out.errors.empty()) << out.errors.front();
    EXPECT_TRUE(out.notes.empty());
    EXPECT_EQ(out.done, plan.ops.size());

    const FolderComparison again = compare();
    EXPECT_FALSE(again.root.has_differences()) << test::child_summary(again.root);
    EXPECT_FALSE(fs::exists(R + "/sobra"));
    // The content replaced on the right must be recoverable: the old x, not the new text.
    EXPECT_EQ(test::read_file(test::trashed_path(R + "/a/x")), "x");
}

// Each case: what the source side holds, what the target side holds, then
// one mirror run must leave nothing to do.
TEST_F(Plans, OneMirrorRunWhateverFacesWhat) {
    (void)test::test_trash();
    for (SyncMode mode : {SyncMode::MirrorRight, SyncMode::MirrorLeft}) {
        // The second pass mirrors the other way and must not start from what the first one left
        // behind.
        fs::remove_all(L);
        fs::remove_all(R);
        fs::create_directory(L);
        fs::create_directory(R);
        const std::string& src = mode == SyncMode::MirrorRight ? L : R;
        const std::string& dst = mode == SyncMode::MirrorRight ? R : L;
        // The target holds a file where a folder is needed, so the copy can succeed only after
        // that file has been removed.
        put_file(src, "pasta_contra_arquivo/dentro", "1", 5);
        put_file(dst, "pasta_contra_arquivo", "arquivo", 0);
        put_file(src, "pasta_contra_link/dentro", "2", 5);
        // Nothing named alvo is created, so the link dangles; a check that follows links would
        // find nothing there to remove.
        fs::create_symlink("alvo", dst + "/pasta_contra_link");
        put_folder(src, "vazia_contra_arquivo");
        put_file(dst, "vazia_contra_arquivo", "3", 0);
        put_file(src, "arquivo_contra_pasta", "4", 5);
        put_file(dst, "arquivo_contra_pasta/fundo/dentro", "5", 0);
        put_file(src, "ConfigParser.py", "6", 5);
        put_file(dst, "configparser.py", "7", 0);

        Plan plan = build_sync_plan(compare(), mode);
        JobControl control;
        std::atomic<std::uint64_t> progress{0};
        PlanOutcome out = execute_plan(plan.ops, true, control, progress);
        EXPECT_TRUE(out.errors.empty()) << out.errors.front();
        const FolderComparison again = compare();
        EXPECT_FALSE(again.root.has_differences()) << test::child_summary(again.root);
        // A comparison that pairs ConfigParser.py with configparser.py could report no difference,
        // so the names on disk are checked as well, including their case.
        EXPECT_EQ(test::folder_names(dst), test::folder_names(src));
    }
}

}  // namespace
}  // namespace miravel
