/*
 * Scans small folder pairs on disk, or builds a node tree by hand, and checks what is derived from
 * it: visible rows, folder sets, status counts, sizes and resolved paths. The fixture fills two
 * roots and compares them before each test, so its tests share one shape of tree and vary only the
 * filter, the set or the starting node. Rows and size entries point at nodes of that tree, which
 * therefore has to outlive them.
 */
#include "engine/folder_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "folder_fixture.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

using test::put_file;
using test::put_folder;
using test::TempDir;
using test::child_named;
using test::child_summary;

// A tree from the scan itself:
//   a/b/diff.txt (RightNewer), a/b/same.txt, a/eq.txt, both/ (empty, both sides),
//   left/x, left/y (left only), same/s.txt, top.txt
class Tree : public ::testing::Test {
protected:
    // Declared ahead of L and R because members are initialised in declaration order and both
    // paths are built from it.
    TempDir dir;
    std::string L = dir.file("L");
    std::string R = dir.file("R");
    FolderComparison cmp;

    void SetUp() override {
        put_file(L, "a/b/diff.txt", "1");
        // The contents match; the extra 100 on the right is what makes this pair differ. Each file
        // in the fixture holds one byte, so the size totals further down are also file counts.
        put_file(R, "a/b/diff.txt", "1", 100);
        put_file(L, "a/b/same.txt", "1");
        put_file(R, "a/b/same.txt", "1");
        put_file(L, "a/eq.txt", "1");
        put_file(R, "a/eq.txt", "1");
        put_folder(L, "both");
        put_folder(R, "both");
        put_file(L, "left/x", "1");
        put_file(L, "left/y", "1");
        put_file(L, "same/s.txt", "1");
        put_file(R, "same/s.txt", "1");
        put_file(L, "top.txt", "1");
        put_file(R, "top.txt", "1");
        JobControl control;
        cmp = std::move(*compare_folders(L, R, Options{}, control));
    }

    std::string rows(FolderFilter filter, const std::set<std::string>& expanded) {
        std::vector<TreeRow> out;
        // The root gets no row of its own: its children come out at depth 0.
        visible_rows(cmp.root, 0, filter, expanded, out);
        std::string s;
        for (const auto& r : out) {
            if (!s.empty()) s += ' ';
            s += std::to_string(r.depth);
            s += ':';
            s += r.node->rel_path;
        }
        return s;
    }
};

TEST_F(Tree, VisibleRowsByFilterAndExpansion) {
    EXPECT_EQ(rows(FolderFilter::All, {}), "0:a 0:both 0:left 0:same 0:top.txt");
    // Opening "both" adds nothing below it, as it is empty, and "left" is left closed, so its two
    // files stay out of the rows.
    std::set<std::string> open = {"a", "a/b", "same", "both"};
    EXPECT_EQ(rows(FolderFilter::All, open),
              "0:a 1:a/b 2:a/b/diff.txt 2:a/b/same.txt 1:a/eq.txt 0:both 0:left 0:same 1:same/s.txt 0:top.txt");
    // An expanded child under a closed folder stays hidden.
    EXPECT_EQ(rows(FolderFilter::All, {"a/b"}), "0:a 0:both 0:left 0:same 0:top.txt");
    // A folder shows when something below it passes the filter: "a" holds a changed file and equal
    // ones, so it appears under both filters. The empty "both" goes with the equal ones.
    EXPECT_EQ(rows(FolderFilter::Differences, open), "0:a 1:a/b 2:a/b/diff.txt 0:left");
    EXPECT_EQ(rows(FolderFilter::Equal, open),
              "0:a 1:a/b 2:a/b/same.txt 1:a/eq.txt 0:both 0:same 1:same/s.txt 0:top.txt");
}

TEST_F(Tree, CollectFolders) {
    std::set<std::string> all;
    collect_folders(cmp.root, false, all);
    EXPECT_EQ(all, (std::set<std::string>{"a", "a/b", "both", "left", "same"}));
    // The set is added to, not cleared, so "kept" has to survive the call.
    std::set<std::string> differing = {"kept"};
    collect_folders(cmp.root, true, differing);
    EXPECT_EQ(differing, (std::set<std::string>{"a", "a/b", "kept", "left"}));
}

