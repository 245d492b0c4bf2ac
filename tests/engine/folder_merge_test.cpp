/*
 * Tests the three-way folder merge on real temporary folders. compare_folders3 classifies each
 * relative path from its left, base and right files and proposes a decision; write_folder_merge
 * then carries the decisions out in an output folder. Most tests run the two in that order, and
 * some change a decision, a file or a folder in between to check that writing looks at the disk
 * again. The fixture shares one job control between both steps, so a cancel must be set after the
 * comparison when only the writing is to stop. Error texts are matched literally.
 */
#include "engine/folder_merge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "folder_fixture.h"
#include "platform/trash_home.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

using test::put_file;
using test::read_file;

// The array is indexed by the enumerator's value, so its order must follow MergeState; a new
// enumerator without a name here would read past the end.
const char* state_name(MergeState s) {
    static const char* names[] = {"Unchanged", "LeftChanged", "RightChanged", "BothSame", "Mergeable", "Conflict"};
    return names[static_cast<int>(s)];
}
const char* decision_name(MergeDecision d) {
    static const char* names[] = {"UseLeft", "UseBase", "UseRight", "MergeText", "Exclude", "Manual"};
    return names[static_cast<int>(d)];
}

// Each input byte becomes one two-byte unit, low byte first, after the FF FE byte order mark: "U"
// becomes FF FE 55 00.
std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

class FolderMerge : public ::testing::Test {
protected:
    void SetUp() override {
        (void)test::test_trash();
        for (const auto& d : {L, B, R, O}) fs::create_directories(d);
    }
    // Must stay ahead of the paths below: members are initialised in declaration order and the
    // paths are made with dir.file.
    test::TempDir dir;
    std::string L = dir.file("L"), B = dir.file("B"), R = dir.file("R"), O = dir.file("saida");
    JobControl control;
    // Counts the items the writer has dealt with, including those that failed or were left
    // pending.
    std::atomic<std::uint64_t> progress{0};

    // Absent sides are given as nullptr.
    void put3(const std::string& rel, const char* l, const char* b, const char* r) {
        if (l) put_file(L, rel, l);
        if (b) put_file(B, rel, b);
        if (r) put_file(R, rel, r);
    }
    // A failed comparison is recorded and gives an empty list, so callers assert the size before
    // they index into it.
    std::vector<MergeItem> compare(const std::string& filter = "*.*") {
        auto r = compare_folders3(L, B, R, filter, control);
        EXPECT_TRUE(r) << (r ? "" : r.error());
        return r ? std::move(*r) : std::vector<MergeItem>{};
    }
    // The placeholder makes an unexpected success show up as a readable mismatch instead of
    // reading an error that is not there.
    std::string compare_error() {
        auto r = compare_folders3(L, B, R, "*.*", control);
        return r ? "(no error)" : r.error();
    }
};

// Changes three lines apart merge cleanly; closer ones are one conflict.
const char* kBase = "um\ndois\ntrês\nquatro\ncinco\n";
const char* kLeft1 = "UM\ndois\ntrês\nquatro\ncinco\n";
const char* kRight5 = "um\ndois\ntrês\nquatro\nCINCO\n";
const char* kMerged = "UM\ndois\ntrês\nquatro\nCINCO\n";

