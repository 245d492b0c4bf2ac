/*
 * Drives the folder merge view on its own, from comparing three trees through the proposed
 * decisions to writing the result. Some tests run real jobs over a temporary tree and settle the
 * harness before they read the items or the log, because both are filled when the end of a job is
 * polled. Others put items straight into the tab, then check filters, counts, messages and clicks.
 * The clicks are aimed at positions computed from the list's row height and column widths, so a
 * change of that layout has to be carried over here.
 */
#include "ui/dirmerge/dirmerge.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>

#include "platform/fs.h"
#include "platform/trash_home.h"
#include "support/test_support.h"
#include "ui/core/sessions.h"
#include "ui/widget_frame.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

using test::read_file;
using test::TempDir;
using test::WidgetFrame;
using test::write_file;

// Every file below a folder with its bytes and last-write time.
std::map<std::string, std::pair<std::string, FileTime>> snapshot(const std::string& root) {
    std::map<std::string, std::pair<std::string, FileTime>> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        // Folders are skipped, so an empty folder leaves no trace in the result.
        if (!e.is_regular_file()) continue;
        auto meta = file_metadata(e.path().string());
        // Keys are relative to the root, so the output can be compared with a plain list of names.
        // A file whose metadata can't be read gets time 0.
        out[fs::relative(e.path(), root).string()] = {read_file(e.path().string()), meta ? meta->modified : 0};
    }
    return out;
}

// Three trees with one file for every kind of change.
struct Trees {
    TempDir d;
    // Members are initialised in the order they are declared, so the temporary folder has to stay
    // above the paths made from it. The output path is named here but not created.
    std::string L = d.file("L"), B = d.file("B"), R = d.file("R"), out = d.file("saida");
    Trees() {
        for (const auto& side : {L, B, R}) fs::create_directories(side + "/sub");
        for (const auto& side : {L, B, R}) write_file(side + "/same.txt", "igual\n");
        write_file(B + "/left.txt", "base\n");
        write_file(L + "/left.txt", "esquerda\n");
        write_file(R + "/left.txt", "base\n");
        write_file(B + "/right.txt", "base\n");
        write_file(L + "/right.txt", "base\n");
        write_file(R + "/right.txt", "direita\n");
        write_file(B + "/both.txt", "base\n");
        write_file(L + "/both.txt", "nova\n");
        write_file(R + "/both.txt", "nova\n");
        // The left side changes the first line and the right side the last, with untouched lines
        // between them, so the two edits can be merged.
        write_file(B + "/merge.txt", "a\nb\nc\nd\ne\n");
        write_file(L + "/merge.txt", "A\nb\nc\nd\ne\n");
        write_file(R + "/merge.txt", "a\nb\nc\nd\nE\n");
        write_file(B + "/conflict.txt", "base\n");
        write_file(L + "/conflict.txt", "esquerda\n");
        write_file(R + "/conflict.txt", "direita\n");
        // Missing on the left alone, which amounts to a deletion by the left side.
        write_file(B + "/gone.txt", "velho\n");
        write_file(R + "/gone.txt", "velho\n");
        // There is no base for this one and the two sides differ, so neither can be preferred.
        write_file(L + "/new.txt", "nova da esquerda\n");
        write_file(R + "/new.txt", "nova da direita\n");
        write_file(R + "/sub/deep.txt", "fundo\n");
    }
    Session session() const {
        Session s;
        s.kind = SessionKind::FolderMerge;
        s.paths = {L, B, R};
        s.output = out;
        return s;
    }
};

// The default width of 1100 is also used by the list test when it works out where the columns are.
struct Harness : test::TabFrame<FolderMergeView> {
    explicit Harness(Session s, ImVec2 size = ImVec2(1100, 700)) : TabFrame(std::move(s), size) {
        (void)test::test_trash();
    }
};

// Returns a reference into the tab's items, so it must not be kept across a new compare. An
// unknown path throws, which fails the test with the name in the message.
const MergeItem& item_named(const FolderMergeView& tab, const std::string& rel) {
    for (const MergeItem& it : *tab.items)
        if (it.rel_path == rel) return it;
    throw std::runtime_error("no item " + rel);
}

// The index counts all items, not the rows left by the filter, and is what set_merge_decision
// expects.
std::size_t index_of(const FolderMergeView& tab, const std::string& rel) {
    for (std::size_t i = 0; i < tab.items->size(); ++i)
        if ((*tab.items)[i].rel_path == rel) return i;
    throw std::runtime_error("no item " + rel);
}