TEST_F(Tree, CountByStatus) {
    StatusCounts c;
    count_by_status(cmp.root, c);
    // Four equal files, one changed, two on the left only. Folders are not counted: "left" itself
    // would make the third number 3.
    EXPECT_EQ(c, (StatusCounts{4, 1, 2, 0, 0}));

    StatusCounts only_left;
    // The root's children are a, both, left, same, top.txt, so index 2 is "left" and the count
    // covers that subtree alone.
    count_by_status(cmp.root.children[2], only_left);
    EXPECT_EQ(only_left, (StatusCounts{0, 0, 2, 0, 0}));
}

TEST_F(Tree, FolderSizesHoldEveryFoldersTotalsAndNoFiles) {
    using Sizes = std::pair<std::uint64_t, std::uint64_t>;  // left, right
    FolderSizes sizes;
    const SideSizes root = collect_folder_sizes(cmp.root, sizes);
    // Seven files on the left and five on the right, since left/x and left/y have no partner.
    EXPECT_EQ(Sizes(root.left, root.right), Sizes(7, 5));
    std::map<std::string, Sizes> by_path;
    for (const auto& [node, s] : sizes) {
        EXPECT_TRUE(node->is_dir) << node->rel_path;
        // Each stored pair is checked against a separate total for the same node. For "a" that is
        // 2 from "a/b" plus 1 from eq.txt.
        EXPECT_EQ(Sizes(s.left, s.right), Sizes(total_size(*node, true), total_size(*node, false))) << node->rel_path;
        by_path[node->rel_path] = {s.left, s.right};
    }
    EXPECT_EQ(by_path, (std::map<std::string, Sizes>{{"", {7, 5}},
                                                         {"a", {3, 3}},
                                                         {"a/b", {2, 2}},
                                                         {"both", {0, 0}},
                                                         {"left", {2, 0}},
                                                         {"same", {1, 1}}}));
}

TEST(CountByStatus, ErrorsCountOnceAndNowhereElse) {
    CompareNode root;
    root.is_dir = true;
    CompareNode bad_file;
    bad_file.status = EntryStatus::ReadError;
    bad_file.error = "acesso negado";
    CompareNode bad_folder;
    bad_folder.is_dir = true;
    bad_folder.status = EntryStatus::ReadError;
    bad_folder.error = "esquerda: acesso negado";
    CompareNode fine;
    fine.status = EntryStatus::LeftNewer;
    // The child must be in place before bad_folder is copied into root.children.
    bad_folder.children.push_back(fine);
    root.children = {bad_file, bad_folder};
    StatusCounts c;
    count_by_status(root, c);
    // The file and the folder are the two errors. The LeftNewer child still counts as a
    // difference, so an error on a folder does not stop the descent.
    EXPECT_EQ(c, (StatusCounts{0, 1, 0, 0, 2}));
}

TEST(ResolveNodePath, TheSidesRootJoinedWithTheRelativePath) {
    TempDir dir;
    std::string L = dir.file("L"), R = dir.file("R");
    put_file(L, "Sub/Readme.txt", "1");
    put_file(R, "Sub/Readme.txt", "1");
    put_file(L, "Sub/only.txt", "1");
    // Sub and SUB must be two separate folders, which takes a case-sensitive file system.
    put_file(R, "SUB/x", "1");
    JobControl control;
    // The right root is given with a trailing slash, yet the paths expected below have a single
    // separator.
    FolderComparison cmp = std::move(*compare_folders(L, R + "/", Options{}, control));
    ASSERT_EQ(child_summary(cmp.root), "SUB/:RightOnly Sub/:Different");
    const CompareNode& sub = cmp.root.children[1];
    const CompareNode& readme = *child_named(sub, "Readme.txt");
    EXPECT_EQ(resolve_node_path(cmp, readme, true), L + "/Sub/Readme.txt");
    EXPECT_EQ(resolve_node_path(cmp, readme, false), R + "/Sub/Readme.txt");
    // No entry on the right: the same name in the right's folder.
    EXPECT_EQ(resolve_node_path(cmp, *child_named(sub, "only.txt"), false), R + "/Sub/only.txt");
    EXPECT_EQ(resolve_node_path(cmp, sub, false), R + "/Sub");
    EXPECT_EQ(resolve_node_path(cmp, cmp.root, true), L);
}

}  // namespace
}  // namespace miravel