// Puts all the cases into one tree and compares it once, so the cases also have to leave each
// other alone. A side given as nullptr has no file, which is how additions and deletions are
// expressed.
TEST_F(FolderMerge, ClassifiesEveryCase) {
    struct Case {
        const char* rel;
        const char *l, *b, *r;
        const char* expected;  // "State Decision"
    } cases[] = {
        {"added-left", "a", nullptr, nullptr, "LeftChanged UseLeft"},
        {"added-right", nullptr, nullptr, "a", "RightChanged UseRight"},
        {"added-both-same", "n", nullptr, "n", "BothSame UseLeft"},
        {"added-both-differ", "n", nullptr, "m", "Conflict Manual"},
        {"changed-left", "novo", "velho", "velho", "LeftChanged UseLeft"},
        {"changed-right", "velho", "velho", "novo", "RightChanged UseRight"},
        {"changed-both-same", "novo", "velho", "novo", "BothSame UseLeft"},
        {"deleted-left", nullptr, "x", "x", "LeftChanged Exclude"},
        {"deleted-right", "x", "x", nullptr, "RightChanged Exclude"},
        {"deleted-both", nullptr, "x", nullptr, "BothSame Exclude"},
        {"deleted-and-changed", nullptr, "x", "y", "Conflict Manual"},
        {"merge.txt", kLeft1, kBase, kRight5, "Mergeable MergeText"},
        {"conflict.txt", "um\nDOIS\ntrês\nquatro\ncinco\n", kBase, "um\nDois\ntrês\nquatro\ncinco\n",
         "Conflict Manual"},
        {"too-close.txt", kLeft1, kBase, "um\ndois\ntrês\nQUATRO\ncinco\n", "Conflict Manual"},
        {"sub/unchanged", "s", "s", "s", "Unchanged UseBase"},
    };
    for (const auto& c : cases) put3(c.rel, c.l, c.b, c.r);
    // Three encodings of the same kind of change: no text merge.
    put_file(L, "enc.txt", utf16le("UM\ndois\ntrês\n"));
    put_file(B, "enc.txt", "um\ndois\ntrês\n");
    put_file(R, "enc.txt", "um\ndois\nTRÊS\n");
    // Binary content changed on both sides.
    put_file(L, "bin", std::string("\0\1x", 3));
    // The explicit length is needed: built from the bare literal, the string would stop at the
    // leading zero byte and the three files would all be empty and equal.
    put_file(B, "bin", std::string("\0\1y", 3));
    put_file(R, "bin", std::string("\0\1z", 3));
    // Links and folders are never items.
    fs::create_symlink(L + "/added-left", L + "/link");
    fs::create_directories(B + "/empty-folder");

    std::map<std::string, std::string> expected;
    for (const auto& c : cases) expected[c.rel] = c.expected;
    expected["enc.txt"] = "Conflict Manual";
    expected["bin"] = "Conflict Manual";

    const auto items = compare();
    std::map<std::string, std::string> got;
    std::vector<std::string> order;
    for (const auto& item : items) {
        got[item.rel_path] = std::string(state_name(item.state)) + " " + decision_name(item.decision);
        order.push_back(item.rel_path);
    }
    // Comparing whole maps also fails on an unexpected path, which is what proves that the link
    // and the empty folder produced no item.
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));

    // The front item is known because the list is sorted and "added-both-differ" comes before
    // "added-both-same", "added-left" and the rest.
    const MergeItem& added = items.front();
    ASSERT_EQ(added.rel_path, "added-both-differ");
    EXPECT_EQ(added.left, L + "/added-both-differ");
    EXPECT_EQ(added.base, std::nullopt);
    EXPECT_EQ(added.right, R + "/added-both-differ");
}

// Both files carry the same change, so only the mask can account for the missing a.jpg.
TEST_F(FolderMerge, TheMasksChooseTheFiles) {
    put3("a.txt", "1", "1", "2");
    put3("a.jpg", "1", "1", "2");
    const auto items = compare("*.txt");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].rel_path, "a.txt");
}

TEST_F(FolderMerge, ComparisonErrors) {
    put_file(B, "sub/ok", "x");
    // The byte FF cannot occur in valid UTF-8, which makes this name unreadable as text.
    put_file(B, "sub/\xff", "x");
    const std::string e = compare_error();
    // rfind with position 0 can match only at the start, so this is a prefix test. The
    // system-independent part of the message is checked and the rendering of the bad name is left
    // open.
    EXPECT_EQ(e.rfind("Não foi possível ler toda a pasta (sub: esquerda: nome de arquivo ilegível: ", 0), 0u) << e;
    EXPECT_NE(e.find("; direita: nome de arquivo ilegível: "), std::string::npos) << e;
    EXPECT_TRUE(e.ends_with(")."));

    EXPECT_EQ(compare_folders3(L, "", R, "*.*", control).error(), "Informe a pasta da base.");
    EXPECT_EQ(compare_folders3(L, B, B + "/sub/ok", "*.*", control).error(),
              "O caminho da direita não é uma pasta: " + B + "/sub/ok");

    // Takes the unreadable name away, so that the cancel is the only thing left that can stop the
    // comparison.
    fs::remove_all(B + "/sub");
    put3("f", "1", "2", "3");
    control.cancel = true;
    EXPECT_EQ(compare_error(), "Comparação interrompida");
}