TEST(FolderMergeTab, ProposesDecisionsAndWritesTheDecidedTree) {
    Trees t;
    Harness h(t.session());
    // Bytes and times of the three inputs by root, compared again at the end to show that the
    // merge didn't touch them.
    const auto before = std::map{std::pair{t.L, snapshot(t.L)}, {t.B, snapshot(t.B)}, {t.R, snapshot(t.R)}};
    start_folder_merge_compare(h.tab, h.frame.gui);
    ASSERT_TRUE(h.settle());
    ASSERT_FALSE(h.tab.error) << *h.tab.error;
    ASSERT_TRUE(h.tab.items);

    // A change on one side proposes that side, and a deletion proposes leaving the file out. Equal
    // changes on both sides take the left copy. Conflicts stay Manual and count as pending until
    // someone decides.
    struct Case {
        const char* path;
        MergeState state;
        MergeDecision decision;
    } cases[] = {
        {"same.txt", MergeState::Unchanged, MergeDecision::UseBase},
        {"left.txt", MergeState::LeftChanged, MergeDecision::UseLeft},
        {"right.txt", MergeState::RightChanged, MergeDecision::UseRight},
        {"both.txt", MergeState::BothSame, MergeDecision::UseLeft},
        {"merge.txt", MergeState::Mergeable, MergeDecision::MergeText},
        {"conflict.txt", MergeState::Conflict, MergeDecision::Manual},
        {"gone.txt", MergeState::LeftChanged, MergeDecision::Exclude},
        {"new.txt", MergeState::Conflict, MergeDecision::Manual},
        {"sub/deep.txt", MergeState::RightChanged, MergeDecision::UseRight},
    };
    ASSERT_EQ(h.tab.items->size(), std::size(cases));
    for (const Case& c : cases) {
        const MergeItem& it = item_named(h.tab, c.path);
        EXPECT_EQ(it.state, c.state) << c.path;
        EXPECT_EQ(it.decision, c.decision) << c.path;
    }
    // The left changes are left.txt and gone.txt, the right ones right.txt and sub/deep.txt. The
    // conflicts conflict.txt and new.txt are also the two pending files, while same.txt and
    // both.txt add to the total alone.
    EXPECT_EQ(merge_summary_text(merge_counts(h.tab)),
              "9 arquivo(s) · 2 mudança(s) à esquerda · 2 à direita · 1 mesclável(is) · 2 conflito(s) · 2 pendente(s)");

    // Only the decisions a side can give are offered.
    using D = MergeDecision;
    // There is no base file, so UseBase is missing; gone.txt below lacks UseLeft for the same
    // reason. MergeText appears for the mergeable file.
    EXPECT_EQ(offered_decisions(item_named(h.tab, "new.txt")), (std::vector{D::UseLeft, D::UseRight, D::Exclude, D::Manual}));
    EXPECT_EQ(offered_decisions(item_named(h.tab, "merge.txt")),
              (std::vector{D::UseLeft, D::UseBase, D::UseRight, D::MergeText, D::Exclude, D::Manual}));
    EXPECT_EQ(offered_decisions(item_named(h.tab, "gone.txt")), (std::vector{D::UseBase, D::UseRight, D::Exclude, D::Manual}));

    set_merge_decision(h.tab, index_of(h.tab, "conflict.txt"), MergeDecision::UseRight);
    set_merge_decision(h.tab, index_of(h.tab, "new.txt"), MergeDecision::UseLeft);
    EXPECT_EQ(merge_counts(h.tab).pending, 0u);

    request_write(h.tab);
    ASSERT_TRUE(h.tab.confirm_write);
    // The write is started directly instead of through the dialog, so the request flag is cleared
    // by hand.
    h.tab.confirm_write = false;
    start_merge_write(h.tab, h.frame.gui, true);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.tab.log.size(), 1u);
    // Eight of the nine: gone.txt is excluded, while the unchanged same.txt is copied as well.
    EXPECT_NE(h.tab.log[0].find("  8 arquivo(s) gravado(s) na saída; 0 pendente(s)"), std::string::npos) << h.tab.log[0];

    std::map<std::string, std::string> written;
    // Keeps the bytes and drops the times, which the expected tree doesn't state.
    for (const auto& [rel, file] : snapshot(t.out)) written[rel] = file.first;
    const std::map<std::string, std::string> expected = {
        {"same.txt", "igual\n"},          {"left.txt", "esquerda\n"},     {"right.txt", "direita\n"},
        {"both.txt", "nova\n"},           {"merge.txt", "A\nb\nc\nd\nE\n"}, {"conflict.txt", "direita\n"},
        {"new.txt", "nova da esquerda\n"}, {"sub/deep.txt", "fundo\n"},
    };
    EXPECT_EQ(written, expected);
    for (const auto& [root, files] : before) EXPECT_EQ(snapshot(root), files) << root;
}

