// The text comparison tab on two 500,000-line texts (about 24 MB each, 1 %
// of lines changed): one headless frame of the tab scrolled to the top, the
// middle and the last row; copying one hunk (snapshot, copy, compare again)
// beside one compare_texts of the two sides; F3 over 2,000,000 rows; and
// the frame of two 200,000-line texts with 10 or 40,000 changed blocks, whose
// difference map should cost the same.
//
//   bench_textcmp_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_gui.h"
#include "summary_reporter.h"
#include "engine/textdiff.h"
#include "engine/textfile.h"
#include "settings/records.h"
#include "ui/core/theme.h"
#include "ui/textcmp/textcmp.h"
#include "ui/widgets/accessibility.h"

using namespace miravel;

namespace {

using bench::BenchGui;

// Code-like lines of about 48 bytes; the right side has about 1 % of its
// lines changed, inserted or deleted in short runs.
struct Texts {
    std::string left, right;
};

// The seed fixes the random sequence, so repeated runs of one build compare the same texts.
Texts make_texts(std::size_t lines, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const char* syl[] = {"ka", "lo", "mi", "ne", "ru", "sa", "te", "vo", "zi", "po", "qua", "der", "mon"};
    // A line starts with 0, 4, 8 or 12 spaces and gains words until it holds at least 36 to 59
    // bytes; the last word may run a little past that.
    auto line = [&] {
        std::string s(static_cast<std::size_t>(4 * pick(4)), ' ');
        const std::size_t target = 36 + static_cast<std::size_t>(pick(24));
        while (s.size() < target) {
            for (int k = 1 + pick(3); k > 0; --k) s += syl[pick(13)];
            s += pick(6) == 0 ? "(" : " ";
        }
        return s + ";\n";
    };
    Texts t;
    t.left.reserve(lines * 50);
    t.right.reserve(lines * 50);
    for (std::size_t i = 0; i < lines; ++i) {
        const std::string l = line();
        t.left += l;
        // About one line in 100 takes the other path. The left side already holds the line by now,
        // so a deletion is made by writing nothing to the right.
        if (pick(100) != 0) {
            t.right += l;
            continue;
        }
        switch (pick(3)) {
            case 0: t.right += "x" + l; break;   // changed
            case 1: t.right += line() + l; break;  // inserted
            default: break;                        // deleted
        }
    }
    return t;
}

// Fills a tab from memory, without files. Both texts must be set before the rows are refreshed, as
// the rows pair the two sides. The line count also serves as the seed.
std::unique_ptr<TextCompareView> make_tab(std::size_t lines) {
    auto tab = std::make_unique<TextCompareView>(Session{});
    const Texts t = make_texts(lines, lines);
    set_text(tab->docs[0], t.left);
    set_text(tab->docs[1], t.right);
    tab->loaded = true;
    textcmp_refresh_rows(*tab);
    return tab;
}

// One tab shared by BM_TabFrame, BM_CopyHunk and BM_CompareTexts, because building it is slow. A
// benchmark that edits its texts has to put them back.
TextCompareView& tab500k() {
    static std::unique_ptr<TextCompareView> tab = make_tab(500000);
    return *tab;
}

// GetIO needs a current ImGui context, so the flag is set in the constructor body, after the
// toolkit member has been built.
struct Toolkit {
    bench::BenchToolkit toolkit{ImVec2(1180, 760)};

    Toolkit() {
        // As the window's renderer: draw lists past 65,536 vertices are split.
        ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    }
};

// The static toolkit is created by the first call, whichever benchmark makes it. The frame
// benchmarks call this before their loop, which keeps that setup out of the timing.
void frame(TextCompareView& tab, BenchGui& gui, Config& config) {
    static Toolkit toolkit;
    std::vector<AppAction> actions;
    ViewContext ctx{config, actions, nullptr, palette_for(false), true};
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 60));
    ImGui::SetNextWindowSize(ImVec2(1180, 700));
    ImGui::Begin("##central", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    tab.ui(gui, ctx);
    ImGui::End();
    ImGui::Render();
}

void BM_TabFrame(benchmark::State& state) {
    TextCompareView& tab = tab500k();
    BenchGui gui;
    Config config;
    const std::size_t n = tab.rows.size();
    // Argument 0 selects the first row, 1 the middle one and any other value the last. The last
    // case needs at least one row, since n - 1 would wrap around on an empty tab.
    tab.cursor = state.range(0) == 0 ? 0 : state.range(0) == 1 ? n / 2 : n - 1;
    tab.scroll_to_cursor = true;
    frame(tab, gui, config);  // the display list and hunks of this generation
    frame(tab, gui, config);
    for (auto _ : state) frame(tab, gui, config);
    state.counters["rows"] = static_cast<double>(n);
    std::size_t drawn = 0;
    // Read after the loop. It counts the described items with the Row role, to set beside the
    // total number of rows.
    for (const ItemDescription& d : described_items()) drawn += d.role == ItemRole::Row ? 1 : 0;
    state.counters["drawn"] = static_cast<double>(drawn);
}

// 200,000 lines; `blocks` of them, evenly spread, changed on the right.
std::unique_ptr<TextCompareView> make_block_tab(std::size_t blocks) {
    // The block count must lie between 1 and 200,000: zero would divide by zero here, and a larger
    // count would make the step zero and break the remainder below.
    constexpr std::size_t kLines = 200000;
    std::string left, right;
    // Each line takes 40 bytes with its newline, so the left text fits the reserve exactly; the
    // right one needs one byte more for each changed line.
    left.reserve(kLines * 40);
    right.reserve(kLines * 40);
    const std::size_t step = kLines / blocks;
    for (std::size_t i = 0; i < kLines; ++i) {
        const std::string line = fmt::format("    linha {:06} de um texto comparado;\n", i);
        left += line;
        // The change falls in the middle of each step. Ten blocks give a step of 20,000 and
        // changes at 10,000, 30,000 and so on; 40,000 blocks give a step of 5 and changes at 2, 7,
        // 12. Equal lines between them keep the blocks apart.
        right += i % step == step / 2 ? "x" + line : line;
    }
    auto tab = std::make_unique<TextCompareView>(Session{});
    set_text(tab->docs[0], left);
    set_text(tab->docs[1], right);
    tab->loaded = true;
    textcmp_refresh_rows(*tab);
    return tab;
}