TEST_F(FolderMerge, EntriesEqualNamesTheFileThatFailed) {
    put_file(L, "a", "a");
    put_file(R, "a", "a");
    put_file(R, "b", "bb");
    // The star reads the bool inside the result; testing the result itself would only ask whether
    // the files could be read. Two absent sides count as equal, and an absent one differs from a
    // present one.
    EXPECT_TRUE(*entries_equal(std::nullopt, std::nullopt));
    EXPECT_FALSE(*entries_equal(L + "/a", std::nullopt));
    EXPECT_TRUE(*entries_equal(L + "/a", R + "/a"));
    EXPECT_FALSE(*entries_equal(L + "/a", R + "/b"));
    // A path that was given but does not exist is an error, unlike nullopt, which states that the
    // side has no file. Both argument orders are tried so that the message must name the file that
    // failed and not simply the first.
    const std::string missing = L + "/sumiu";
    const std::string text = "Não foi possível ler " + missing + ": arquivo ou pasta não encontrado";
    EXPECT_EQ(entries_equal(missing, R + "/a").error(), text);
    EXPECT_EQ(entries_equal(R + "/a", missing).error(), text);
}

TEST_F(FolderMerge, MergedTextKeepsTheBaseEncodingAndEndings) {
    put_file(L, "t", "UM\r\ndois\r\ntrês\r\nquatro\r\ncinco");
    put_file(B, "t", "um\r\ndois\r\ntrês\r\nquatro\r\ncinco");
    put_file(R, "t", "um\r\ndois\r\ntrês\r\nquatro\ncinco\n");
    auto doc = merge_text_file(L + "/t", B + "/t", R + "/t");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->encoding, TextEncoding::Utf8);
    // Right changed only endings: nothing to merge there, the base's endings win.
    EXPECT_EQ(join_lines(doc->lines), "UM\r\ndois\r\ntrês\r\nquatro\r\ncinco");
    // An input that cannot be read makes the whole merge fail; it is not taken as an empty text.
    EXPECT_FALSE(merge_text_file(L + "/t", B + "/t", R + "/nada"));
}

TEST_F(FolderMerge, OutputChecks) {
    put_file(dir.path(), "arquivo", "x");
    fs::create_directories(L + "/dentro");
    // The link itself lies outside the inputs but leads into the left one, so the check has to
    // resolve links before it compares locations.
    fs::create_symlink(L + "/dentro", dir.file("link-para-dentro"));
    const std::vector<std::string> inputs = {L, B, R};
    const std::string outside = "A pasta de saída precisa ficar fora das três pastas de entrada.";
    struct Case {
        std::string output;
        std::string expected;  // empty: accepted
    } cases[] = {
        {"", "Informe a pasta de saída."},
        {dir.file("arquivo"), "A saída precisa ser uma pasta."},
        {B, outside},
        {L + "/dentro/nova", outside},
        {dir.path(), outside},  // holds the inputs
        {dir.file("link-para-dentro"), outside},
        {dir.file("L2"), ""},
        {O, ""},
        {dir.file("ainda/nao/existe"), ""},
    };
    // L2 begins with the same characters as L without lying inside it, so a plain string prefix
    // test would wrongly refuse it. A folder that does not exist yet is accepted outside the
    // inputs, as ainda/nao/existe, and refused inside them, as L/dentro/nova.
    for (const auto& c : cases) {
        auto r = check_merge_output(c.output, inputs);
        EXPECT_EQ(r ? std::string() : r.error(), c.expected) << c.output;
    }
}

// Leaves state at its default, since these items are built by hand to drive the writing through
// their decision.
MergeItem item(const std::string& rel, MergeDecision d, std::optional<std::string> l, std::optional<std::string> b,
               std::optional<std::string> r) {
    MergeItem i;
    i.rel_path = rel;
    i.decision = d;
    i.left = std::move(l);
    i.base = std::move(b);
    i.right = std::move(r);
    return i;
}

