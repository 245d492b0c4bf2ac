// The merge tab's operations on real files: load, decisions, undo and redo,
// navigation, the chunk editor and writing the output with its questions.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "ui/harness.h"
#include "support/test_support.h"
#include "ui/textmerge/textmerge.h"

namespace miravel {
namespace {

using test::read_file;
using test::TempDir;
using test::FakeGui;
using test::write_file;


// Three versions of a small source file: each side changes its own
// functions, and both change `limite` and the last line differently.
constexpr const char* kBase =
    "#include <stdio.h>\n"
    "\n"
    "int limite = 10;\n"
    "\n"
    "int soma(int a, int b) {\n"
    "    return a + b;\n"
    "}\n"
    "\n"
    "int dobro(int x) {\n"
    "    return 2 * x;\n"
    "}\n"
    "\n"
    "int main(void) {\n"
    "    printf(\"%d\\n\", soma(1, 2));\n"
    "    return 0;\n"
    "}\n";
// Against the base, this adds an include, sets limite to 20, rewrites the body of soma and returns
// EXIT_SUCCESS. It leaves dobro alone, so the right's change there can merge without a question.
constexpr const char* kLeft =
    "#include <stdio.h>\n"
    "#include <stdlib.h>\n"
    "\n"
    "int limite = 20;\n"
    "\n"
    "int soma(int a, int b) {\n"
    "    long r = (long)a + b;\n"
    "    return (int)r;\n"
    "}\n"
    "\n"
    "int dobro(int x) {\n"
    "    return 2 * x;\n"
    "}\n"
    "\n"
    "int main(void) {\n"
    "    printf(\"%d\\n\", soma(1, 2));\n"
    "    return EXIT_SUCCESS;\n"
    "}\n";
// Against the base, this sets limite to 30, rewrites dobro and returns 1. It leaves soma alone, so
// the two real clashes are limite and the return line.
constexpr const char* kRight =
    "#include <stdio.h>\n"
    "\n"
    "int limite = 30;\n"
    "\n"
    "int soma(int a, int b) {\n"
    "    return a + b;\n"
    "}\n"
    "\n"
    "int dobro(int x) {\n"
    "    return x + x;\n"
    "}\n"
    "\n"
    "int main(void) {\n"
    "    printf(\"%d\\n\", soma(1, 2));\n"
    "    return 1;\n"
    "}\n";

// Works on a TextMergeView without an App or any frames: the tests call the merge operations
// directly and read the view's fields afterwards.
class Merge : public ::testing::Test {
protected:
    // The contents are string views written by length, so they may hold zero bytes, as the UTF-16
    // test needs. Each call replaces the tab, so a reference from an earlier open() in the same
    // test must not be used again.
    TextMergeView& open(std::string_view left, std::string_view base, std::string_view right) {
        write_file(dir.file("esq.c"), left);
        write_file(dir.file("base.c"), base);
        write_file(dir.file("dir.c"), right);
        Session s;
        s.kind = SessionKind::TextMerge;
        s.paths = {dir.file("esq.c"), dir.file("base.c"), dir.file("dir.c")};
        tab = std::make_unique<TextMergeView>(s);
        textmerge_load_and_merge(*tab);
        return *tab;
    }
    // If no hunk matches, this records a failure and returns 0, and the test carries on with hunk
    // 0.
    std::size_t first_of(ChunkKind kind) const {
        for (std::size_t i = 0; i < tab->hunks.size(); ++i)
            if (tab->hunks[i].kind == kind) return i;
        ADD_FAILURE() << "no hunk of that kind";
        return 0;
    }
    // Waits until the file system's clock moves past the last write.
    static void tick() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