TEST(FolderMergeTab, OutputIsCheckedBeforeTheDialog) {
    Trees t;
    Harness h(t.session());
    // An empty list stands in for a finished compare.
    h.tab.items.emplace();
    // The row for same.txt lies inside an input and is also a file; the message about needing a
    // folder is the one reported. A path that doesn't exist yet is accepted.
    struct Case {
        std::string output;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {"", "ERRO: Informe a pasta de saída."},
        {t.B + "/dentro", "ERRO: A pasta de saída precisa ficar fora das três pastas de entrada."},
        {t.L, "ERRO: A pasta de saída precisa ficar fora das três pastas de entrada."},
        {t.B + "/same.txt", "ERRO: A saída precisa ser uma pasta."},
        {t.d.file("ainda-nao-existe"), nullptr},
    };
    for (const Case& c : cases) {
        // Log and flag are reset for each row, since request_write appends to one and sets the
        // other.
        h.tab.log.clear();
        h.tab.confirm_write = false;
        h.tab.output = c.output;
        request_write(h.tab);
        if (c.refusal) {
            ASSERT_EQ(h.tab.log.size(), 1u) << c.output;
            // "HH:MM:SS  ERRO: …"
            EXPECT_EQ(h.tab.log[0].substr(10), c.refusal);
            EXPECT_FALSE(h.tab.confirm_write);
        } else {
            EXPECT_TRUE(h.tab.log.empty());
            EXPECT_TRUE(h.tab.confirm_write);
        }
    }
}

TEST(FolderMergeTab, ConfirmationCountsAndWarnsOfANonEmptyOutput) {
    Trees t;
    Harness h(t.session());
    h.tab.items.emplace();
    // Items 0 to 2 stay Manual and the other seven are Exclude. The summary counts an excluded
    // item as processed, because it has a decision: 7 processed, 3 left out.
    for (int i = 0; i < 10; ++i)
        h.tab.items->push_back(MergeItem{std::to_string(i), {}, {}, {}, MergeState::Conflict,
                                         i < 3 ? MergeDecision::Manual : MergeDecision::Exclude});
    h.tab.output = t.d.file("nao-existe");
    auto lines = merge_output_lines(merge_write_summary(h.tab, true));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Saída: " + h.tab.output);
    EXPECT_EQ(lines[1].text, "7 arquivo(s) serão processados. 3 sem decisão ficarão de fora.");

    fs::create_directories(t.out);
    EXPECT_EQ(merge_output_lines(merge_write_summary(h.tab, true)).size(), 2u) << "an empty folder warns of nothing";
    h.tab.output = t.out;
    // A hidden file is enough for the output to count as not empty.
    write_file(t.out + "/.oculto", "x");
    lines = merge_output_lines(merge_write_summary(h.tab, true));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[2].warning);
    EXPECT_EQ(lines[3].text, "As versões antigas vão para a Lixeira.");
    // The flag stands for the use of the trash and changes the last line, not the number of lines.
    lines = merge_output_lines(merge_write_summary(h.tab, false));
    EXPECT_EQ(lines[3].text, "A Lixeira está desativada: não será possível recuperar.");
}

TEST(FolderMergeTab, OutcomeLines) {
    MergeWriteOutcome o;
    o.written = 4;
    o.pending = 3;
    o.interrupted = true;
    o.errors = {"a.txt: falta um dos arquivos"};
    // The first line sums up and each error gets a line of its own, all with the time passed in.
    EXPECT_EQ(merge_outcome_lines(o, "10:11:12"),
              (std::vector<std::string>{"10:11:12  4 arquivo(s) gravado(s) na saída; 3 pendente(s); interrompido",
                                        "10:11:12  ERRO: a.txt: falta um dos arquivos"}));
    o.interrupted = false;
    EXPECT_EQ(merge_outcome_lines(o, "10:11:12")[0], "10:11:12  4 arquivo(s) gravado(s) na saída; 3 pendente(s)");
}