TEST_F(FolderMerge, WritingByDecision) {
    put3("usa", "esquerda", "base", "direita");
    put3("m.txt", kLeft1, kBase, kRight5);
    put_file(O, "excluir", "na saída");
    put_file(O, "sub/usa", "antiga");
    // Lets an item's sources differ from its rel_path: "sub/usa" is written from R/usa, so the
    // target must come from rel_path and the content from the chosen side.
    const auto path = [](const std::string& root, const std::string& rel) { return root + "/" + rel; };
    std::vector<MergeItem> items = {
        item("sub/usa", MergeDecision::UseRight, path(L, "usa"), path(B, "usa"), path(R, "usa")),
        item("base/usa", MergeDecision::UseBase, path(L, "usa"), path(B, "usa"), path(R, "usa")),
        item("m.txt", MergeDecision::MergeText, path(L, "m.txt"), path(B, "m.txt"), path(R, "m.txt")),
        item("excluir", MergeDecision::Exclude, std::nullopt, path(B, "usa"), std::nullopt),
        item("nada-la", MergeDecision::Exclude, std::nullopt, path(B, "usa"), std::nullopt),
        item("manual", MergeDecision::Manual, path(L, "usa"), path(B, "usa"), path(R, "usa")),
        item("sem-lado", MergeDecision::UseLeft, std::nullopt, path(B, "usa"), path(R, "usa")),
        item("falta.txt", MergeDecision::MergeText, path(L, "m.txt"), std::nullopt, path(R, "m.txt")),
    };
    MergeWriteOutcome out = write_folder_merge(items, O, false, control, progress);

    // The four are sub/usa, base/usa, m.txt and the removal of excluir. The manual item is
    // pending, two items fail, and nada-la had nothing to remove and counts nowhere except in
    // progress: 4 + 1 + 2 + 1 makes the eight items.
    EXPECT_EQ(out.written, 4u);
    EXPECT_EQ(out.pending, 1u);
    EXPECT_FALSE(out.interrupted);
    EXPECT_EQ(out.errors, (std::vector<std::string>{"sem-lado: o lado escolhido não tem o arquivo",
                                                     "falta.txt: falta um dos arquivos"}));
    EXPECT_EQ(progress.load(), items.size());

    EXPECT_EQ(read_file(O + "/sub/usa"), "direita");
    // With permanent false, what the output held before goes to the trash, both when it is
    // replaced and when it is excluded.
    EXPECT_EQ(read_file(test::trashed_path(O + "/sub/usa")), "antiga");
    EXPECT_EQ(read_file(O + "/base/usa"), "base");
    EXPECT_EQ(read_file(O + "/m.txt"), kMerged);
    EXPECT_FALSE(fs::exists(O + "/excluir"));
    EXPECT_EQ(read_file(test::trashed_path(O + "/excluir")), "na saída");
    EXPECT_EQ(test::folder_names(O), (std::vector<std::string>{"base", "m.txt", "sub"}));
}

TEST_F(FolderMerge, ATextThatNowConflictsIsNotWritten) {
    put3("t", "UM\n", "um\n", "um\n");
    auto items = compare();
    ASSERT_EQ(items.size(), 1u);
    // The comparison proposes UseLeft because only the left changed, so MergeText has to be forced
    // to make the writer merge the texts again.
    items[0].decision = MergeDecision::MergeText;
    put_file(R, "t", "Um\n");  // changed since the comparison
    MergeWriteOutcome out = write_folder_merge(items, O, true, control, progress);
    EXPECT_EQ(out.errors, std::vector<std::string>{"t: o texto agora tem conflito"});
    EXPECT_EQ(out.written, 0u);
    EXPECT_TRUE(test::folder_names(O).empty());
}

TEST_F(FolderMerge, MergedTextReplacesALinkInsteadOfWritingThroughIt) {
    put_file(dir.path(), "fora/alvo", "de fora");
    put3("t", kLeft1, kBase, kRight5);
    fs::create_symlink(dir.file("fora/alvo"), O + "/t");
    // The first pass deletes the old link for good and the second sends it to the trash; neither
    // may touch the link's target.
    for (bool permanent : {true, false}) {
        auto items = compare();
        ASSERT_EQ(items.size(), 1u);
        ASSERT_EQ(items[0].decision, MergeDecision::MergeText);
        MergeWriteOutcome out = write_folder_merge(items, O, permanent, control, progress);
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(out.errors.empty()) << out.errors.front();
        EXPECT_FALSE(fs::is_symlink(O + "/t"));
        EXPECT_EQ(read_file(O + "/t"), kMerged);
        EXPECT_EQ(read_file(dir.file("fora/alvo")), "de fora");
        // Puts the link back for the next pass, which would otherwise find no link to replace.
        fs::remove(O + "/t");
        fs::create_symlink(dir.file("fora/alvo"), O + "/t");
    }
    // Checks what the second pass trashed: the link itself, not a copy of the file it points to.
    EXPECT_TRUE(fs::is_symlink(test::trashed_path(O + "/t")));
}