    TempDir dir;
    // Answers the save dialog: save_suggestions records the names offered, and dialog_answer is
    // the path handed back. Left unset, it acts as a cancel.
    FakeGui gui;
    std::unique_ptr<TextMergeView> tab;
};

// A final break ends the last line and does not start another: "a\nb\n" and "a\nb" both give {a,
// b}. chunk_text_lines counts differently, turning "a\n" into two lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find('\n', i);
        if (j == std::string::npos) j = text.size();
        out.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

TEST_F(Merge, ConflictsTakenFromTheLeftWriteTheExpectedMerge) {
    TextMergeView& t = open(kLeft, kBase, kRight);
    ASSERT_TRUE(t.loaded);
    EXPECT_EQ(t.selected, first_of(ChunkKind::Conflict));
    EXPECT_GE(textmerge_count_undecided(t), 2u);
    // Decide every conflict for the left by walking from conflict to conflict.
    t.selected = 0;
    // Moving to the next conflict leaves the current hunk behind, so a conflict at hunk 0 must be
    // decided where it stands or the walk would miss it.
    if (t.hunks[0].kind != ChunkKind::Conflict) textmerge_next_conflict(t);
    std::size_t decided = 0;
    while (true) {
        ASSERT_EQ(t.hunks[t.selected].kind, ChunkKind::Conflict);
        textmerge_take_hunk(t, ChunkChoice::Left);
        ++decided;
        const std::size_t before = t.selected;
        textmerge_next_conflict(t);
        // At the last conflict the selection stays put, and that is the loop's only normal way
        // out.
        if (t.selected == before) break;
    }
    EXPECT_EQ(t.status, "Não há outro trecho nessa direção.");
    EXPECT_EQ(textmerge_count_undecided(t), 0u);
    // Each decision adds one undo step. The equality holds while the walk makes no more than 60
    // decisions, the most that undo keeps.
    EXPECT_EQ(t.undo.size(), decided);

    // The merge the hunks call for, built here from their own lines.
    std::vector<std::string> expected;
    for (const MergeChunk& h : t.hunks) {
        // Works from each hunk's kind and not from its recorded choice, so the expected text does
        // not depend on the code that resolves choices. Conflicts fall to the left here because
        // the walk decided them so.
        const LineList& take = h.kind == ChunkKind::Unchanged      ? h.base
                               : h.kind == ChunkKind::RightChanged ? h.right
                                                                   : h.left;
        for (const TextLineView line : take) expected.emplace_back(line.text);
    }
    t.output = dir.file("saida.c");
    ASSERT_TRUE(textmerge_save_output(t, gui).ok());
    EXPECT_EQ(t.prompt.kind, TextMergePrompt::Kind::None);
    EXPECT_EQ(t.status, "Saída salva: " + dir.file("saida.c"));
    const std::string written = read_file(dir.file("saida.c"));
    EXPECT_EQ(lines_of(written), expected);
    // Checked separately because lines_of gives the same lines with or without a final break.
    EXPECT_EQ(written.back(), '\n');
    // Each side's own change is there, and the conflicts went left.
    EXPECT_NE(written.find("#include <stdlib.h>"), std::string::npos);
    EXPECT_NE(written.find("return x + x;"), std::string::npos);
    EXPECT_NE(written.find("int limite = 20;"), std::string::npos);
    EXPECT_NE(written.find("return EXIT_SUCCESS;"), std::string::npos);
    EXPECT_FALSE(t.has_unsaved_changes());
}

TEST_F(Merge, SixtyUndoStepsAndStampsThatTravel) {
    TextMergeView& t = open(kLeft, kBase, kRight);
    t.selected = first_of(ChunkKind::Conflict);
    textmerge_take_hunk(t, ChunkChoice::Right);
    const std::uint64_t first_stamp = t.decision_stamp;
    // The choices alternate between Base and Left, following one Right, which makes 61 decisions
    // in all. Undo holds 60, so the step leading back to the freshly loaded state is the one lost.
    for (int i = 0; i < 60; ++i) textmerge_take_hunk(t, i % 2 ? ChunkChoice::Left : ChunkChoice::Base);
    EXPECT_EQ(t.undo.size(), 60u);  // the 61st decision dropped the oldest
    EXPECT_EQ(t.edit_stamp, 61u);
    for (int i = 0; i < 60; ++i) textmerge_undo(t);
    EXPECT_TRUE(t.undo.empty());
    // Undo brings back the stamp along with the choice. Sixty steps back from the 61st decision is
    // the state just after the first one, which chose Right.
    EXPECT_EQ(t.decision_stamp, first_stamp);
    EXPECT_EQ(t.hunks[t.selected].choice, ChunkChoice::Right);
    textmerge_undo(t);  // nothing left: the load's state cannot be reached
    EXPECT_EQ(t.decision_stamp, first_stamp);
    EXPECT_EQ(t.redo.size(), 60u);
    EXPECT_TRUE(t.has_unsaved_changes());
    // A new decision empties redo; the same choice again still counts.
    const ChunkChoice now = t.hunks[t.selected].choice;
    textmerge_take_hunk(t, now);
    EXPECT_TRUE(t.redo.empty());
    // New stamps come from edit_stamp, which undo does not wind back: it stood at 61, so this
    // decision gets 62. A reused number could make a new state pass for one that was already
    // saved.
    EXPECT_EQ(t.decision_stamp, 62u);
}

TEST_F(Merge, DecideSaveUndoIsDirtyRedoClean) {
    TextMergeView& t = open(kLeft, kBase, kRight);
    for (std::size_t i = 0; i < t.hunks.size(); ++i)
        if (t.hunks[i].kind == ChunkKind::Conflict) {
            t.selected = i;
            textmerge_take_hunk(t, ChunkChoice::Left);
        }
    t.output = dir.file("saida.c");
    ASSERT_TRUE(textmerge_save_output(t, gui).ok());
    EXPECT_FALSE(t.has_unsaved_changes());
    // Being dirty depends on the current stamp against the saved one. Undo moves to an older
    // stamp, so the tab turns dirty; redo returns to the saved stamp and it is clean again without
    // another write.
    textmerge_undo(t);
    EXPECT_TRUE(t.has_unsaved_changes());
    textmerge_redo(t);
    EXPECT_FALSE(t.has_unsaved_changes());
    EXPECT_EQ(t.redo.size(), 0u);
}

TEST_F(Merge, UnchangedHunksTakeOnlyEdits) {
    TextMergeView& t = open(kLeft, kBase, kRight);
    t.selected = first_of(ChunkKind::Unchanged);
    textmerge_take_hunk(t, ChunkChoice::Base);
    EXPECT_EQ(t.status, "Selecione um trecho com mudança ou conflito.");
    // A refused choice must leave no trace: no undo step and no change to save.
    EXPECT_TRUE(t.undo.empty());
    EXPECT_FALSE(t.has_unsaved_changes());

    // Two lines each followed by a break give three lines, the last empty.
    textmerge_open_chunk_editor(t, t.selected);
    ASSERT_TRUE(t.editor_text);
    // The editor joins lines with breaks between them and none at the end, so a hunk of one line
    // shows no break and a longer one does.
    EXPECT_EQ(t.editor_text->find('\n') == std::string::npos, t.hunks[t.selected].base.size() <= 1);
    t.editor_text = "um\ndois\n";
    textmerge_apply_chunk_text(t);
    EXPECT_FALSE(t.editor_text);
    EXPECT_EQ(t.undo.size(), 1u);
    EXPECT_EQ(t.hunks[t.selected].choice, ChunkChoice::Edited);
    EXPECT_EQ(line_texts(t.hunks[t.selected].edited), (std::vector<std::string>{"um", "dois", ""}));
    textmerge_undo(t);
    // Undo restores both halves of the edit: the choice goes back to Base, where an unchanged hunk
    // starts, and the edited lines are cleared.
    EXPECT_EQ(t.hunks[t.selected].choice, ChunkChoice::Base);
    EXPECT_TRUE(t.hunks[t.selected].edited.empty());
}

// Breaks separate lines here, so n breaks give n + 1 lines, except that an empty text gives none.
// The split is at "\n" alone, and a "\r" before it stays in its line.
TEST(MergeChunkText, SplitsAtEveryBreak) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a", ""}},
        {"a\r\nb", {"a\r", "b"}},
        {"\n", {"", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(line_texts(chunk_text_lines(c.text)), c.lines) << c.text;
}

TEST_F(Merge, EmptyEditAndUndecidedConflictsInTheOutput) {
    TextMergeView& t = open("a\nL\nc\nd\ne\nX\n", "a\nB\nc\nd\ne\nx\n", "a\nR\nc\nd\ne\nY\n");
    ASSERT_EQ(textmerge_count_undecided(t), 2u);
    // Both conflicts undecided: saving asks, then writes the base lines.
    t.output = dir.file("saida.txt");
    // Needing an answer is not a failure: the call returns ok, sets the prompt and writes nothing.
    // Callers have to look at the prompt to know whether the file was saved.
    ASSERT_TRUE(textmerge_save_output(t, gui).ok());
    ASSERT_EQ(t.prompt.kind, TextMergePrompt::Kind::ConfirmSave);
    EXPECT_EQ(t.prompt.path, dir.file("saida.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("saida.txt")));
    // textmerge_write_output does not ask; it is the step that follows a confirmed question, and
    // takes the path that the prompt kept.
    ASSERT_TRUE(textmerge_write_output(t, t.prompt.path).ok());
    EXPECT_EQ(read_file(dir.file("saida.txt")), "a\nB\nc\nd\ne\nx\n");

    // An empty edited text makes its hunk contribute nothing.
    textmerge_open_chunk_editor(t, first_of(ChunkKind::Conflict));
    t.editor_text = "";
    textmerge_apply_chunk_text(t);
    ASSERT_TRUE(textmerge_write_output(t, dir.file("saida.txt")).ok());
    // The first conflict, now edited to nothing, drops its B and leaves no blank line behind. The
    // second is still undecided and keeps the base's x.
    EXPECT_EQ(read_file(dir.file("saida.txt")), "a\nc\nd\ne\nx\n");
}

TEST_F(Merge, OutputKeepsTheBaseEncodingAndEndings) {
    // The base is UTF-16 LE with CRLF and no final ending.
    const std::string base = std::string("\xFF\xFE", 2) + std::string("a\0\r\0\n\0b\0", 8);
    TextMergeView& t = open("a\nb\nc\n", base, "a\r\nb");
    ASSERT_TRUE(t.loaded) << t.load_error.value_or("");
    // The three files differ in encoding, line endings and final break, yet none of that counts as
    // a conflict. The left's added line c is the one change in the text.
    EXPECT_EQ(textmerge_count_undecided(t), 0u);
    ASSERT_TRUE(textmerge_write_output(t, dir.file("saida.txt")).ok());
    // Seven characters of two bytes each make the 14: a, CR, LF, b, CR, LF, c. The c gets the
    // base's encoding and endings, and no final break because the base has none, although the left
    // does. The explicit length keeps the zero bytes in the string.
    const std::string expect = std::string("\xFF\xFE", 2) + std::string("a\0\r\0\n\0b\0\r\0\n\0c\0", 14);
    EXPECT_EQ(read_file(dir.file("saida.txt")), expect);
}

TEST_F(Merge, WritingOverTheBaseAsksOnceAndAgainAfterAnOutsideChange) {
    TextMergeView& t = open("a\nL\nc\n", "a\nb\nc\n", "a\nb\nc\n");
    ASSERT_EQ(textmerge_count_undecided(t), 0u);
    t.output = dir.file("base.c");
    // The typed path exists and was never written by the tab.
    ASSERT_TRUE(textmerge_save_output(t, gui).ok());
    EXPECT_EQ(t.prompt.kind, TextMergePrompt::Kind::ConfirmSave);
    t.prompt = {};
    ASSERT_TRUE(textmerge_write_output(t, dir.file("base.c")).ok());
    EXPECT_EQ(read_file(dir.file("base.c")), "a\nL\nc\n");
    // The tab's own write is not an outside change.
    ASSERT_TRUE(textmerge_save_output(t, gui).ok());
    EXPECT_EQ(t.prompt.kind, TextMergePrompt::Kind::None);
    // The field is edited meanwhile: the loaded document still counts.
    t.paths[1] = dir.file("outro.c");
    // "mudou\n" has the same six bytes in length as the tab's own output, so size cannot show the
    // change. The pause makes sure the file's time does.
    tick();
    write_file(dir.file("base.c"), "mudou\n");
    ASSERT_TRUE(textmerge_save_output(t, gui).ok());
    EXPECT_EQ(t.prompt.kind, TextMergePrompt::Kind::ConfirmSave);
    EXPECT_EQ(read_file(dir.file("base.c")), "mudou\n");
}

TEST_F(Merge, TheSameFileByAnotherSpellingStillAsks) {
    TextMergeView& t = open("a\nL\nc\n", "a\nb\nc\n", "a\nb\nc\n");
    // Setting last_output by hand stops the file from counting as one the tab never wrote. It was
    // then changed from outside, and the extra "/./" in the typed path must not hide that.
    t.last_output = dir.file("base.c");  // as if written before under that name
    tick();
    write_file(dir.file("base.c"), "mudou\n");
    t.output = dir.path() + "/./" + "base.c";
    ASSERT_TRUE(textmerge_save_output(t, gui).ok());
    EXPECT_EQ(t.prompt.kind, TextMergePrompt::Kind::ConfirmSave);
    // Repeated slashes and "." steps do not matter when paths are compared, but upper and lower
    // case do.
    EXPECT_TRUE(same_path_text(dir.path() + "//x/./y", dir.path() + "/x/y"));
    EXPECT_FALSE(same_path_text(dir.path() + "/x/Y", dir.path() + "/x/y"));
}

TEST_F(Merge, DialogPathsFoldersAndFailures) {
    TextMergeView& t = open("a\nL\nc\n", "a\nb\nc\n", "a\nb\nc\n");
    // No output: the dialog suggests a name from the base; a cancel is quiet.
    ASSERT_TRUE(textmerge_save_output(t, gui).ok());
    // The suggestion is "mesclado-" before the base's file name. With no base path there is no
    // name to build on, and it falls back to mesclado.txt.
    EXPECT_EQ(gui.save_suggestions, (std::vector<std::string>{"mesclado-base.c"}));
    EXPECT_TRUE(t.output.empty());
    EXPECT_TRUE(t.status.empty());
    EXPECT_EQ(merge_output_suggestion(""), "mesclado.txt");
    // A chosen path in folders that do not exist yet: created, written.
    gui.dialog_answer = dir.file("novo/pasta/saida.c");
    ASSERT_TRUE(textmerge_save_output(t, gui).ok());
    EXPECT_EQ(read_file(dir.file("novo/pasta/saida.c")), "a\nL\nc\n");
    EXPECT_EQ(t.output, dir.file("novo/pasta/saida.c"));
    // A folder that cannot be made.
    write_file(dir.file("arquivo"), "x");
    // "arquivo" is a plain file, so no folder can be made beneath it. The write fails, and
    // last_output keeps naming the last file that was really written.
    auto r = textmerge_write_output(t, dir.file("arquivo/sub/saida.c"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("Não foi possível criar a pasta de saída: ", 0), 0u) << r.error();
    EXPECT_EQ(t.last_output, dir.file("novo/pasta/saida.c"));
}

TEST_F(Merge, SavePendingNeedsTheTabForAConfirmation) {
    TextMergeView& t = open("a\nL\nc\n", "a\nB\nc\n", "a\nR\nc\n");
    t.output = dir.file("saida.txt");
    // save_pending cannot show the tab's question, so an undecided conflict comes back as an error
    // that sends the user to the tab. The output file does not exist yet, so the conflict is the
    // sole reason to ask.
    auto r = t.save_pending(gui);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "A gravação precisa de confirmação. Volte à aba e salve por lá.");
    t.selected = first_of(ChunkKind::Conflict);
    textmerge_take_hunk(t, ChunkChoice::LeftThenRight);
    // Starts the second attempt with no question pending. With the conflict decided and no file at
    // the output path, nothing is left to confirm.
    t.prompt = {};
    EXPECT_TRUE(t.save_pending(gui).ok());
    EXPECT_EQ(read_file(dir.file("saida.txt")), "a\nL\nR\nc\n");
}

TEST_F(Merge, LoadingSelectsAndFailsInOrder) {
    // No conflict: the first change; no change: hunk 0.
    TextMergeView& t = open("a\nb\nc\nd\ne\n", "a\nb\nc\nd\ne\n", "a\nb\nc\nD\ne\n");
    EXPECT_EQ(t.hunks[t.selected].kind, ChunkKind::RightChanged);
    textmerge_prev_conflict(t);
    EXPECT_EQ(t.status, "Não há outro trecho nessa direção.");
    // This destroys the view behind t, so the result is read through tab.
    open("a\n", "a\n", "a\n");
    EXPECT_EQ(tab->selected, 0u);

    // Three empty paths merge three empty texts.
    TextMergeView empty{Session{}};
    textmerge_load_and_merge(empty);
    EXPECT_TRUE(empty.loaded);
    EXPECT_EQ(empty.selected, 0u);

    // The left's failure is reported before the right's; nothing else moves.
    TextMergeView& u = open("a\nL\n", "a\nb\n", "a\nb\n");
    u.selected = first_of(ChunkKind::LeftChanged);
    // Choosing the base for a left change is a decision like any other: it makes the tab dirty and
    // gives one undo step, both needed by the checks below.
    textmerge_take_hunk(u, ChunkChoice::Base);
    const auto hunks = u.hunks;
    u.paths[0] = dir.file("nada-esq");
    u.paths[2] = dir.file("nada-dir");
    textmerge_request_reload(u);  // dirty: asks first
    EXPECT_EQ(u.prompt.kind, TextMergePrompt::Kind::ConfirmReload);
    // Called directly, this reloads without waiting for the prompt's answer. Both sides are
    // missing, and the error names the left one; the old hunks and undo step survive while loaded
    // turns false.
    textmerge_load_and_merge(u);
    ASSERT_TRUE(u.load_error);
    EXPECT_NE(u.load_error->find("nada-esq"), std::string::npos);
    EXPECT_FALSE(u.loaded);
    EXPECT_EQ(u.hunks, hunks);
    EXPECT_EQ(u.undo.size(), 1u);
}

TEST_F(Merge, RowListsFollowTheFilterAndKeepOutputNumbers) {
    TextMergeView& t = open("a\nb\nL1\nL2\nc\n", "a\nb\nB\nc\n", "a\nb\nB\nc\n");
    const MergeRows& all = textmerge_rows(t);
    ASSERT_EQ(all.listed.size(), t.hunks.size());
    const std::size_t changed = first_of(ChunkKind::LeftChanged);
    textmerge_set_filter(t, TextMergeFilter::Changes);
    const MergeRows& some = textmerge_rows(t);
    // With the filter on, listed holds indexes into hunks, not copies. The unchanged hunks around
    // the change drop out and leave one entry.
    ASSERT_EQ(some.listed, (std::vector<std::size_t>{changed}));
    EXPECT_EQ(some.source_end, (std::vector<std::uint64_t>{2}));  // two left lines over one base line
    // source_end runs parallel to listed, but output_start and starts use the hunk's own index.
    // Lines a and b come before the change, so it starts at 2, counting from zero, even while they
    // are hidden.
    EXPECT_EQ(some.output_start[changed], 2u);                   // counted over the hidden hunk
    EXPECT_EQ(some.starts[1][changed], 2u);
    // Base of a pure insertion yields no line: one placeholder row.
    TextMergeView& u = open("a\nnovo\nb\n", "a\nb\n", "a\nb\n");
    u.selected = first_of(ChunkKind::LeftChanged);
    textmerge_take_hunk(u, ChunkChoice::Base);
    const MergeRows& rows = textmerge_rows(u);
    EXPECT_TRUE(rows.resolved[u.selected].empty());
    // Turns the hunk's index into its position in listed, since result_end is ordered by listed
    // row and not by hunk.
    const std::size_t k = static_cast<std::size_t>(
        std::find(rows.listed.begin(), rows.listed.end(), u.selected) - rows.listed.begin());
    // result_end is a running total, so a hunk's height is its entry minus the one before, or the
    // entry itself when it is first. The height is 1 although the hunk resolves to no lines.
    EXPECT_EQ(rows.result_end[k] - (k ? rows.result_end[k - 1] : 0), 1u);
}

TEST(MergeTitle, WordBeforeTheTitle) {
    Session s;
    s.kind = SessionKind::TextMerge;
    s.paths = {"", "", ""};
    // Without paths, the default title "Mesclar texto" follows the word "Mesclar". With paths, the
    // left and right file names are used and the base is left out; a session name replaces the
    // whole title, the leading word included.
    EXPECT_EQ(TextMergeView(s).title(), "Mesclar Mesclar texto");
    s.paths = {"/a/x.txt", "/b/base.txt", "/c/y.txt"};
    EXPECT_EQ(TextMergeView(s).title(), "Mesclar x.txt ↔ y.txt");
    s.name = "Projeto";
    EXPECT_EQ(TextMergeView(s).title(), "Projeto");
}

}  // namespace
}  // namespace miravel