TEST(FolderMergeTab, ALostWriteWorkerLogsALineWithoutATime) {
    Harness h(Session{});
    h.tab.items.emplace();
    // The body throws, so the slot ends as disconnected without an outcome, and the tab logs a
    // fixed line in its place.
    restart_job(h.tab.write_job, h.frame.gui, Replaced::LetRun,
                [](JobControl&, std::atomic<std::uint64_t>&) -> MergeWriteOutcome { throw std::runtime_error("x"); });
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.tab.log, std::vector<std::string>{"ERRO: a mesclagem falhou inesperadamente"});
}

TEST(FolderMergeTab, FiltersAndCountsFollowTheDecisions) {
    Harness h(Session{});
    // The fields are the relative path, the left, base and right files, the state and the
    // decision. The third item has no base.
    h.tab.items = std::vector<MergeItem>{
        {"a", "/l/a", "/b/a", "/r/a", MergeState::Unchanged, MergeDecision::UseBase},
        {"b", "/l/b", "/b/b", "/r/b", MergeState::LeftChanged, MergeDecision::UseLeft},
        {"c", "/l/c", {}, "/r/c", MergeState::Conflict, MergeDecision::Manual},
    };
    // The items were replaced directly, so the generation is raised by hand along with them;
    // set_merge_decision below needs no such step.
    ++h.tab.generation;
    EXPECT_EQ(visible_merge_items(h.tab).size(), 3u);
    h.tab.filter = MergeFilter::Changes;
    // The results are indices into the items, not row numbers.
    EXPECT_EQ(visible_merge_items(h.tab), (std::vector<std::size_t>{1, 2}));
    h.tab.filter = MergeFilter::Conflicts;
    EXPECT_EQ(visible_merge_items(h.tab), (std::vector<std::size_t>{2}));
    EXPECT_EQ(merge_counts(h.tab).pending, 1u);
    set_merge_decision(h.tab, 2, MergeDecision::Exclude);
    EXPECT_EQ(merge_counts(h.tab).pending, 0u);
    // Excluding the file settles it, so it is no longer pending, but its state is still a
    // conflict.
    EXPECT_EQ(merge_counts(h.tab).conflicts, 1u);
    (*h.tab.items)[2].state = MergeState::Mergeable;
    ++h.tab.generation;
    EXPECT_TRUE(visible_merge_items(h.tab).empty());
    // The counts cover the whole list, even when the filter shows nothing.
    EXPECT_EQ(merge_counts(h.tab).items, 3u);
}

TEST(FolderMergeTab, ListRowsOpenTextMergesAndDecisionBoxes) {
    Harness h(Session{});
    h.tab.output = "/saida";
    h.tab.items = std::vector<MergeItem>{
        {"ok.txt", "/l/ok.txt", "/b/ok.txt", "/r/ok.txt", MergeState::Unchanged, MergeDecision::UseBase},
        {"novo.txt", "/l/novo.txt", {}, "/r/novo.txt", MergeState::Conflict, MergeDecision::Manual},
    };
    ++h.tab.generation;
    h.once();
    h.once();
    // The conflict row's fill (slot 13) and its state label (slot 12).
    EXPECT_TRUE(test::has_colour(h.frame.draw_list(), h.frame.palette.u32(slot::kRedFaint)));
    EXPECT_TRUE(test::has_colour(h.frame.draw_list(), h.frame.palette.u32(slot::kRed)));

    const ImVec2 rows = h.tab.rows_min;
    // Rows are 28 pixels high, so the middle of the second one is 28 + 14 = 42 pixels below the
    // top of the list.
    const ImVec2 path_cell(rows.x + 40.0f, rows.y + 28.0f + 14.0f);
    h.click(path_cell);
    // The second click on the same spot makes it a double click, and the pair gives one action.
    h.click(path_cell);
    ASSERT_EQ(h.actions.size(), 1u);
    EXPECT_EQ(h.actions[0].kind, AppAction::Kind::OpenAndRun);
    EXPECT_EQ(h.actions[0].session.kind, SessionKind::TextMerge);
    // The missing base is passed as an empty path, so the three slots keep their places. The
    // output is the output folder joined with the relative path.
    EXPECT_EQ(h.actions[0].session.paths, (std::vector<std::string>{"/l/novo.txt", "", "/r/novo.txt"}));
    EXPECT_EQ(h.actions[0].session.output, "/saida/novo.txt");
    EXPECT_TRUE(h.actions[0].session.name.empty());

    // The decision box of the second row opens the one list of decisions.
    const float w = 1100.0f - 12.0f - 2 * ImGui::GetStyle().WindowPadding.x;
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    // The path column takes what 620 pixels of fixed columns leave, but at least 180. After it
    // come columns of 90 and 180 and three gaps, and the last 20 lands inside the box. With a
    // padding of 8, w would be 1072 and the path column 452.
    const float box_x = rows.x + std::max(w - 620.0f, 180.0f) + 90.0f + 180.0f + 3 * gap + 20.0f;
    h.click(ImVec2(box_x, rows.y + 28.0f + 14.0f));
    // The box is in the second row, so the list of decisions belongs to item 1.
    EXPECT_EQ(h.tab.decision_item, std::optional<std::size_t>(1));
    EXPECT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
    h.click(ImVec2(rows.x + 40.0f, rows.y + 400.0f));  // outside: the list closes
    EXPECT_FALSE(h.tab.decision_item);

    // "Abrir texto" of the first row.
    h.actions.clear();
    // Past the 170 pixel box and one gap, 20 pixels into the button, at the middle of the first
    // row.
    h.click(ImVec2(box_x + 170.0f + gap + 20.0f, rows.y + 14.0f));
    ASSERT_EQ(h.actions.size(), 1u);
    EXPECT_EQ(h.actions[0].session.paths, (std::vector<std::string>{"/l/ok.txt", "/b/ok.txt", "/r/ok.txt"}));

    // While a write runs nothing in the list reacts.
    h.tab.decision_item.reset();
    // The job reads this flag by reference, so it has to end before the flag goes out of scope;
    // the settle at the end takes care of that.
    std::atomic<bool> release{false};
    restart_job(h.tab.write_job, h.frame.gui, Replaced::LetRun,
                [&release](JobControl&, std::atomic<std::uint64_t>&) {
                    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    return MergeWriteOutcome{};
                });
    h.actions.clear();
    // The same clicks that opened the list and the text merge above must now do nothing.
    h.click(ImVec2(box_x, rows.y + 28.0f + 14.0f));
    h.click(path_cell);
    h.click(path_cell);
    EXPECT_FALSE(h.tab.decision_item);
    EXPECT_TRUE(h.actions.empty());
    release = true;
    ASSERT_TRUE(h.settle());
}

