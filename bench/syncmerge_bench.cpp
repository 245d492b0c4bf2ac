// One headless frame of the synchronisation tab showing the preview of a
// mirror plan, and of the three-way folder merge tab showing its list, each
// scrolled to the top, the middle and the end; and unticking one preview row.
// The comparison trees (100,000 files a side in 500 folders) are built in
// memory, so only the tabs' own work is timed. Fonts are built; the frame is
// laid out and rendered to draw lists, not to a screen.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>
#include <string>

#include "bench_gui.h"
#include "engine/folder.h"
#include "ui/dirmerge/dirmerge.h"
#include "ui/core/theme.h"
#include "ui/sync/sync.h"

namespace {

using namespace miravel;

// Both builders use these counts: the comparison tree nests them, and the merge list multiplies
// them into 500 * 200 = 100,000 items.
constexpr int kFolders = 500;
constexpr int kFilesPerFolder = 200;  // 100,000 files a side

using bench::BenchGui;

// Every entry gets the same modification time, so two files made here can differ in size or
// presence but not in date.
ListingEntry entry(std::uint64_t size, bool dir) {
    ListingEntry e;
    e.size = size;
    e.modified = FileTime{133000000000000000};
    e.is_dir = dir;
    return e;
}

// 1 % of the files differ: a third left only, a third right only, a third
// of another size. With `right_empty` the right side has no file at all.
FolderComparison make_comparison(bool right_empty) {
    // The statuses are written by hand beside the entries they describe; no comparison runs. An
    // entry and its status must therefore be changed together, or the plan is built from a tree
    // that contradicts itself.
    FolderComparison c;
    c.left_root = "/bench/L";
    c.right_root = "/bench/R";
    c.root.is_dir = true;
    c.root.left = entry(0, true);
    c.root.right = entry(0, true);
    // n counts files across folders and is not reset, so the pattern of 300 drifts over folders of
    // 200: folder 0 (n 0 to 199) and folder 1 (200 to 399) each hold the three differing files,
    // folder 2 (400 to 599) holds none, and so on.
    int n = 0;
    for (int f = 0; f < kFolders; ++f) {
        CompareNode folder;
        folder.name = "pasta" + std::to_string(f);
        folder.rel_path = folder.name;
        folder.is_dir = true;
        folder.left = entry(0, true);
        folder.right = entry(0, true);
        for (int i = 0; i < kFilesPerFolder; ++i, ++n) {
            CompareNode file;
            file.name = "arquivo" + std::to_string(i) + ".dat";
            file.rel_path = folder.rel_path + "/" + file.name;
            // Sizes run from 100 to 3099 and then start over: n = 2999 gives 3099, n = 3000 gives
            // 100 again.
            const std::uint64_t size = 100 + static_cast<std::uint64_t>(n % 3000);
            const int roll = n % 300;
            file.left = entry(size, false);
            file.right = entry(size, false);
            // This test comes first, so with an empty right side the roll is ignored and every
            // file is left only.
            if (right_empty) {
                file.right.reset();
                file.status = EntryStatus::LeftOnly;
            } else if (roll == 0) {
                file.right.reset();
                file.status = EntryStatus::LeftOnly;
            } else if (roll == 1) {
                file.left.reset();
                file.status = EntryStatus::RightOnly;
            } else if (roll == 2) {
                // The right entry was filled above, so it can be dereferenced. For n = 302 the
                // left size is 402 and the right becomes 403. Files with a roll of 3 or more keep
                // the status a new CompareNode starts with.
                file.right->size += 1;
                file.status = EntryStatus::Different;
            }
            folder.children.push_back(std::move(file));
        }
        c.root.children.push_back(std::move(folder));
    }
    // No folder was given a status in the loops, so this call has to wait until every child is
    // attached to the root.
    roll_up_status(c.root);
    return c;
}

// The toolkit is declared first, so it is built before the other members and destroyed after them.
struct Frame {
    bench::BenchToolkit toolkit{ImVec2(1280, 800)};

    Frame() {
        palette = palette_for(false);
    }

    // Draws the tab once, in a borderless window that fills the display. Render must close the
    // frame, because the callers read the draw data afterwards.
    void run(Tab& tab) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("corpo", nullptr, ImGuiWindowFlags_NoDecoration);
        ViewContext ctx{config, actions, nullptr, palette, true};
        tab.ui(gui, ctx);
        // Actions the tab may have queued are dropped, not carried out, so they cannot pile up
        // over thousands of iterations.
        actions.clear();
        ImGui::End();
        ImGui::Render();
    }

    BenchGui gui;
    Config config;
    std::vector<AppAction> actions;
    Palette palette;
};

// Built on the first call and shared by the frame benchmarks, which call it before their timed
// loop so that the setup is not measured.
Frame& frame() {
    static Frame f;
    return f;
}