void BM_TabFrameBlocks(benchmark::State& state) {
    // Both tabs are built on the first run, whichever argument it has, so the two cases are
    // measured with the same texts in memory.
    static std::unique_ptr<TextCompareView> few = make_block_tab(10);
    static std::unique_ptr<TextCompareView> many = make_block_tab(40000);
    TextCompareView& tab = state.range(0) == 10 ? *few : *many;
    BenchGui gui;
    Config config;
    frame(tab, gui, config);  // what this generation keeps
    frame(tab, gui, config);
    for (auto _ : state) frame(tab, gui, config);
    state.counters["blocks"] = static_cast<double>(textcmp_hunk_ranges(tab.rows, false).size());
}

void BM_CopyHunk(benchmark::State& state) {
    TextCompareView& tab = tab500k();
    const auto hunks = textcmp_hunk_ranges(tab.rows, false);
    // The first row of the middle hunk. It stays right for all iterations because each copy is
    // undone before the next.
    const std::size_t row = hunks[hunks.size() / 2].first;
    for (auto _ : state) {
        textcmp_copy_hunk(tab, row, 1);
        state.PauseTiming();
        // Puts the shared tab back outside the timing. Clearing both histories then drops the
        // stored steps, so each copy starts with an empty history.
        textcmp_undo(tab);
        tab.undo.clear();
        tab.redo.clear();
        state.ResumeTiming();
    }
}

void BM_CompareTexts(benchmark::State& state) {
    TextCompareView& tab = tab500k();
    for (auto _ : state) {
        // Uses the rules of the tab itself, so the figure can be set beside BM_CopyHunk, whose
        // copy includes a comparison of the same texts.
        auto rows = compare_texts(tab.docs[0].lines, tab.docs[1].lines, tab.rules);
        benchmark::DoNotOptimize(rows.data());
    }
}

// Resident memory in bytes.
double resident_bytes() {
    // The second number in statm is the resident size in pages, taken here as 4096 bytes each:
    // 25,000 pages give 102,400,000 bytes. If the file cannot be opened or read, the result is 0.
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * 4096.0;
}

// Sixty line edits keep sixty snapshots; the snapshots share the lines.
void BM_SixtyEdits(benchmark::State& state) {
    double grown = 0;
    double text = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A tab of its own, since the edits are not undone and would spoil the shared one.
        auto tab = make_tab(500000);
        text = static_cast<double>(tab->docs[0].lines.text_size() + tab->docs[1].lines.text_size());
        // Taken once the tab is complete, so the growth leaves out the texts and rows themselves.
        const double before = resident_bytes();
        state.ResumeTiming();
        for (std::size_t i = 0; i < kUndoLimit; ++i) {
            // The edits lie 7000 rows apart; with sixty of them the last is at 59 * 7000 =
            // 413,000, inside the 500,000 lines. Beginning an edit fills line_edit, which the next
            // line dereferences, and the commit takes the changed text.
            textcmp_begin_line_edit(*tab, i * 7000, 0);
            tab->line_edit->text += " editado";
            textcmp_commit_line_edit(*tab, true);
        }
        state.PauseTiming();
        grown = resident_bytes() - before;
        benchmark::DoNotOptimize(tab->undo.size());
        state.ResumeTiming();
    }
    state.counters["text_MB"] = text / 1e6;
    state.counters["grown_MB"] = grown / 1e6;
}

void BM_FindMiss2M(benchmark::State& state) {
    static std::unique_ptr<TextCompareView> tab = make_tab(2000000);
    // The generated lines are plain ASCII, so this accented text cannot occur in them and no
    // search can end early on a match.
    tab->find_text = "não está em lugar nenhum";
    for (auto _ : state) {
        textcmp_find_next(*tab);
        benchmark::DoNotOptimize(tab->status.data());
    }
    state.counters["rows"] = static_cast<double>(tab->rows.size());
}

}  // namespace

BENCHMARK(BM_TabFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabFrameBlocks)->Arg(10)->Arg(40000)->Unit(benchmark::kMillisecond);
// The count is fixed because the untimed undo costs real time too; left to itself, the library
// would choose iterations from the timed part alone.
BENCHMARK(BM_CopyHunk)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_CompareTexts)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_SixtyEdits)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FindMiss2M)->Unit(benchmark::kMillisecond)->Iterations(5);
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The library builds a run's name from the function and its arguments, so these keys must
    // follow the registration above. Setting Iterations there would add a suffix to the name, and
    // the lookup would miss.
    const auto few = reporter.seconds.find("BM_TabFrameBlocks/10");
    const auto many = reporter.seconds.find("BM_TabFrameBlocks/40000");
    // A filter may have left out either run; then no summary is printed. The test for a positive
    // time protects the division.
    if (few != reporter.seconds.end() && many != reporter.seconds.end() && few->second > 0)
        std::printf("\nFrame with 40,000 changed blocks: %.3f ms, %.2f times the frame with 10 (%.3f ms; target: at "
                    "most 1.2)\n",
                    many->second * 1e3, many->second / few->second, few->second * 1e3);
    return 0;
}