TEST_F(FolderMerge, NothingIsWrittenThroughALinkInsideTheOutput) {
    put_file(dir.path(), "fora/vitima", "de fora");
    put3("sub/a", "novo", "velho", "velho");
    // Deleted on the left, so the decision is to exclude it. Followed through the link, that
    // removal would hit fora/vitima, while sub/a would create a new file there.
    put3("sub/vitima", nullptr, "x", "x");
    fs::create_symlink(dir.file("fora"), O + "/sub");
    auto items = compare();
    ASSERT_EQ(items.size(), 2u);
    MergeWriteOutcome out = write_folder_merge(items, O, true, control, progress);
    ASSERT_EQ(out.errors.size(), 2u);
    EXPECT_EQ(out.errors[0], O + "/sub/a não foi alterado porque " + O + "/sub, acima dele, é um link");
    EXPECT_EQ(test::folder_names(dir.file("fora")), std::vector<std::string>{"vitima"});
}

TEST_F(FolderMerge, NothingOutsideTheFoldersIsReadThroughALink) {
    put_file(dir.file("fora"), "f", "de fora");
    // L/x/f can be opened through this link, yet it must not count as a left file; the path is
    // then seen as deleted on the left.
    fs::create_directory_symlink(dir.file("fora"), L + "/x");
    put3("x/f", nullptr, "base", "base");
    auto items = compare();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FALSE(items[0].left);  // the left has no file there
    EXPECT_EQ(items[0].state, MergeState::LeftChanged);
    EXPECT_EQ(items[0].decision, MergeDecision::Exclude);
    // Overrides the proposed exclusion to show that the writer relies on the missing left path and
    // does not build L/x/f itself.
    items[0].decision = MergeDecision::UseLeft;
    MergeWriteOutcome out = write_folder_merge(items, O, true, control, progress);
    EXPECT_EQ(out.errors, std::vector<std::string>{"x/f: o lado escolhido não tem o arquivo"});
    EXPECT_FALSE(fs::exists(O + "/x"));
}

TEST_F(FolderMerge, AFolderThatBecameALinkIsNotReadWhenWriting) {
    put_file(dir.file("fora"), "f", "de fora");
    put3("y/f", "nova", "base", "base");
    auto items = compare();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].decision, MergeDecision::UseLeft);
    // Swaps the real folder for a link after the comparison. The stored left path still opens, but
    // now leads to "de fora", so the writer must check the folders above the file again.
    fs::remove_all(L + "/y");
    fs::create_directory_symlink(dir.file("fora"), L + "/y");
    MergeWriteOutcome out = write_folder_merge(items, O, true, control, progress);
    EXPECT_EQ(out.written, 0u);
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_FALSE(fs::exists(O + "/y/f"));
}

TEST_F(FolderMerge, CancelStopsBeforeTheNextItem) {
    put3("a", "1", "0", "0");
    auto items = compare();
    // Set after the comparison, which would itself fail if it were cancelled.
    control.cancel = true;
    MergeWriteOutcome out = write_folder_merge(items, O, true, control, progress);
    EXPECT_TRUE(out.interrupted);
    EXPECT_EQ(out.written, 0u);
    EXPECT_EQ(progress.load(), 0u);
    EXPECT_TRUE(test::folder_names(O).empty());
}

TEST_F(FolderMerge, CompareThenWriteGivesTheMergedTree) {
    put3("docs/nota.txt", kLeft1, kBase, kRight5);
    put3("docs/velho", "v", "v", nullptr);
    put3("img/novo.png", nullptr, nullptr, "png");
    put3("conflito", "a", "b", "c");
    put3("igual", "i", "i", "i");
    auto items = compare();
    MergeWriteOutcome out = write_folder_merge(items, O, false, control, progress);
    EXPECT_TRUE(out.errors.empty());
    // The output starts empty, so the unchanged file has to be copied as well for the result to be
    // a complete tree.
    EXPECT_EQ(out.written, 3u);  // nota.txt, novo.png, igual; docs/velho was not in the output
    EXPECT_EQ(out.pending, 1u);
    EXPECT_EQ(read_file(O + "/docs/nota.txt"), kMerged);
    EXPECT_EQ(read_file(O + "/img/novo.png"), "png");
    EXPECT_EQ(read_file(O + "/igual"), "i");
    EXPECT_FALSE(fs::exists(O + "/docs/velho"));
    EXPECT_FALSE(fs::exists(O + "/conflito"));
}

}  // namespace
}  // namespace miravel