// Keeps one tab for each kind of right side, built on first request and reused. Changes made by
// one benchmark therefore stay for the next one that asks for the same tab, as with the ticks
// BM_SyncUntickRow flips.
SyncView& sync_tab(bool right_empty) {
    static std::unique_ptr<SyncView> tabs[2];
    auto& tab = tabs[right_empty ? 1 : 0];
    if (!tab) {
        Session s;
        s.kind = SessionKind::FolderSync;
        s.paths = {"/bench/L", "/bench/R"};
        s.sync_mode = SyncMode::MirrorRight;
        tab = std::make_unique<SyncView>(s);
        tab->comparison = make_comparison(right_empty);
        // The plan is built from the comparison, so the tree must be in place before this call.
        rebuild_sync_plan(*tab);
    }
    return *tab;
}

FolderMergeView& merge_tab() {
    static std::unique_ptr<FolderMergeView> tab;
    if (!tab) {
        Session s;
        s.kind = SessionKind::FolderMerge;
        tab = std::make_unique<FolderMergeView>(s);
        std::vector<MergeItem> items;
        items.reserve(kFolders * kFilesPerFolder);
        for (int n = 0; n < kFolders * kFilesPerFolder; ++n) {
            MergeItem it;
            // Folder and file number both come from n: n = 399 gives pasta1/arquivo199.txt.
            it.rel_path = "pasta" + std::to_string(n / kFilesPerFolder) + "/arquivo" + std::to_string(n % kFilesPerFolder) + ".txt";
            it.left = "/bench/L/" + it.rel_path;
            it.base = "/bench/B/" + it.rel_path;
            it.right = "/bench/R/" + it.rel_path;
            // The remainder walks through the state values 0 to 5 in turn, so the states are
            // spread evenly over the list. Conflicts start as Manual, the others take the left
            // side.
            it.state = static_cast<MergeState>(n % 6);
            it.decision = it.state == MergeState::Conflict ? MergeDecision::Manual : MergeDecision::UseLeft;
            items.push_back(std::move(it));
        }
        tab->items = std::move(items);
        // The items were put in directly, so the generation is raised by hand together with them.
        ++tab->generation;
    }
    return *tab;
}

// Turns position 0, 1 or 2 into a scroll offset. With 100,000 rows of 28 the results are 0,
// 1,400,000 and 2,800,000; the last is the height of all the rows together.
double where(int at, double rows, float row_height) {
    return at == 0 ? 0.0 : at == 1 ? rows * row_height / 2 : rows * row_height;
}

void BM_SyncPreviewFrame(benchmark::State& state) {
    SyncView& tab = sync_tab(state.range(1) != 0);
    Frame& f = frame();
    folder_list_scroll_to(*tab.list_state, where(static_cast<int>(state.range(0)), tab.plan.size(), 24.0f), 24.0f);
    // An untimed frame after the scroll, so that work done once for the new position stays out of
    // the loop.
    f.run(tab);
    for (auto _ : state) f.run(tab);
    state.counters["operações"] = static_cast<double>(tab.plan.size());
    // Draw data stays valid until the next NewFrame, so this counts the vertices of the last frame
    // drawn.
    state.counters["vértices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
}
BENCHMARK(BM_SyncPreviewFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"posição", "direita_vazia"})
    ->Unit(benchmark::kMillisecond);

void BM_SyncUntickRow(benchmark::State& state) {
    SyncView& tab = sync_tab(true);
    std::size_t i = 0;
    for (auto _ : state) {
        // The prime step scatters the rows instead of walking down the list. With 100,000
        // operations, i = 1 gives 7919 and i = 13 gives 102,947 % 100,000 = 2947, and no row
        // repeats until all were visited. The plan must not be empty.
        const std::size_t index = (i++ * 7919) % tab.plan.size();
        set_sync_op_ticked(tab, index, !sync_op_ticked(tab, index));
        benchmark::DoNotOptimize(sync_preview_text(tab));
    }
}
BENCHMARK(BM_SyncUntickRow)->Unit(benchmark::kMicrosecond);

void BM_MergeListFrame(benchmark::State& state) {
    FolderMergeView& tab = merge_tab();
    Frame& f = frame();
    folder_list_scroll_to(*tab.list_state, where(static_cast<int>(state.range(0)), tab.items->size(), 28.0f), 28.0f);
    f.run(tab);
    for (auto _ : state) f.run(tab);
    state.counters["vértices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
}
BENCHMARK(BM_MergeListFrame)->DenseRange(0, 2)->ArgName("posição")->Unit(benchmark::kMillisecond);

// A decision change: the counts and visible rows are rebuilt in the next frame.
void BM_MergeDecisionThenFrame(benchmark::State& state) {
    // Works on the tab BM_MergeListFrame also uses and leaves its decisions changed. It is
    // registered after that benchmark, which by default runs first and sees the decisions as
    // built.
    FolderMergeView& tab = merge_tab();
    Frame& f = frame();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t index = (i++ * 7919) % tab.items->size();
        const MergeDecision d = (*tab.items)[index].decision;
        // The new decision differs from the old one whatever that was, so each iteration makes a
        // real change. A row visited twice goes from UseLeft to Exclude and then to Manual, not
        // back to UseLeft.
        set_merge_decision(tab, index, d == MergeDecision::Exclude ? MergeDecision::Manual : MergeDecision::Exclude);
        f.run(tab);
    }
}
BENCHMARK(BM_MergeDecisionThenFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
