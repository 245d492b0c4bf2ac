/*
 * Tests the two-way comparison on real folders, then its building blocks on values made by hand.
 * compare_folders lists both roots level by level, pairs entries by exact name, gives files a
 * status from size and time or from content, and rolls the statuses up into the folders, so the
 * tests read their results from the finished tree. The fixture gives each test fresh roots,
 * options and a job control. The entry counter in that control is not reset by a comparison, so a
 * second run in one test goes on counting from the first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/folder.h"
#include "engine/pair_status.h"
#include "folder_fixture.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

using test::child_named;
using test::child_summary;
using test::put_file;
using test::put_folder;
using test::TempDir;

class Scan : public ::testing::Test {
protected:
    // Declared first because L and R are initialised from it in declaration order.
    TempDir dir;
    std::string L = dir.file("L");
    std::string R = dir.file("R");
    Options options;
    JobControl control;

    void SetUp() override {
        fs::create_directory(L);
        fs::create_directory(R);
    }

    // A failed comparison is recorded and replaced by an empty tree, so the test goes on; tests
    // that index into children rely on the comparison having worked.
    FolderComparison run() {
        auto r = compare_folders(L, R, options, control);
        EXPECT_TRUE(r) << (r ? "" : r.error());
        return r ? std::move(*r) : FolderComparison{};
    }
    std::string run_error() {
        auto r = compare_folders(L, R, options, control);
        return r ? "(no error)" : r.error();
    }
};

TEST_F(Scan, EmptyRoots) {
    FolderComparison c = run();
    EXPECT_EQ(c.left_root, L);
    EXPECT_EQ(c.right_root, R);
    EXPECT_TRUE(c.root.children.empty());
    EXPECT_TRUE(c.root.is_dir);
    // A folder with no children on both sides is Same, and it carries the Same flag as well,
    // although no file supplied it.
    EXPECT_EQ(c.root.status, EntryStatus::Same);
    EXPECT_TRUE(c.root.has(EntryStatus::Same));
    EXPECT_FALSE(c.root.has_differences());
    ASSERT_TRUE(c.root.left);
    EXPECT_FALSE(c.root.left->modified);
    EXPECT_FALSE(c.root.error);
}

// A path that is a file and a path that does not exist give different messages, and each message
// says which side is meant.
TEST_F(Scan, BadRoots) {
    put_file(dir.path(), "file.txt", "x");
    struct Case {
        std::string left, right, error;
    } cases[] = {
        {"", R, "Informe a pasta da esquerda."},
        {L, "", "Informe a pasta da direita."},
        {dir.file("file.txt"), R, "O caminho da esquerda não é uma pasta: " + dir.file("file.txt")},
        {L, dir.file("file.txt"), "O caminho da direita não é uma pasta: " + dir.file("file.txt")},
        {dir.file("none"), R,
         "Não foi possível abrir a pasta da esquerda (" + dir.file("none") + "): arquivo ou pasta não encontrado"},
    };
    for (const auto& c : cases) {
        auto r = compare_folders(c.left, c.right, options, control);
        // Has to be an ASSERT: reading error() from a successful result would not be valid.
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }
    // The second argument is the wording put into the message, so the same check serves other
    // roles than left and right.
    EXPECT_EQ(check_folder("", "da base").error(), "Informe a pasta da base.");
}

TEST_F(Scan, StatusesAndFolderRollUp) {
    put_file(L, "same.txt", "abc");
    put_file(R, "same.txt", "abc");
    // The same size but 100 seconds later on the left, which gives LeftNewer when contents are not
    // compared.
    put_file(L, "sub/new.txt", "abc", 100);
    put_file(R, "sub/new.txt", "abc");
    put_file(L, "sub/deep/only.txt", "x");
    put_file(R, "eq/a", "1");
    put_file(L, "eq/a", "1");
    put_file(R, "gone/x", "1");
    put_file(R, "gone/y/z", "1");
    FolderComparison c = run();
    // Folders come before files and each group is sorted by name, hence same.txt after sub/. A
    // folder on both sides is Different as soon as something inside differs, while one on a single
    // side takes that side's status.
    EXPECT_EQ(child_summary(c.root), "eq/:Same gone/:RightOnly sub/:Different same.txt:Same");
    const CompareNode* sub = child_named(c.root, "sub");
    ASSERT_TRUE(sub);
    EXPECT_EQ(child_summary(*sub), "deep/:LeftOnly new.txt:LeftNewer");
    EXPECT_EQ(sub->children[0].rel_path, "sub/deep");
    EXPECT_EQ(sub->children[0].children[0].rel_path, "sub/deep/only.txt");
    EXPECT_EQ(child_summary(*child_named(c.root, "gone")), "y/:RightOnly x:RightOnly");
    EXPECT_EQ(c.root.status, EntryStatus::Different);
    // The flags gather what lies at any depth: LeftNewer comes from sub/new.txt, although the
    // root's own status is just Different.
    EXPECT_TRUE(c.root.has(EntryStatus::LeftNewer));
    EXPECT_TRUE(c.root.has(EntryStatus::RightOnly));
    EXPECT_FALSE(c.root.has(EntryStatus::RightNewer));
    // Counted in pairs, not files: 4 at the root, 2 in sub, 1 in sub/deep, 1 in eq, 2 in gone and
    // 1 in gone/y.
    EXPECT_EQ(control.count.load(), 11u);
}

TEST_F(Scan, FolderAgainstItself) {
    put_file(L, "a/b/c.txt", "1");
    put_file(L, "a/d.txt", "22");
    put_file(L, "e.txt", "333");
    options.compare_content = true;
    // Called directly because run() compares L with R. Both sides open the same files here, and
    // that must still give a normal equal result.
    auto r = compare_folders(L, L, options, control);
    ASSERT_TRUE(r);
    EXPECT_EQ(child_summary(r->root), "a/:Same e.txt:Same");
    EXPECT_EQ(child_summary(r->root.children[0]), "b/:Same d.txt:Same");
    EXPECT_EQ(r->root.children[1].content, ContentResult::Equal);
}

TEST_F(Scan, NamesPairOnlyWhenExactlyEqual) {
    // Two names that differ in case are two files here, as diff -r and rsync
    // see them.
    put_file(L, "ConfigParser.py", "1");
    put_file(R, "configparser.py", "1");
    put_file(L, "same.txt", "1");
    put_file(R, "same.txt", "1");
    FolderComparison c = run();
    EXPECT_EQ(child_summary(c.root), "ConfigParser.py:LeftOnly configparser.py:RightOnly same.txt:Same");
}

// Needs a file system that tells upper and lower case apart; elsewhere the three names on the
// right would be a single file.
TEST_F(Scan, NamesDifferingOnlyInCaseOnOneSideAreAllKept) {
    put_file(L, "foo", "1");
    put_file(R, "Foo", "1");
    put_file(R, "foo", "1");
    put_file(R, "FOO", "1");
    FolderComparison c = run();
    // Names that differ only in case are ordered by their bytes, and capitals come first. The left
    // foo must pair with the right foo, not with the first name that matches without regard to
    // case.
    EXPECT_EQ(child_summary(c.root), "FOO:RightOnly Foo:RightOnly foo:Same");
    const CompareNode* foo = child_named(c.root, "foo");
    EXPECT_TRUE(foo->left && foo->right);
}

TEST_F(Scan, FolderAndFileOfOneName) {
    put_file(L, "x/inner", "1");
    put_file(R, "x", "1");
    FolderComparison c = run();
    // A folder and a file are never paired, even under one name. The folder is still listed in
    // full, as its one child shows.
    EXPECT_EQ(child_summary(c.root), "x/:LeftOnly x:RightOnly");
    EXPECT_EQ(c.root.children[0].children.size(), 1u);
}

TEST_F(Scan, LinksAreNeverEntered) {
    put_file(dir.path(), "target/secret.txt", "1");
    fs::create_directory_symlink(dir.file("target"), L + "/link");
    fs::create_directory_symlink(dir.file("target"), R + "/link");
    // The target does not exist, so a comparison that followed the link would fail. Against a
    // plain file the link is Different, with no read error.
    fs::create_symlink("nowhere", L + "/dangling");
    put_file(R, "dangling", "");
    options.compare_content = true;
    FolderComparison c = run();
    EXPECT_EQ(child_summary(c.root), "dangling:Different link:Same");
    const CompareNode* link = child_named(c.root, "link");
    EXPECT_FALSE(link->is_dir);
    EXPECT_TRUE(link->left->is_link);
    EXPECT_TRUE(link->children.empty());
    // Two links are judged without reading what they lead to, even with content comparison on.
    // Their target holds a file that would appear as a child if the link were entered.
    EXPECT_EQ(link->content, ContentResult::NotCompared);
}

TEST_F(Scan, TemporaryFilesOfTheAtomicSaveNeverAppear) {
    put_file(L, ".a.txt.12-34.miravel-tmp", "x");
    // The suffix is matched with its case, so this file is an ordinary one and stays.
    put_file(L, "keep.MIRAVEL-TMP", "x");
    put_file(R, "sub/.b.1-2.miravel-tmp", "x");
    FolderComparison c = run();
    EXPECT_EQ(child_summary(c.root), "sub/:RightOnly keep.MIRAVEL-TMP:LeftOnly");
    // The folder stays although its one file is hidden: with no mask active, folders that end up
    // empty are kept.
    EXPECT_TRUE(c.root.children[0].children.empty());
}

TEST_F(Scan, MasksDropEmptyFoldersOnlyWhenActive) {
    put_file(L, "pics/a.jpg", "1");
    put_file(R, "pics/b.jpg", "1");
    put_file(L, "docs/a.txt", "1");
    put_folder(L, "empty");
    put_folder(R, "empty");
    options.filters = "*.txt";
    // Here pics/ goes because nothing in it matches, and empty/ goes too, although it had no files
    // from the start.
    EXPECT_EQ(child_summary(run().root), "docs/:LeftOnly");

    options.filters = "*.*";
    // Kept in a variable because child_named returns a pointer into the tree, which must outlive
    // the next lines.
    FolderComparison all = run();
    EXPECT_EQ(child_summary(all.root), "docs/:LeftOnly empty/:Same pics/:Different");
    EXPECT_TRUE(child_named(all.root, "empty")->has(EntryStatus::Same));
}

TEST_F(Scan, ExcludedFolderIsNeverListed) {
    put_file(L, "build/out.o", "1");
    put_file(L, "src/build/keep.c", "1");
    put_file(L, "src/a.c", "1");
    // An unreadable name inside the excluded folder would mark an error if it
    // were listed.
    put_file(L, "build/bad\xff", "1");
    // The leading "./" ties the mask to the root: build/ is dropped there, while src/build stays.
    options.filters = "-./build/";
    FolderComparison c = run();
    EXPECT_EQ(child_summary(c.root), "src/:LeftOnly");
    EXPECT_EQ(child_summary(c.root.children[0]), "build/:LeftOnly a.c:LeftOnly");
    // Excluded pairs still count toward the limit.
    EXPECT_EQ(control.count.load(), 5u);
}

TEST_F(Scan, EntryLimit) {
    put_file(L, "a", "1");
    put_file(L, "b", "1");
    // Shares its pair with the left b, so the two folders make two entries and not three.
    put_file(R, "b", "1");
    // The counter is the job's: start it just below the limit.
    control.count = kMaxScanEntries - 2;
    EXPECT_TRUE(compare_folders(L, R, options, control));
    // Reaching the limit exactly is still allowed; the third pair added below goes one past it and
    // fails the comparison.
    EXPECT_EQ(control.count.load(), kMaxScanEntries);

    put_file(R, "c", "1");
    // The run above left the counter at the limit, so it has to be set back for the extra pair
    // alone to decide the outcome.
    control.count = kMaxScanEntries - 2;
    EXPECT_EQ(run_error(), "As pastas têm mais de 400000 itens. Compare subpastas menores ou use filtros.");
}

TEST_F(Scan, CancelStopsAtTheNextEntry) {
    put_file(L, "a", "1");
    control.cancel = true;
    EXPECT_EQ(run_error(), "Comparação interrompida");
    // The cancel is looked at before an entry is counted, so nothing has been added.
    EXPECT_EQ(control.count.load(), 0u);
}

TEST_F(Scan, UnreadableNameMarksThatFolder) {
    put_file(L, "sub/ok", "1");
    put_file(L, "sub/bad\xff" "name", "1");
    put_file(R, "sub/ok", "1");
    FolderComparison c = run();
    const CompareNode* sub = child_named(c.root, "sub");
    ASSERT_TRUE(sub);
    // The byte that is not valid UTF-8 is shown as EF BF BD, the replacement character U+FFFD,
    // which keeps the message itself valid text.
    EXPECT_EQ(sub->error, "esquerda: nome de arquivo ilegível: bad\xEF\xBF\xBDname");
    EXPECT_EQ(sub->status, EntryStatus::ReadError);
    // The whole left listing is discarded.
    EXPECT_EQ(child_summary(*sub), "ok:RightOnly");
    // A read error inside a folder outranks other differences on the way up, so it stays visible
    // at the root.
    EXPECT_EQ(c.root.status, EntryStatus::ReadError);
}

TEST_F(Scan, RootListingErrorsLandInTheRoot) {
    put_file(R, "x\xfe", "1");
    put_file(L, "y\xfe", "1");
    // Bad names directly in the roots do not fail the comparison. They are noted on the root node,
    // with the left message first and "; " between the two.
    FolderComparison c = run();
    EXPECT_EQ(c.root.error, "esquerda: nome de arquivo ilegível: y\xEF\xBF\xBD; direita: nome de arquivo ilegível: x\xEF\xBF\xBD");
    EXPECT_EQ(c.root.status, EntryStatus::ReadError);
}

TEST_F(Scan, FolderWithoutReadPermission) {
    // Permission bits do not stop root from listing a folder, so the expected error would not
    // occur.
    if (::geteuid() == 0) GTEST_SKIP() << "root lists any folder";
    put_file(L, "locked/a", "1");
    put_file(R, "locked/a", "1");
    ::chmod((L + "/locked").c_str(), 0);
    FolderComparison c = run();
    const CompareNode* locked = child_named(c.root, "locked");
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->error, "esquerda: acesso negado (verifique as permissões)");
    EXPECT_EQ(locked->status, EntryStatus::ReadError);
    // A side that cannot be listed counts as having no entries, so the file shows as right only
    // although it exists on both sides.
    EXPECT_EQ(child_summary(*locked), "a:RightOnly");
}

TEST_F(Scan, NestingLimit) {
    std::string chain;
    // Builds "d/d/.../d" with kMaxFolderDepth parts; a limit of 3 would give "d/d/d", and the
    // third folder would be the one that reports the error.
    for (int i = 0; i < kMaxFolderDepth; ++i) chain += (i ? "/d" : "d");
    put_file(L, chain + "/hidden.txt", "1");
    FolderComparison c = run();
    const CompareNode* n = &c.root;
    // Walks down the single chain. The folders above the last must be free of errors, so the limit
    // may not strike one level early.
    for (int i = 0; i < kMaxFolderDepth; ++i) {
        ASSERT_EQ(n->children.size(), 1u) << "level " << i;
        n = &n->children[0];
        if (i < kMaxFolderDepth - 1) {
            EXPECT_FALSE(n->error);
        }
    }
    EXPECT_EQ(n->rel_path, chain);
    EXPECT_EQ(n->error, "pastas aninhadas demais");
    // The deepest folder is shown but not listed, so hidden.txt is absent from the tree.
    EXPECT_TRUE(n->children.empty());
    EXPECT_EQ(n->status, EntryStatus::ReadError);
    EXPECT_EQ(c.root.status, EntryStatus::ReadError);
}

TEST_F(Scan, SpecialFilesDoNotBlockContentComparison) {
    // Opening a pipe for reading normally waits for a writer. There is none here, so a comparison
    // that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo((L + "/pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((R + "/pipe").c_str(), 0600), 0);
    options.compare_content = true;
    FolderComparison c = run();
    ASSERT_EQ(c.root.children.size(), 1u);
    EXPECT_EQ(c.root.children[0].status, EntryStatus::ReadError);
    EXPECT_TRUE(c.root.children[0].error);
}

TEST_F(Scan, ContentComparisonInTheScan) {
    put_file(L, "a", "1234");
    // The same length and time as the left file, so only reading the contents can tell the two
    // apart.
    put_file(R, "a", "1243");
    // The opposite case: equal contents with times 50 seconds apart.
    put_file(L, "b", "same", 50);
    put_file(R, "b", "same");
    for (ContentMode mode : {ContentMode::Crc, ContentMode::Binary, ContentMode::Rules}) {
        options.compare_content = true;
        options.content_mode = mode;
        EXPECT_EQ(child_summary(run().root), "a:Different b:Same");
    }
    // Without contents, size and time decide, and both verdicts turn round: a becomes Same and b
    // LeftNewer.
    options.compare_content = false;
    EXPECT_EQ(child_summary(run().root), "a:Same b:LeftNewer");
}

// Does by hand what compare_folders does in one call: scan, collect the pairs to read, compare
// them, then roll up. The result must match the full run.
TEST_F(Scan, LevelScanWithoutHelpersAgreesWithTheFullComparison) {
    put_file(L, "d/a", "1234");
    put_file(R, "d/a", "1243");
    put_file(L, "d/b", "same", 50);
    put_file(R, "d/b", "same");
    // A hidden temporary file, so d/e is scanned as an empty folder on the left only.
    put_file(L, "d/e/x.miravel-tmp", "");
    put_file(R, "c", "");
    options.compare_content = true;
    FolderComparison full = run();

    ScanContext ctx{parse_masks(options.filters), false, options, control};
    auto level = scan_level(ctx, "", L, R, 0);
    ASSERT_TRUE(level);
    // The root starts blank and takes over the scanned children. This has to come before the pairs
    // are collected, because they point at the nodes inside partial.
    FolderComparison partial{L, R, {}};
    partial.root.children = std::move(level->children);
    ASSERT_EQ(partial.root.children.size(), 2u);
    std::vector<PendingContent> pending;
    collect_content_pairs(partial, partial.root, options, pending);
    ASSERT_EQ(pending.size(), 2u);  // d/a and d/b; c is on one side only
    for (PendingContent& p : pending) compare_pair_content(*p.node, p.left_path, p.right_path, options);
    CompareNode& d = partial.root.children[0];
    // Rolling up reads the children's statuses, so it must wait until the contents have been
    // compared.
    roll_up_status(d);
    EXPECT_EQ(child_summary(d), child_summary(full.root.children[0]));
    EXPECT_EQ(child_summary(d), "e/:LeftOnly a:Different b:Same");
    EXPECT_EQ(d.children[1].content, ContentResult::Differ);
    EXPECT_EQ(d.children[2].content, ContentResult::Equal);

    std::vector<std::string> errors;
    // No path means the side is absent, which gives no entries and no error. A path that cannot be
    // listed gives no entries either, but adds a message that starts with the label.
    EXPECT_TRUE(list_directory(std::nullopt, "esquerda", errors).empty());
    EXPECT_TRUE(list_directory(dir.file("none"), "direita", errors).empty());
    EXPECT_EQ(errors, std::vector<std::string>{"direita: arquivo ou pasta não encontrado"});
}

// Every node, depth first, as "rel_path:status:content".
void flatten(const CompareNode& node, std::vector<std::string>& out) {
    // Children follow right after their parent, so comparing two of these lists checks the order
    // of the nodes as well as their results.
    for (const CompareNode& c : node.children) {
        out.push_back(c.rel_path + ":" + test::status_name(c.status) + ":" + std::to_string(int(c.content)));
        flatten(c, out);
    }
}

TEST_F(Scan, HelpersGiveTheTreeOfASingleThread) {
    for (int d = 0; d < 40; ++d)
        for (int f = 0; f < 6; ++f) {
            const std::string rel = "p" + std::to_string(d % 4) + "/q" + std::to_string(d) + "/f" + std::to_string(f);
            put_file(L, rel, std::to_string(d * f));
            // Leaves a file out on the right when d + f divides by 7, makes the contents differ
            // for f == 3, and makes the right one second newer when d + f divides by 5. With d = 1
            // and f = 3 the left holds "3" and the right "4", at the same time.
            if ((d + f) % 7) put_file(R, rel, std::to_string(d * f + (f == 3)), (d + f) % 5 == 0);
        }
    options.compare_content = true;
    std::vector<std::string> want;
    {
        // The last argument is the number of helpers; with 0 this is the reference that the other
        // runs must match exactly.
        auto r = compare_folders(L, R, options, control, 0);
        ASSERT_TRUE(r);
        flatten(r->root, want);
    }
    // Four p folders, 40 q folders and 40 * 6 files. The left holds them all, so files missing on
    // the right do not lower the number.
    ASSERT_EQ(want.size(), 4u + 40u + 240u);
    for (std::size_t helpers : {1, 3, 8}) {
        // A fresh control starts counting from zero, which makes its count comparable with that of
        // the reference run.
        JobControl c;
        auto r = compare_folders(L, R, options, c, helpers);
        ASSERT_TRUE(r);
        std::vector<std::string> got;
        flatten(r->root, got);
        EXPECT_EQ(got, want) << helpers;
        EXPECT_EQ(c.count.load(), control.count.load());
    }
    // The entry limit met in any helper's folder ends the whole comparison.
    for (std::size_t helpers : {0, 8}) {
        JobControl c;
        // Leaves room for 100 more entries while the tree has 284, so the limit is met in the
        // middle of the work.
        c.count = kMaxScanEntries - 100;
        auto r = compare_folders(L, R, options, c, helpers);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "As pastas têm mais de 400000 itens. Compare subpastas menores ou use filtros.");
    }
}

TEST(EntryStatusLabel, Texts) {
    const char* labels[] = {"igual",         "esquerda mais nova", "direita mais nova", "diferente",
                            "só na esquerda", "só na direita",      "erro de leitura"};
    // Goes through the values by number, so the labels must be listed in the order of the
    // enumerators, with one for each.
    for (int i = 0; i < kEntryStatusCount; ++i)
        EXPECT_STREQ(entry_status_label(static_cast<EntryStatus>(i)), labels[i]);
}

// The listings arrive unsorted. Folders are ordered ahead of files, and names are compared first
// without regard to ASCII case, then by bytes, so B comes before b. The folder x and the file X
// stay apart, as do É and é.
TEST(MergeListings, OrderAndPairing) {
    auto e = [](std::string name, bool dir) { return NamedEntry{std::move(name), {0, 0, false, dir}}; };
    std::vector<NamedEntry> left = {e("b", false), e("Zed", true), e("a", false), e("x", true), e("É", false)};
    std::vector<NamedEntry> right = {e("X", false), e("B", false), e("é", false), e("c", true), e("a", false)};
    auto pairs = merge_listings(left, right);
    std::vector<std::string> got;
    for (const auto& [l, r] : pairs) got.push_back((l ? l->name : "-") + "|" + (r ? r->name : "-"));
    std::vector<std::string> want = {"-|c", "x|-", "Zed|-", "a|a", "-|B", "b|-", "-|X", "É|-", "-|é"};
    EXPECT_EQ(got, want);
}

TEST(MergeListings, NamesOfAnotherCaseStayApartWhateverTheListingOrder) {
    auto e = [](std::string name) { return NamedEntry{std::move(name), {0, 0, false, false}}; };
    // Both listing orders must give the same pairs, so the result cannot depend on what the file
    // system returns first. By bytes the order is AB, Ab, aB.
    for (auto right : {std::vector<NamedEntry>{e("aB"), e("AB")}, std::vector<NamedEntry>{e("AB"), e("aB")}}) {
        std::vector<std::string> got;
        for (const auto& [l, r] : merge_listings({e("Ab")}, right))
            got.push_back((l ? l->name : "-") + "|" + (r ? r->name : "-"));
        EXPECT_EQ(got, (std::vector<std::string>{"-|AB", "Ab|-", "-|aB"}));
    }
}

TEST(RollUp, FolderStatusRules) {
    // Sets the status directly and fills in both sides whatever it is, since these cases test only
    // how a folder draws on its children.
    auto file = [](EntryStatus s) {
        CompareNode n;
        n.status = s;
        n.left = ListingEntry{};
        n.right = ListingEntry{};
        return n;
    };
    auto folder = [](bool l, bool r, std::vector<CompareNode> kids) {
        CompareNode n;
        n.is_dir = true;
        if (l) n.left = ListingEntry{};
        if (r) n.right = ListingEntry{};
        n.children = std::move(kids);
        return n;
    };
    // A read error beats everything else; a folder on one side takes that side's status, even when
    // empty; one on both sides is Same unless a child differs.
    struct Case {
        CompareNode node;
        EntryStatus status;
    } cases[] = {
        {folder(true, true, {}), EntryStatus::Same},
        {folder(true, true, {file(EntryStatus::Same)}), EntryStatus::Same},
        {folder(true, true, {file(EntryStatus::Same), file(EntryStatus::RightNewer)}), EntryStatus::Different},
        {folder(true, true, {file(EntryStatus::LeftOnly), file(EntryStatus::ReadError)}), EntryStatus::ReadError},
        {folder(true, false, {file(EntryStatus::LeftOnly)}), EntryStatus::LeftOnly},
        {folder(true, false, {}), EntryStatus::LeftOnly},
        {folder(false, true, {file(EntryStatus::ReadError)}), EntryStatus::ReadError},
        {folder(true, true, {folder(true, true, {})}), EntryStatus::Same},
    };
    // Taken by reference because roll_up_status writes the result into the node.
    for (auto& c : cases) {
        roll_up_status(c.node);
        EXPECT_EQ(c.node.status, c.status) << test::status_name(c.status);
    }

    // The status can name only one outcome, while the flags keep both: the folder is on the right
    // only and something in it could not be read.
    CompareNode right_only_with_error = folder(false, true, {file(EntryStatus::ReadError)});
    roll_up_status(right_only_with_error);
    EXPECT_TRUE(right_only_with_error.has(EntryStatus::RightOnly));
    EXPECT_TRUE(right_only_with_error.has(EntryStatus::ReadError));

    CompareNode broken = folder(true, true, {file(EntryStatus::Same)});
    // The folder's own listing error counts even though its only child is Same. It adds ReadError
    // to the flags without marking a difference.
    broken.error = "esquerda: x";
    roll_up_status(broken);
    EXPECT_EQ(broken.status, EntryStatus::ReadError);
    EXPECT_TRUE(broken.has(EntryStatus::ReadError));
    EXPECT_TRUE(broken.has(EntryStatus::Same));
    EXPECT_FALSE(broken.has(EntryStatus::Different));
}

TEST(TotalSize, PerSide) {
    CompareNode root;
    root.is_dir = true;
    CompareNode a;
    a.left = ListingEntry{10, 0, false, false};
    a.right = ListingEntry{7, 0, false, false};
    CompareNode sub;
    sub.is_dir = true;
    CompareNode b;
    b.left = ListingEntry{5, 0, false, false};
    // Stores a copy of b, and root.children below copies sub in turn, so sub must be filled before
    // it is placed in the root.
    sub.children.push_back(b);
    root.children = {a, sub};
    // The left adds 10 and the nested 5. The right has just the 7, because a side without an entry
    // adds nothing.
    EXPECT_EQ(total_size(root, true), 15u);
    EXPECT_EQ(total_size(root, false), 7u);
    EXPECT_EQ(total_size(sub, false), 0u);
    // A single file works as the starting node too and gives its own size.
    EXPECT_EQ(total_size(b, true), 5u);
}

}  // namespace
}  // namespace miravel
