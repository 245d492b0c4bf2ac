// The kinds' tabs as the application drives them: built from a session, started,
// busy while their worker runs.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/picture_codec.h"
#include "support/test_support.h"
#include "ui/dirmerge/dirmerge.h"
#include "ui/folder/folder.h"
#include "ui/harness.h"
#include "ui/hex/hex.h"
#include "ui/picture/picture.h"
#include "ui/core/sessions.h"
#include "ui/sync/sync.h"
#include "ui/table/table.h"
#include "ui/textcmp/textcmp.h"
#include "ui/textedit/textedit.h"
#include "ui/textmerge/textmerge.h"

namespace miravel {
namespace {

using test::Headless;
using test::TempDir;
using test::write_file;

// Fills the path slots in order. Surplus paths are ignored, and slots without a path stay as
// session_for_kind left them.
Session session_of(SessionKind kind, std::vector<std::string> paths) {
    Session s = session_for_kind(kind);
    for (std::size_t i = 0; i < paths.size() && i < s.paths.size(); ++i) s.paths[i] = paths[i];
    return s;
}

// Opens the session already started and returns its tab as the concrete view, which lets a test
// read the view's own fields. It relies on a new tab going to the end of the list. The application
// owns the view, so the reference is good until that tab is closed; opening further tabs does not
// move it.
template <class View>
View& open(Headless& h, Session s) {
    h.app().open_session(std::move(s), true, h.gui());
    auto* view = dynamic_cast<View*>(h.app().tabs().back().get());
    EXPECT_NE(view, nullptr);
    return *view;
}

// Frames until the active tab is idle (its worker answered).
bool settle(Headless& h) {
    // An idle tab returns at once without a frame. Otherwise each round draws one, which is when a
    // tab gets to poll its job, and after 2000 rounds the wait is given up.
    for (int i = 0; i < 2000; ++i) {
        if (!h.app().tabs()[h.app().active()]->is_busy()) return true;
        h.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(Tabs, TextComparisonAndMergeOnTheSpot) {
    Headless h;
    h.start();
    TempDir d;
    write_file(d.file("a.txt"), "um\ndois\n");
    write_file(d.file("b.txt"), "um\n");
    write_file(d.file("base.txt"), "um\n");
    write_file(d.file("c.txt"), "um\ntrês\n");

    auto& text = open<TextCompareView>(h, session_of(SessionKind::Text, {d.file("a.txt"), d.file("b.txt")}));
    // No frame has been drawn since the tab was opened, so the files must have been read and
    // compared within open_session itself.
    EXPECT_TRUE(text.loaded);
    // "um" pairs with "um", and "dois" stands in a row of its own with nothing on the right.
    EXPECT_EQ(text.rows.size(), 2u);

    auto& missing = open<TextCompareView>(h, session_of(SessionKind::Text, {d.file("a.txt"), d.file("nada.txt")}));
    ASSERT_TRUE(missing.load_error);
    // The message has to name the missing file, so that the user can tell which of the two sides
    // failed.
    EXPECT_NE(missing.load_error->find(d.file("nada.txt")), std::string::npos);

    auto& merge = open<TextMergeView>(
        h, session_of(SessionKind::TextMerge, {d.file("a.txt"), d.file("base.txt"), d.file("c.txt")}));
    EXPECT_TRUE(merge.loaded);
    // Both sides add a different line after the same "um" of the base, "dois" against "três",
    // which makes one conflict that nobody has settled yet.
    EXPECT_EQ(textmerge_count_undecided(merge), 1u);
    h.frames(2);
}

TEST(Tabs, TablesAndPicturesOnTheSpot) {
    Headless h;
    h.start();
    TempDir d;
    write_file(d.file("a.csv"), "id,nome\n1,ana\n2,rui\n");
    write_file(d.file("b.csv"), "id,nome\n1,ana\n2,eva\n3,lia\n");
    auto& table = open<TableView>(h, session_of(SessionKind::Table, {d.file("a.csv"), d.file("b.csv")}));
    // Row 1 is equal, row 2 has "rui" against "eva", and row 3 exists on the right alone: 2 of 3
    // rows differ.
    EXPECT_EQ(table_status_line(table), "2 de 3 linha(s) com diferença · somente leitura   ");

    const std::uint8_t red[] = {255, 0, 0, 255, 255, 0, 0, 255};
    // The first pixel matches exactly and the second has red 250 against 255. That gap of 5 must
    // count as within the tolerance, giving 1 equal, 1 within and 0 above.
    const std::uint8_t mixed[] = {255, 0, 0, 255, 250, 0, 0, 255};
    for (auto [name, px] : {std::pair{"a.png", red}, {"b.png", mixed}}) {
        auto png = encode_png(2, 1, px);
        ASSERT_TRUE(png.ok());
        write_file(d.file(name), std::string(png->begin(), png->end()));
    }
    auto& picture = open<PictureView>(h, session_of(SessionKind::Picture, {d.file("a.png"), d.file("b.png")}));
    h.frame();
    EXPECT_EQ(picture_verdict_line(picture),
              "≈ Só diferenças dentro da tolerância · 2×1 e 2×1 · pixels: 1 iguais, 1 dentro da tolerância, 0 acima");
    // A table given as a picture cannot be decoded. The tab stays open with its error, and the
    // frames that follow draw it in that state.
    auto& broken = open<PictureView>(h, session_of(SessionKind::Picture, {d.file("a.png"), d.file("a.csv")}));
    EXPECT_TRUE(broken.load_error);
    h.frames(2);
}

TEST(Tabs, EditorRefusesLargeFiles) {
    Headless h;
    h.start();
    TempDir d;
    // The limit is inclusive: 2 × 1024 × 1024 = 2097152 bytes still load, and one byte more is
    // refused.
    write_file(d.file("grande.txt"), std::string(2 * 1024 * 1024 + 1, 'x'));
    write_file(d.file("limite.txt"), std::string(2 * 1024 * 1024, 'x'));
    auto& big = open<TextEditView>(h, session_of(SessionKind::TextEdit, {d.file("grande.txt")}));
    EXPECT_EQ(big.error, "O editor abre arquivos de até 2 MB. Para arquivos maiores, use “Comparar texto”.");
    EXPECT_FALSE(big.loaded);
    auto& edge = open<TextEditView>(h, session_of(SessionKind::TextEdit, {d.file("limite.txt")}));
    EXPECT_TRUE(edge.loaded);
    EXPECT_EQ(edge.buffer.size(), 2u * 1024 * 1024);
}

TEST(Tabs, FolderComparisonRunsOnAWorker) {
    Headless h;
    h.start();
    TempDir d;
    std::filesystem::create_directories(d.file("e"));
    std::filesystem::create_directories(d.file("d"));
    write_file(d.file("e/igual.txt"), "x");
    std::filesystem::copy_file(d.file("e/igual.txt"), d.file("d/igual.txt"));
    // The copy need not keep the modification time, so it is set by hand. Contents, size and time
    // then all agree, and the pair counts as equal.
    std::filesystem::last_write_time(d.file("d/igual.txt"), std::filesystem::last_write_time(d.file("e/igual.txt")));
    write_file(d.file("e/so-esquerda.txt"), "l");
    write_file(d.file("d/so-direita.txt"), "r");

    auto& folder = open<FolderView>(h, session_of(SessionKind::Folder, {d.file("e"), d.file("d")}));
    // Unlike the text and table tabs, this one is still busy when open_session returns; the result
    // is there after settle has drawn some frames.
    EXPECT_TRUE(folder.is_busy());
    ASSERT_TRUE(settle(h));
    ASSERT_TRUE(folder.comparison.has_value());
    ASSERT_FALSE(folder.log.empty());
    // Searches within the last log line instead of comparing all of it, so any text around the
    // counts does not matter.
    EXPECT_NE(folder.log.back().find("Comparação concluída: 1 iguais, 0 diferentes, 1 só na esquerda, 1 só na direita"),
              std::string::npos);

    auto& gone = open<FolderView>(h, session_of(SessionKind::Folder, {d.file("e"), d.file("nao-ha")}));
    ASSERT_TRUE(settle(h));
    EXPECT_TRUE(gone.error.has_value());

    // The same folder spelled in two ways. The paths differ as strings, so the refusal has to come
    // from where they lead.
    auto& nested = open<SyncView>(h, session_of(SessionKind::FolderSync, {d.file("e"), d.file("e/../e")}));
    ASSERT_TRUE(settle(h));
    EXPECT_EQ(nested.error.value_or(""),
              "Uma pasta está dentro da outra (ou são a mesma). Escolha pastas separadas para sincronizar.");
    auto& sync = open<SyncView>(h, session_of(SessionKind::FolderSync, {d.file("e"), d.file("d")}));
    ASSERT_TRUE(settle(h));
    EXPECT_FALSE(sync.error);
    EXPECT_TRUE(sync.comparison);
}

TEST(Tabs, FolderMergeComparesThreeFoldersOnAWorker) {
    Headless h;
    h.start();
    TempDir d;
    for (const char* side : {"e", "b", "d"}) std::filesystem::create_directories(d.file(side));
    // Three files, three outcomes: mesmo.txt is the same everywhere, mudou.txt differs from the
    // base on the left alone, and conflito.txt was changed differently on both sides.
    write_file(d.file("b/mesmo.txt"), "base\n");
    write_file(d.file("e/mesmo.txt"), "base\n");
    write_file(d.file("d/mesmo.txt"), "base\n");
    write_file(d.file("b/conflito.txt"), "base\n");
    write_file(d.file("e/conflito.txt"), "esquerda\n");
    write_file(d.file("d/conflito.txt"), "direita\n");
    write_file(d.file("b/mudou.txt"), "base\n");
    write_file(d.file("e/mudou.txt"), "nova\n");
    write_file(d.file("d/mudou.txt"), "base\n");

    // The paths go in as left, base, right; swapping the first two would turn the left side's
    // changes around.
    Session s = session_of(SessionKind::FolderMerge, {d.file("e"), d.file("b"), d.file("d")});
    s.output = d.file("saida");
    auto& merge = open<FolderMergeView>(h, s);
    EXPECT_TRUE(merge.is_busy());
    ASSERT_TRUE(settle(h));
    // The streamed part is evaluated only when the check fails, so the empty optional is not
    // dereferenced on success.
    EXPECT_FALSE(merge.error) << *merge.error;
    ASSERT_TRUE(merge.items);
    ASSERT_EQ(merge.items->size(), 3u);
    // mudou.txt is the one change on the left. conflito.txt is counted twice, as a conflict and as
    // still pending, because it awaits a decision.
    EXPECT_EQ(merge_summary_text(merge_counts(merge)),
              "3 arquivo(s) · 1 mudança(s) à esquerda · 0 à direita · 0 mesclável(is) · 1 conflito(s) · 1 pendente(s)");

    auto& missing = open<FolderMergeView>(h, session_of(SessionKind::FolderMerge, {d.file("e"), d.file("x"), d.file("d")}));
    ASSERT_TRUE(settle(h));
    EXPECT_TRUE(missing.error);
}

TEST(Tabs, ClosingABusyTabLeavesItsWorkerAlone) {
    Headless h;
    h.start();
    TempDir d;
    write_file(d.file("a.bin"), std::string("\0\1\2\3", 4));
    write_file(d.file("b.bin"), std::string("\0\1\7\3", 4));
    auto& hex = open<HexView>(h, session_of(SessionKind::Hex, {d.file("a.bin"), d.file("b.bin")}));
    ASSERT_TRUE(hex.job);
    ASSERT_TRUE(settle(h));
    ASSERT_TRUE(hex.result);
    // The bytes differ at offset 2 alone, 2 against 7.
    EXPECT_EQ(hex.result->diff_count, 1u);

    // The flag of the job running when the tab closes, not of the one before.
    hex_start_compare(hex, h.gui());
    ASSERT_TRUE(hex.is_busy());
    ASSERT_TRUE(hex.job);
    // A shared copy of the control outlives the tab, which makes the cancel flag readable after
    // the close below.
    auto control = hex.job->control;
    h.app().close_tab(h.app().active());
    EXPECT_EQ(h.app().tabs().size(), 1u);
    // Closing drops the tab without asking its job to stop. The frames afterwards run with the
    // view gone, whether or not the worker has ended.
    EXPECT_FALSE(control->cancel.load());
    h.frames(2);
}

}  // namespace
}  // namespace miravel
