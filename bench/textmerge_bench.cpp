// The merge tab over three files of 500,000 lines with 1,000 conflicting
// hunks (and 1,000 one-sided changes): one whole frame of the tab, and one
// decision with the row lists rebuilt. Then the editor over a 2 MiB file:
// one idle frame with the text field active, and one frame with a keystroke.
// Frames are laid out and rendered to draw lists, without a screen.

#include <benchmark/benchmark.h>

#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "bench_gui.h"
#include "summary_reporter.h"
#include "ui/core/theme.h"
#include "ui/textedit/textedit.h"
#include "ui/textmerge/textmerge.h"

namespace {

using namespace miravel;

constexpr int kConflicts = 1'000;
// MIRAVEL_MERGE_LINES sets a smaller size for a quick look.
const int kLines = [] {
    const char* v = std::getenv("MIRAVEL_MERGE_LINES");
    // Text that is not a number reads as 0 and ends at the floor, 4 × 1,000 = 4,000 lines. The
    // floor keeps the hunks at least 4 lines apart, so step / 4 and step / 2 below pick different
    // lines.
    return v ? std::max(std::atoi(v), kConflicts * 4) : 500'000;
}();

using bench::BenchGui;

struct World {
    // Declared first, so the toolkit is set up before the other members and torn down after them.
    bench::BenchToolkit toolkit{ImVec2(1400, 900)};

    World() {
        palette = palette_for(false);
        // The process id keeps two runs at the same time out of each other's files.
        dir = std::filesystem::temp_directory_path() / fmt::format("miravel-merge-bench-{}", ::getpid());
        std::filesystem::create_directories(dir);
        std::string left, base, right;
        // 64 bytes a line is more than the generated text needs, so the strings do not have to
        // grow and copy themselves on the way.
        for (std::string* t : {&left, &base, &right}) t->reserve(static_cast<std::size_t>(kLines) * 64);
        const int step = kLines / kConflicts;
        std::string line;
        for (int i = 0; i < kLines; ++i) {
            line.clear();
            fmt::format_to(std::back_inserter(line), "    linha {:07} = valor({}) + {};", i, i * 7919 % 100003, i % 97);
            base += line;
            base += '\n';
            left += line;
            right += line;
            if (i % step == step / 2) {
                left += " // esquerda";
                right += " // direita";
            } else if (i % step == step / 4) {
                left += " // só esquerda";
            }
            left += '\n';
            right += '\n';
        }
        // These streams are temporaries, closed at the end of their statements, so the files are
        // complete before a tab loads them.
        std::ofstream(dir / "esq.txt", std::ios::binary) << left;
        std::ofstream(dir / "base.txt", std::ios::binary) << base;
        std::ofstream(dir / "dir.txt", std::ios::binary) << right;
    }
    ~World() {
        // With an error code, remove_all reports a failure instead of throwing out of the
        // destructor; a folder that stays behind is ignored.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Lays the tab out in a window as large as the display and builds the draw lists. The action
    // list and the queue are emptied afterwards, so that they do not pile up over thousands of
    // frames.
    void frame(Tab& tab) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("aba", nullptr, ImGuiWindowFlags_NoDecoration);
        ViewContext ctx{config, actions, nullptr, palette, true};
        tab.ui(gui, ctx);
        ImGui::End();
        ImGui::Render();
        actions.clear();
        gui.queue.clear();
    }

