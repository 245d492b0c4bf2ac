// The text comparison's model, without a window: loads, hunks, edits, undo,
// find, saves and the report.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "support/test_support.h"
#include "ui/textcmp/textcmp.h"
#include "ui/widget_frame.h"

namespace miravel {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// Side 0 is the left and side 1 the right, in paths as in docs and in every side argument below.
// With an empty name the tab's title is made from the two file names; a given name replaces them.
Session text_session(const std::string& left, const std::string& right, std::string name = {}) {
    Session s;
    s.kind = SessionKind::Text;
    s.name = std::move(name);
    s.paths = {left, right};
    return s;
}

// The folder and the fake dialogs one test works with. While gui.answer is unset a save dialog
// counts as cancelled, and gui.calls records what was asked, so a test can also prove that nothing
// was.
struct Fixture {
    TempDir dir;
    test::DialogGui gui;

    // Goes through real files, so encoding, line endings and modification time are the ones a load
    // finds. A failed load is not checked here; the caller sees it in loaded and load_error.
    TextCompareView open(std::string_view left, std::string_view right, const char* ln = "a.txt",
                         const char* rn = "b.txt") {
        write_file(dir.file(ln), left);
        write_file(dir.file(rn), right);
        TextCompareView tab(text_session(dir.file(ln), dir.file(rn)));
        textcmp_load_and_compare(tab);
        return tab;
    }
};

std::vector<std::string> texts(const TextDocument& doc) {
    std::vector<std::string> out;
    for (const TextLineView l : doc.lines) out.push_back(std::string(l.text));
    return out;
}

// Two versions of a small source file: changes, a deletion and additions.
const char* kOld =
    "int main() {\n"
    "    int x = 1;\n"
    "    int y = 2;\n"
    "    return x + y;\n"
    "}\n"
    "\n"
    "void unused() {}\n"
    "// fim\n";
// Against kOld, the include and the puts line are new, x goes from 1 to 10, and the blank line
// with unused() is gone: four separate places to copy.
const char* kNew =
    "#include <cstdio>\n"
    "int main() {\n"
    "    int x = 10;\n"
    "    int y = 2;\n"
    "    std::puts(\"oi\");\n"
    "    return x + y;\n"
    "}\n"
    "// fim\n";

// Byte order mark first, then two bytes per character, low byte first: "a\n" becomes FF FE 61 00
// 0D 00 0A 00. Right for ASCII input only, since the high byte is always 0.
std::string utf16le_crlf(std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        if (c == '\n') {
            // The length is given because a string built from the bare literal would end at its
            // zero byte and lose half of the CR.
            out += std::string("\r\0", 2);
        }
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

TEST(TextCompareModel, CopyingEveryHunkToTheRightMakesTheRightFileTheLeftFile) {
    struct Case {
        const char* what;
        std::string left, right;
        TextEncoding encoding;
    } cases[] = {
        {"utf-8 lf", kNew, kOld, TextEncoding::Utf8},
        {"utf-16 le crlf", utf16le_crlf(kNew), utf16le_crlf(kOld), TextEncoding::Utf16Le},
        {"windows-1252", std::string(kNew) + "caf\xE9 \x80\n", std::string(kOld) + "ma\xE7\xE3\n",
         TextEncoding::Windows1252},
    };
    for (const Case& c : cases) {
        Fixture f;
        TextCompareView tab = f.open(c.left, c.right);
        ASSERT_TRUE(tab.loaded) << c.what << ": " << tab.load_error.value_or("");
        ASSERT_EQ(tab.docs[1].encoding, c.encoding) << c.what;
        ASSERT_FALSE(textcmp_hunk_ranges(tab.rows, false).empty()) << c.what;
        // Each copy realigns the rows, so the hunks are asked for again and the first one is
        // taken. The bound keeps a copy that removes nothing from looping forever; the check after
        // the loop then fails instead.
        for (int guard = 0; guard < 20; ++guard) {
            auto hunks = textcmp_hunk_ranges(tab.rows, false);
            if (hunks.empty()) break;
            textcmp_copy_hunk(tab, hunks.front().first, 1);
            EXPECT_EQ(tab.status, "Trecho copiado para a direita. Salve para gravar.");
        }
        EXPECT_TRUE(textcmp_hunk_ranges(tab.rows, false).empty()) << c.what;
        EXPECT_TRUE(tab.dirty(1));
        EXPECT_FALSE(tab.dirty(0));
        textcmp_save_changed_sides(tab, f.gui);
        EXPECT_EQ(tab.status, "Salvo: " + f.dir.file("b.txt")) << c.what;
        EXPECT_FALSE(tab.has_unsaved_changes());
        // Compared as raw bytes, so the byte order mark, the CR LF endings and the Windows-1252
        // characters must all survive the trip through the model.
        EXPECT_EQ(read_file(f.dir.file("b.txt")), c.left) << c.what;
        // Both sides have a path, so saving must not open a dialog.
        EXPECT_TRUE(f.gui.calls.empty());
    }
}

TEST(TextCompareModel, LoadPlacesTheCursorOnTheFirstHunkAndFailuresKeepTheOldRows) {
    Fixture f;
    TextCompareView tab = f.open("a\nb\nc\nd\n", "a\nb\nX\nd\n");
    // Rows 0 and 1 are equal; "c" against "X" at index 2 is the first hunk.
    EXPECT_EQ(tab.cursor, 2u);
    EXPECT_TRUE(tab.scroll_to_cursor);
    const auto rows = tab.rows;

    // Both paths are bad at once, which shows which error wins and that the earlier rows stay on
    // screen.
    tab.paths[0] = f.dir.file("falta.txt");
    tab.paths[1] = f.dir.path();  // a folder
    textcmp_load_and_compare(tab);
    EXPECT_FALSE(tab.loaded);
    ASSERT_TRUE(tab.load_error);
    EXPECT_NE(tab.load_error->find("falta.txt"), std::string::npos);  // the left error first
    EXPECT_EQ(tab.rows, rows);

    // With the left path mended, the right side's error is the one left to report.
    tab.paths[0] = f.dir.file("a.txt");
    textcmp_load_and_compare(tab);
    EXPECT_EQ(*tab.load_error, f.dir.path() + " é uma pasta, não um arquivo");

    Fixture same;
    TextCompareView eq = same.open("um\ndois\n", "um\ndois\n");
    // Without a hunk the cursor stays on the first row, and going either way only sets a message.
    EXPECT_EQ(eq.cursor, 0u);
    textcmp_goto_hunk(eq, true);
    EXPECT_EQ(eq.status, "Não há próxima diferença.");
    textcmp_goto_hunk(eq, false);
    EXPECT_EQ(eq.status, "Não há anterior diferença.");
}

TEST(TextCompareModel, HunksAndGoingFromOneToTheNext) {
    auto row = [](TextRowKind k) { return TextRow{0, 0, k}; };
    using K = TextRowKind;
    const std::vector<TextRow> rows = {row(K::Equal), row(K::Changed), row(K::LeftOnly), row(K::Equal),
                                       row(K::Minor), row(K::Equal),   row(K::RightOnly)};
    // Hunks are half-open row ranges. The Changed and LeftOnly rows at 1 and 2 touch and form one
    // hunk, {1, 3}, while Equal rows separate the others.
    EXPECT_EQ(textcmp_hunk_ranges(rows, false), (std::vector<Hunk>{{1, 3}, {4, 5}, {6, 7}}));
    // Hiding unimportant rows makes row 4 count as equal, so its hunk disappears.
    EXPECT_EQ(textcmp_hunk_ranges(rows, true), (std::vector<Hunk>{{1, 3}, {6, 7}}));

    // Nothing is loaded: navigation needs only the rows and the cursor, which are set by hand.
    TextCompareView tab(text_session("", ""));
    tab.rows = rows;
    tab.cursor = 2;  // inside the first hunk
    textcmp_goto_hunk(tab, true);
    EXPECT_EQ(tab.cursor, 4u);
    // From inside a hunk, going back looks for an earlier hunk, not for the start of this one.
    // Nothing lies before {1, 3}, so the cursor must not move to row 1.
    tab.cursor = 2;
    textcmp_goto_hunk(tab, false);
    EXPECT_EQ(tab.status, "Não há anterior diferença.");
    EXPECT_EQ(tab.cursor, 2u);
    tab.cursor = 6;
    textcmp_goto_hunk(tab, false);
    EXPECT_EQ(tab.cursor, 4u);
    // A successful move clears the message left by the failed one.
    EXPECT_TRUE(tab.status.empty());
}

TEST(TextCompareModel, AnUnimportantRowHiddenAsEqualIsNoHunkToCopy) {
    Fixture f;
    TextCompareView tab = f.open("a\n  b\nc\n", "a\nb\nc\n");
    ASSERT_EQ(tab.rows.size(), 3u);
    tab.rules.leading_ws = false;
    // Changing the rules does not reclassify the rows by itself. After the refresh, "  b" against
    // "b" differs only in leading space and becomes Minor.
    textcmp_refresh_rows(tab);
    ASSERT_EQ(tab.rows[1].kind, TextRowKind::Minor);
    tab.hide_unimportant = true;
    // The refusal comes before any snapshot is taken, so undo stays empty.
    textcmp_copy_hunk(tab, 1, 1);
    EXPECT_EQ(tab.status, "Selecione uma linha com diferença para copiar.");
    EXPECT_TRUE(tab.undo.empty());
    tab.hide_unimportant = false;
    // The last argument is the side that receives the text, so the left line loses its
    // indentation.
    textcmp_copy_hunk(tab, 1, 0);
    EXPECT_EQ(tab.status, "Trecho copiado para a esquerda. Salve para gravar.");
    EXPECT_EQ(texts(tab.docs[0]), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(TextCompareModel, SixtyOneEditsKeepSixtySnapshots) {
    Fixture f;
    TextCompareView tab = f.open("", "x\n");
    // The empty left side has no lines, so 61 inserts give 61 lines, and the 61st pushes out the
    // oldest snapshot, the one of the empty side.
    for (int i = 0; i < 61; ++i) textcmp_insert_line_below(tab, 0, 0);
    EXPECT_EQ(tab.undo.size(), kUndoLimit);
    EXPECT_EQ(tab.docs[0].lines.size(), 61u);
    // Undoing all 60 snapshots stops at one line, not at none, because the loaded state is no
    // longer among them. That is why the side is still dirty.
    for (int i = 0; i < 60; ++i) textcmp_undo(tab);
    EXPECT_TRUE(tab.undo.empty());
    EXPECT_EQ(tab.redo.size(), 60u);
    EXPECT_EQ(tab.docs[0].lines.size(), 1u);  // the state after the first edit
    EXPECT_TRUE(tab.dirty(0));
    textcmp_redo(tab);
    EXPECT_EQ(tab.docs[0].lines.size(), 2u);
    textcmp_delete_line(tab, 0, 0);  // a new edit empties redo
    EXPECT_TRUE(tab.redo.empty());
    // Undo and redo share the limit, so snapshots held in both together stay within it.
    EXPECT_LE(tab.undo.size() + tab.redo.size(), kUndoLimit);
}

TEST(TextCompareModel, StampsTellWhenASideIsCleanAgain) {
    Fixture f;
    TextCompareView tab = f.open("a\nb\n", "a\nc\n");
    textcmp_copy_hunk(tab, 1, 1);
    EXPECT_TRUE(tab.dirty(1));
    // Back at the loaded state the side is clean, although an edit took place.
    textcmp_undo(tab);
    EXPECT_FALSE(tab.has_unsaved_changes());  // edit, undo: clean

    textcmp_copy_hunk(tab, 1, 1);
    textcmp_save_changed_sides(tab, f.gui);
    EXPECT_FALSE(tab.dirty(1));
    EXPECT_EQ(read_file(f.dir.file("b.txt")), "a\nb\n");
    // Undoing now leads away from what is on disk: memory holds "c" and the file "b". Clean means
    // equal to the last saved state, not an empty undo list, so the redo makes the side clean
    // again.
    textcmp_undo(tab);
    EXPECT_TRUE(tab.dirty(1));  // edit, save, undo: dirty again
    textcmp_redo(tab);
    EXPECT_FALSE(tab.dirty(1));
}

TEST(TextCompareModel, LineEditsInsertsAndDeletes) {
    Fixture f;
    TextCompareView tab = f.open("um\r\ndois\r\n", "um\r\n");
    ASSERT_EQ(tab.rows.size(), 2u);
    ASSERT_EQ(tab.rows[1].kind, TextRowKind::LeftOnly);

    // Row 1 has only a left line. Asking to edit its right side explains why nothing opens, while
    // a row past the end is ignored.
    textcmp_begin_line_edit(tab, 1, 1);
    EXPECT_EQ(tab.status, "Não há linha deste lado. Use “Inserir linha” no menu ou copie o trecho.");
    EXPECT_FALSE(tab.line_edit);
    textcmp_begin_line_edit(tab, 5, 0);  // past the rows
    EXPECT_FALSE(tab.line_edit);

    textcmp_begin_line_edit(tab, 1, 0);
    ASSERT_TRUE(tab.line_edit);
    EXPECT_EQ(tab.line_edit->text, "dois");
    EXPECT_TRUE(tab.line_edit->focus_pending);
    tab.line_edit->text = "DOIS";
    textcmp_commit_line_edit(tab, false);  // cancelled
    EXPECT_EQ(tab.docs[0].lines[1].text, "dois");
    EXPECT_TRUE(tab.undo.empty());

    textcmp_begin_line_edit(tab, 1, 0);
    tab.line_edit->text = "dois";
    // Committing unchanged text is no edit and must not use up a snapshot.
    textcmp_commit_line_edit(tab, true);  // unchanged
    EXPECT_TRUE(tab.undo.empty());

    textcmp_begin_line_edit(tab, 1, 0);
    tab.line_edit->text = "DOIS";
    textcmp_commit_line_edit(tab, true);
    // The edit replaces the text alone; the line keeps its CR LF.
    EXPECT_EQ(tab.docs[0].lines[1], (TextLineView{"DOIS", LineEnding::CrLf}));
    EXPECT_TRUE(tab.dirty(0));

    // Right side: its only line is on row 0, so an empty line goes after it.
    textcmp_insert_line_below(tab, 1, 1);
    EXPECT_EQ(tab.docs[1].lines,
              (LineListOf{TextLine{"um", LineEnding::CrLf}, TextLine{"", LineEnding::CrLf}}));
    // Takes away "um" on the right and leaves the empty line just inserted.
    textcmp_delete_line(tab, 0, 1);
    EXPECT_EQ(texts(tab.docs[1]), (std::vector<std::string>{""}));
    const auto undo_before = tab.undo.size();
    textcmp_delete_line(tab, 9, 1);  // beyond the rows
    EXPECT_EQ(tab.undo.size(), undo_before);

    // A row without a left line above it: the new line goes to the top.
    Fixture g;
    // "novo" exists only on the right, so row 0 has no left line, nor any above it to insert
    // after.
    TextCompareView top = g.open("x\n", "novo\nx\n");
    ASSERT_EQ(top.rows[0].kind, TextRowKind::RightOnly);
    textcmp_insert_line_below(top, 0, 0);
    EXPECT_EQ(texts(top.docs[0]), (std::vector<std::string>{"", "x"}));
    EXPECT_EQ(top.cursor, 0u);
}

// An open edit belongs to a line of its side, not to a row. At commit it is dropped if that line
// has moved or gone, but a change on the other side does not disturb it.
TEST(TextCompareModel, AnOpenLineEditDoesNotLandOnAnotherLineAfterTheSidesChanged) {
    Fixture f;
    TextCompareView tab = f.open("a\nb\nc\n", "a\nb\nc\n");
    textcmp_begin_line_edit(tab, 2, 0);
    tab.line_edit->text = "C editado";
    textcmp_delete_line(tab, 0, 0);  // "c" moves to index 1; index 2 is gone
    textcmp_commit_line_edit(tab, true);
    EXPECT_EQ(texts(tab.docs[0]), (std::vector<std::string>{"b", "c"}));

    // The right side still has "a", so "b" need not be on row 0 now. An absent left index compares
    // unequal to 0, which lets the search pass over rows without a left line.
    std::size_t row_b = 0;
    while (tab.rows[row_b].left != 0u) ++row_b;
    textcmp_begin_line_edit(tab, row_b, 0);  // "b" at index 0
    ASSERT_TRUE(tab.line_edit);
    tab.line_edit->text = "B";
    textcmp_insert_line_below(tab, 1, 1);  // the other side changed; "b" stays
    textcmp_commit_line_edit(tab, true);
    EXPECT_EQ(tab.docs[0].lines[0].text, "B");
}

TEST(TextCompareModel, SideEditorRulesAndSwap) {
    Fixture f;
    TextCompareView tab = f.open("um\r\ndois\r\n", "um\n", "esq.txt", "dir.txt");
    EXPECT_EQ(tab.title(), "esq.txt ↔ dir.txt");
    // The editor's text uses plain LF whatever the file's endings are.
    EXPECT_EQ(textcmp_side_text(tab, 0), "um\ndois\n");

    // Applying the text unchanged closes the editor without an undo step, even though the file
    // itself has CR LF.
    tab.side_editor = SideEditor{0, textcmp_side_text(tab, 0)};
    textcmp_apply_side_text(tab);
    EXPECT_FALSE(tab.side_editor);
    EXPECT_TRUE(tab.undo.empty());
    EXPECT_FALSE(tab.dirty(0));

    // The lines typed with LF take the side's CR LF, and the last one has no ending because the
    // text does not finish with a newline.
    tab.side_editor = SideEditor{0, "um\ntrês\nquatro"};
    textcmp_apply_side_text(tab);
    EXPECT_EQ(tab.docs[0].lines, (LineListOf{TextLine{"um", LineEnding::CrLf}, TextLine{"três", LineEnding::CrLf},
                                             TextLine{"quatro", LineEnding::None}}));
    EXPECT_TRUE(tab.dirty(0));
    ASSERT_EQ(tab.undo.size(), 1u);

    Importance r = tab.rules;
    r.case_ = false;
    tab.edited_rules = r;
    tab.cursor = 2;
    // Opened only to show that applying rules closes a line edit. The rules go into the session
    // but not into undo, so the count stays at 1.
    textcmp_begin_line_edit(tab, 0, 0);
    textcmp_apply_rules(tab);
    EXPECT_FALSE(tab.edited_rules);
    EXPECT_FALSE(tab.line_edit);
    EXPECT_FALSE(tab.rules.case_);
    EXPECT_EQ(tab.cursor, 2u);
    EXPECT_EQ(tab.undo.size(), 1u);
    EXPECT_EQ(tab.session()->text, tab.rules);

    // Unsaved changes move with their document, so the dirty side is now the right one. The undo
    // list is emptied, and the session's paths are swapped as well.
    textcmp_swap_sides(tab);
    EXPECT_EQ(tab.title(), "dir.txt ↔ esq.txt");
    EXPECT_TRUE(tab.undo.empty());
    EXPECT_TRUE(tab.dirty(1));
    EXPECT_FALSE(tab.dirty(0));
    EXPECT_EQ(tab.docs[1].lines.size(), 3u);
    EXPECT_EQ(tab.session()->paths, (std::vector<std::string>{f.dir.file("dir.txt"), f.dir.file("esq.txt")}));

    TextCompareView named(text_session("", "", "Minha sessão"));
    EXPECT_EQ(named.title(), "Minha sessão");
}

TEST(TextCompareModel, FindWrapsEndsOnTheCursorRowAndIgnoresCase) {
    Fixture f;
    TextCompareView tab = f.open("alfa\nÁRVORE\ngama\nDelta\n", "alfa\nbeta\ngama\nsó aqui\n");
    ASSERT_EQ(tab.rows.size(), 4u);
    // Starting from the last row, the search has to wrap round to reach row 1.
    tab.cursor = tab.rows.size() - 1;
    tab.filter = LineFilter::Differences;
    tab.context = true;
    tab.find_text = "árvore";
    textcmp_find_next(tab);
    EXPECT_EQ(tab.cursor, 1u);
    EXPECT_EQ(tab.status, "Encontrado na linha alinhada 2.");
    EXPECT_EQ(tab.filter, LineFilter::All);
    EXPECT_FALSE(tab.context);
    EXPECT_TRUE(tab.scroll_to_cursor);

    // Present only on the cursor row: found last, after a full turn.
    tab.find_text = "RVORE";
    textcmp_find_next(tab);
    EXPECT_EQ(tab.cursor, 1u);
    EXPECT_EQ(tab.status, "Encontrado na linha alinhada 2.");

    tab.find_text = "Ó AQ";  // the right line of a row
    textcmp_find_next(tab);
    EXPECT_NE(tab.cursor, 1u);
    EXPECT_EQ(tab.docs[1].lines[*tab.rows[tab.cursor].right].text, "só aqui");

    // A failed search leaves the cursor alone, and an empty search text does not even touch the
    // status.
    tab.find_text = "Zeta";
    const auto cursor = tab.cursor;
    textcmp_find_next(tab);
    EXPECT_EQ(tab.status, "“Zeta” não foi encontrado.");
    EXPECT_EQ(tab.cursor, cursor);

    tab.find_text.clear();
    tab.status = "antes";
    textcmp_find_next(tab);
    EXPECT_EQ(tab.status, "antes");
}

// The caller lower-cases the needle; only the text is folded here. The Kelvin sign takes three
// bytes and folds to one, so text and needle cannot be matched by byte length. In "AbAbAc" the
// match of "abac" fails at its fourth letter and has to start again from the third.
TEST(TextCompareModel, LowerCasedSearch) {
    struct Case {
        const char* text;
        const char* needle;  // already lower-cased
        bool found;
    } cases[] = {
        {"Hello World", "o w", true},   {"HELLO", "hello", true}, {"hell", "hello", false},
        {"ÁRVORE", "árvore", true},     {"arvore", "árvore", false},
        {"\xE2\x84\xAA" "elvin", "kelvin", true},  // the Kelvin sign lower-cases to k
        {"AbAbAc", "abac", true},       {"", "a", false},
    };
    for (const Case& c : cases) EXPECT_EQ(contains_lowered(c.text, c.needle), c.found) << c.text;
}

TEST(TextCompareModel, ASideChangedOnDiskRaisesTheQuestionAndIsNotWritten) {
    Fixture f;
    TextCompareView tab = f.open("a\n", "b\n");
    textcmp_copy_hunk(tab, 0, 1);
    ASSERT_TRUE(tab.dirty(1));

    write_file(f.dir.file("b.txt"), "outro programa\n");
    // Sets the time an hour back so that it surely differs from the recorded one, however coarse
    // the file system's clock. An older time must count as a change as well.
    std::filesystem::last_write_time(f.dir.file("b.txt"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    textcmp_save_changed_sides(tab, f.gui);
    EXPECT_EQ(tab.prompt, (TextPrompt{TextPrompt::Kind::ChangedOnDisk, 1}));
    EXPECT_EQ(read_file(f.dir.file("b.txt")), "outro programa\n");
    EXPECT_TRUE(tab.dirty(1));
    // The application's own save fails with a message while the question is open, so the text
    // still unsaved is not taken for saved.
    auto pending = tab.save_pending(f.gui);
    ASSERT_FALSE(pending);
    EXPECT_EQ(pending.error(), "O arquivo mudou no disco. Volte à aba e confirme a gravação.");

    tab.prompt = {};
    // The last argument stands for the user's consent and skips the check on the disk time.
    ASSERT_TRUE(textcmp_save_side(tab, f.gui, 1, true));
    EXPECT_EQ(read_file(f.dir.file("b.txt")), "a\n");
    EXPECT_FALSE(tab.dirty(1));
    // With no dirty side left there is nothing to write, and that counts as success.
    EXPECT_TRUE(tab.save_pending(f.gui));

    // Without a recorded time the side is written without the check.
    textcmp_insert_line_below(tab, 0, 1);
    tab.docs[1].modified.reset();
    write_file(f.dir.file("b.txt"), "mudou\n");
    textcmp_save_changed_sides(tab, f.gui);
    EXPECT_EQ(tab.prompt.kind, TextPrompt::Kind::None);
    // The other program's "mudou" is overwritten. The inserted line took LF, the ending this side
    // uses.
    EXPECT_EQ(read_file(f.dir.file("b.txt")), "a\n\n");
}

TEST(TextCompareModel, BothSidesChangedOnDiskLeaveTheRightQuestion) {
    Fixture f;
    TextCompareView tab = f.open("a\n", "b\n");
    textcmp_insert_line_below(tab, 0, 0);
    textcmp_insert_line_below(tab, 0, 1);
    for (const char* name : {"a.txt", "b.txt"})
        std::filesystem::last_write_time(f.dir.file(name),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    // Both sides are tried, but the tab holds a single prompt, so the right side's question
    // replaces the left one's. Neither file is written.
    textcmp_save_changed_sides(tab, f.gui);
    EXPECT_EQ(tab.prompt, (TextPrompt{TextPrompt::Kind::ChangedOnDisk, 1}));
    EXPECT_TRUE(tab.dirty(0) && tab.dirty(1));
}

TEST(TextCompareModel, AFailedSaveLeavesTheSideDirtyWithItsPath) {
    Fixture f;
    TextCompareView tab = f.open("a\n", "b\n");
    textcmp_copy_hunk(tab, 0, 1);
    ASSERT_EQ(chmod(f.dir.file("b.txt").c_str(), 0444), 0);
    textcmp_save_changed_sides(tab, f.gui);
    // Searching from position 0 and expecting 0 tests for a prefix; the system's reason after it
    // varies.
    EXPECT_EQ(tab.status.rfind("Não foi possível salvar " + f.dir.file("b.txt") + ": ", 0), 0u) << tab.status;
    EXPECT_TRUE(tab.dirty(1));
    EXPECT_EQ(tab.docs[1].path, f.dir.file("b.txt"));
    EXPECT_EQ(read_file(f.dir.file("b.txt")), "b\n");
    // The folder holds just the two files, so the failed save left no temporary file behind.
    EXPECT_EQ(test::folder_names(f.dir.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
    auto pending = tab.save_pending(f.gui);
    ASSERT_FALSE(pending);
    EXPECT_EQ(pending.error(), tab.status);
}

TEST(TextCompareModel, SavingASideLoadedFromNoPathAsksForAName) {
    Fixture f;
    write_file(f.dir.file("esquerda.txt"), "a\n");
    // An empty path is not an error: that side loads as an empty document.
    TextCompareView tab(text_session(f.dir.file("esquerda.txt"), ""));
    textcmp_load_and_compare(tab);
    ASSERT_TRUE(tab.loaded);
    textcmp_copy_hunk(tab, 0, 1);
    textcmp_save_changed_sides(tab, f.gui);  // cancelled
    ASSERT_EQ(f.gui.calls.size(), 1u);
    EXPECT_EQ(f.gui.calls[0].title, "Salvar como");
    // The dialog proposes the file name of the other side, as this one has none.
    EXPECT_EQ(f.gui.calls[0].suggested_name, "esquerda.txt");
    EXPECT_TRUE(tab.dirty(1));
    EXPECT_TRUE(tab.paths[1].empty());

    f.gui.answer = f.dir.file("nova.txt");
    // Path and time are taken over once the file is written, so a later save knows where to write
    // and what to check.
    textcmp_save_changed_sides(tab, f.gui);
    EXPECT_EQ(read_file(f.dir.file("nova.txt")), "a\r\n");  // an empty side's lines end in CR LF
    EXPECT_EQ(tab.paths[1], f.dir.file("nova.txt"));
    EXPECT_EQ(tab.docs[1].path, f.dir.file("nova.txt"));
    EXPECT_TRUE(tab.docs[1].modified);
    EXPECT_FALSE(tab.dirty(1));

    TextCompareView empty(text_session("", ""));
    textcmp_load_and_compare(empty);
    textcmp_insert_line_below(empty, 0, 0);  // no rows: nothing
    EXPECT_FALSE(empty.has_unsaved_changes());
    // With no row to insert after, the side editor is the way to put text into an empty
    // comparison. Neither side has a path, so the dialog falls back on a fixed name.
    empty.side_editor = SideEditor{0, "texto"};
    textcmp_apply_side_text(empty);
    f.gui.answer.reset();
    textcmp_save_changed_sides(empty, f.gui);
    EXPECT_EQ(f.gui.calls.back().suggested_name, "sem-nome.txt");
}

TEST(TextCompareModel, ReloadAsksWhileASideIsDirty) {
    Fixture f;
    TextCompareView tab = f.open("a\n", "b\n");
    write_file(f.dir.file("a.txt"), "a\nnovo\n");
    textcmp_insert_line_below(tab, 0, 1);
    // The question comes before any reading: the left side still has its one line although the
    // file now has two.
    textcmp_reload(tab);
    EXPECT_EQ(tab.prompt.kind, TextPrompt::Kind::ConfirmReload);
    EXPECT_EQ(tab.docs[0].lines.size(), 1u);
    tab.prompt = {};
    // This call does not ask; it is what discards the edits once they are given up, and it empties
    // undo too.
    textcmp_load_and_compare(tab);
    EXPECT_FALSE(tab.has_unsaved_changes());
    EXPECT_TRUE(tab.undo.empty());
    // With both sides clean the reload goes straight through.
    textcmp_reload(tab);
    EXPECT_EQ(tab.prompt.kind, TextPrompt::Kind::None);
    EXPECT_EQ(tab.docs[0].lines.size(), 2u);
}

TEST(TextCompareModel, ReportFormatFollowsTheChosenExtension) {
    struct Case {
        const char* name;
        const char* word;
    } words[] = {{"x.htm", "html"}, {"x.HTML", "html"}, {"x", "txt"},     {".x", "txt"},
                 {"..", "txt"},     {"a.b/c", "txt"},   {"r.Txt", "txt"}, {"r.csv", "csv"}};
    // The extension is whatever follows the last dot of the last path component, in any letter
    // case. A leading dot does not start one, nor does a dot in a folder name. Names without an
    // extension, and ".." too, give plain text.
    for (const Case& c : words) EXPECT_EQ(report_format_word(c.name), c.word) << c.name;

    Fixture f;
    TextCompareView tab = f.open("a\n", "b\n");
    textcmp_write_report(tab, f.gui);  // cancelled
    EXPECT_TRUE(tab.status.empty());
    EXPECT_EQ(f.gui.calls.at(0).suggested_name, "relatorio-texto.html");

    f.gui.answer = f.dir.file("r.htm");
    textcmp_write_report(tab, f.gui);
    EXPECT_EQ(tab.status, "Relatório salvo em " + f.dir.file("r.htm"));
    EXPECT_NE(read_file(f.dir.file("r.htm")).find("<html"), std::string::npos);
    // Names without an extension get the text report, recognised by the file name in it and the
    // lack of an html tag.
    for (const char* name : {"r", ".r"}) {
        f.gui.answer = f.dir.file(name);
        textcmp_write_report(tab, f.gui);
        EXPECT_EQ(read_file(f.dir.file(name)).find("<html"), std::string::npos) << name;
        EXPECT_NE(read_file(f.dir.file(name)).find("a.txt"), std::string::npos) << name;
    }
    // The folder "falta" does not exist, so the write fails and the status gives the reason.
    f.gui.answer = f.dir.file("falta/r.html");
    textcmp_write_report(tab, f.gui);
    EXPECT_EQ(tab.status.rfind("Não foi possível salvar o relatório: ", 0), 0u) << tab.status;
}

// Only the pair CR LF becomes LF; a lone CR stays. The work is one pass: in "\r\r\n\n" the second
// CR joins the LF, and the CR LF this leaves behind is not folded again.
TEST(TextCompareModel, NormalizeCrlf) {
    EXPECT_EQ(normalize_crlf("a\r\nb\r\n"), "a\nb\n");
    EXPECT_EQ(normalize_crlf("a\rb\r"), "a\rb\r");
    EXPECT_EQ(normalize_crlf("\r\r\n\n"), "\r\n\n");
    EXPECT_EQ(normalize_crlf(""), "");
}

}  // namespace
}  // namespace miravel