TEST(FolderMergeTab, DrawsInATinyWindowInEveryState) {
    Trees t;
    // The window is narrower than the list's fixed columns. Frames are drawn before, during and
    // after the compare, then with a filter and with the dialog open.
    Harness h(t.session(), ImVec2(200, 150));
    h.once();
    start_folder_merge_compare(h.tab, h.frame.gui);
    h.once();
    ASSERT_TRUE(h.settle());
    ASSERT_TRUE(h.tab.items);
    h.tab.filter = MergeFilter::Conflicts;
    h.once();
    h.tab.confirm_write = true;
    h.once();
    // The title uses the names of the left and right folders; without paths it falls back to the
    // label of the kind.
    EXPECT_EQ(h.tab.title(), "Mesclar L ↔ R");
    EXPECT_EQ(FolderMergeView(session_for_kind(SessionKind::FolderMerge)).title(), "Mesclar Mesclar pastas");
}

}  // namespace
}  // namespace miravel

namespace miravel {
namespace {

TEST(FolderMergeTab, ACommitNeedsTheThreeInputs) {
    Trees t;
    Session s = t.session();
    // The second path is the base, the one input left empty.
    s.paths[1].clear();
    Harness h(s);
    ViewContext ctx{h.config, h.actions, nullptr, h.frame.palette, true};
    commit_paths(h.tab, ctx, h.frame.gui);
    // A refused commit starts no job, asks for no action and adds nothing to the recent sessions.
    EXPECT_FALSE(h.tab.compare_job);
    EXPECT_TRUE(h.actions.empty());
    EXPECT_TRUE(h.config.recent.empty());
    h.tab.base = t.B;
    h.tab.filter_text = "*.txt";
    commit_paths(h.tab, ctx, h.frame.gui);
    EXPECT_TRUE(h.tab.compare_job);
    ASSERT_EQ(h.actions.size(), 1u);
    ASSERT_EQ(h.config.recent.size(), 1u);
    // The recent entry takes its paths from the tab's fields, so the base filled in above is part
    // of it, as are the output and the filter text.
    EXPECT_EQ(h.config.recent[0].paths, (std::vector<std::string>{t.L, t.B, t.R}));
    EXPECT_EQ(h.config.recent[0].output, t.out);
    ASSERT_TRUE(h.config.recent[0].folder);
    EXPECT_EQ(h.config.recent[0].folder->filters, "*.txt");
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(h.tab.items);
}

}  // namespace
}  // namespace miravel