    std::filesystem::path dir;
    Palette palette;
    Config config;
    std::vector<AppAction> actions;
    BenchGui gui;
};

// Built on first use and shared by both tabs, so the toolkit starts and the input files are
// written once per process.
World& world() {
    static World w;
    return w;
}

// Loads and merges once, on the first call, outside any timed loop. Both merge benchmarks work on
// this one view, so decisions taken by one stay for the next. The view is not deleted, so its
// destructor does not run at exit.
TextMergeView& merge_tab() {
    static TextMergeView* tab = [] {
        Session s;
        s.kind = SessionKind::TextMerge;
        s.paths = {(world().dir / "esq.txt").string(), (world().dir / "base.txt").string(),
                   (world().dir / "dir.txt").string()};
        auto* t = new TextMergeView(s);
        textmerge_load_and_merge(*t);
        // Checks the generated input; the run goes on after the message.
        if (textmerge_count_undecided(*t) != kConflicts) std::fprintf(stderr, "unexpected merge\n");
        return t;
    }();
    return *tab;
}

void BM_MergeFrame(benchmark::State& state) {
    TextMergeView& tab = merge_tab();
    tab.selected = tab.hunks.size() / 2;
    tab.scroll_to_selected = true;
    // An untimed frame takes the scroll request and the first-time work, so the loop measures a
    // settled tab.
    world().frame(tab);
    for (auto _ : state) world().frame(tab);
    state.counters["hunks"] = static_cast<double>(tab.hunks.size());
    state.counters["vertices"] = static_cast<double>(ImGui::GetDrawData() ? ImGui::GetDrawData()->TotalVtxCount : 0);
}

void BM_MergeDecision(benchmark::State& state) {
    TextMergeView& tab = merge_tab();
    // One-sided hunks lie between the conflicts, so the search walks on from the middle to the
    // next conflict. It has no end check and relies on one being there.
    tab.selected = tab.hunks.size() / 2;
    while (tab.hunks[tab.selected].kind != ChunkKind::Conflict) ++tab.selected;
    bool left = false;
    for (auto _ : state) {
        // Switching between two choices makes every pass a real change of the decision.
        left = !left;
        textmerge_take_hunk(tab, left ? ChunkChoice::Left : ChunkChoice::LeftThenRight);
        benchmark::DoNotOptimize(textmerge_rows(tab).undecided);
    }
    state.counters["undo"] = static_cast<double>(tab.undo.size());
}

TextEditView& editor_tab() {
    static TextEditView* tab = [] {
        std::string text;
        // A line takes 62 bytes and is added only while the text is shorter than the cap less 64,
        // so the file ends just under the cap.
        for (int i = 0; text.size() < kEditorCap - 64; ++i)
            text += fmt::format("linha {:06} do texto, com acentuação ção e mais palavras\n", i);
        const auto path = (world().dir / "nota.txt").string();
        std::ofstream(path) << text;
        Session s;
        s.kind = SessionKind::TextEdit;
        s.paths = {path};
        auto* t = new TextEditView(s, true);
        textedit_open(*t);
        // A click in the text makes the field active, as while typing.
        ImGuiIO& io = ImGui::GetIO();
        // ImGui reads the input once per frame, so the click needs three: the pointer arrives, the
        // button goes down, the button comes up. Setting it down and up before a single frame
        // would lose the click.
        io.MousePos = ImVec2(700, 500);
        world().frame(*t);
        io.MouseDown[0] = true;
        world().frame(*t);
        io.MouseDown[0] = false;
        world().frame(*t);
        return t;
    }();
    return *tab;
}

void BM_EditorIdleFrame(benchmark::State& state) {
    TextEditView& tab = editor_tab();
    for (auto _ : state) world().frame(tab);
    // 1 shows that the text field really held the keyboard; with 0 the times are those of an
    // inactive editor.
    state.counters["active"] = ImGui::GetIO().WantTextInput ? 1 : 0;
}

void BM_EditorKeystroke(benchmark::State& state) {
    TextEditView& tab = editor_tab();
    // The library may call this function several times, and the buffer keeps what earlier calls
    // typed, so the growth is counted from here.
    const std::size_t before = tab.buffer.size();
    for (auto _ : state) {
        ImGui::GetIO().AddInputCharacter('x');
        world().frame(tab);
    }
    state.counters["typed"] = static_cast<double>(tab.buffer.size() - before);
}

// Benchmarks run in the order of registration, so the frame is measured before BM_MergeDecision
// changes any hunk.
BENCHMARK(BM_MergeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeDecision)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorIdleFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    miravel::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Gives -1 for a benchmark that did not run, for example one left out by a filter; the table
    // below then skips its row.
    auto get = [&](const char* name) {
        auto it = reporter.seconds.find(name);
        return it == reporter.seconds.end() ? -1.0 : it->second;
    };
    std::printf("\nMerge of three 500,000-line files, 1,000 conflicts; editor over 2 MiB\n");
    const struct {
        const char* name;
        const char* label;
        double target_ms;
    } rows[] = {
        {"BM_MergeFrame", "merge frame", 4},
        {"BM_MergeDecision", "merge decision", 20},
        {"BM_EditorIdleFrame", "editor idle frame", 8},
        {"BM_EditorKeystroke", "editor keystroke", 16},
    };
    // The times are kept in seconds: 0.0035 prints as 3.500 ms. The target is printed beside the
    // time and does not change the exit status.
    for (const auto& r : rows)
        if (double s = get(r.name); s > 0)
            std::printf("  %-20s %8.3f ms   (target under %.0f ms)\n", r.label, s * 1e3, r.target_ms);
    return 0;
}
