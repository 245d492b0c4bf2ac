// The folder comparison tab over two trees of 100,000 files in 500 folders
// (1% of the files newer on the left, 1% on the left only), every folder
// open: one headless frame of the whole tab scrolled to the top, the middle
// and the end; opening or closing one folder (the rows rebuilt and a frame);
// selecting every row and building the copy plan of that selection. Then
// the default view of a large tree: 394,000 files under one collapsed folder
// beside a few small rows, where a frame should cost only its visible rows,
// and the one frame after a new tree that makes what is kept for it.

#include <benchmark/benchmark.h>

#include <imgui.h>

#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "bench_gui.h"
#include "engine/folder.h"
#include "summary_reporter.h"
#include "ui/folder/folder.h"
#include "ui/shared/folder_list_view.h"
#include "ui/folder/folder_model.h"
#include "ui/folder/folder_rows.h"
#include "ui/core/sessions.h"
#include "ui/core/theme.h"

namespace {

using namespace miravel;

constexpr int kFolders = 500;
constexpr int kFilesPerFolder = 200;
constexpr FileTime kTime = 133'000'000'000'000'000;
constexpr int kBigParts = 394;
constexpr int kFilesPerPart = 1000;

using bench::BenchGui;

CompareNode folder_node(const std::string& parent, const std::string& name) {
    CompareNode folder;
    folder.name = name;
    folder.rel_path = parent.empty() ? name : parent + "/" + name;
    folder.is_dir = true;
    folder.left = ListingEntry{0, kTime, false, true};
    folder.right = folder.left;
    return folder;
}

// File `n` of a tree: 1% newer on the left, 1% on the left only.
CompareNode file_node(const std::string& parent, int f, int n) {
    CompareNode file;
    file.name = fmt::format("arquivo-{:04}.txt", f);
    file.rel_path = parent + "/" + file.name;
    file.left = ListingEntry{static_cast<std::uint64_t>(1000 + n % 977), kTime, false, false};
    if (n % 100 == 7) {
        file.status = EntryStatus::LeftOnly;
    } else {
        file.right = file.left;
        if (n % 100 == 3) {
            file.status = EntryStatus::LeftNewer;
            file.right->modified = kTime - 36'000'000'000;
        }
    }
    return file;
}

FolderComparison empty_tree() {
    FolderComparison c;
    c.left_root = "/bench/esquerda";
    c.right_root = "/bench/direita";
    c.root.is_dir = true;
    return c;
}

FolderComparison big_tree() {
    FolderComparison c = empty_tree();
    for (int d = 0; d < kFolders; ++d) {
        CompareNode folder = folder_node("", fmt::format("pasta-{:03}", d));
        for (int f = 0; f < kFilesPerFolder; ++f)
            folder.children.push_back(file_node(folder.rel_path, f, d * kFilesPerFolder + f));
        c.root.children.push_back(std::move(folder));
    }
    roll_up_status(c.root);
    return c;
}

// One folder holding 394,000 files in 394 subfolders, then ten small
// folders and twenty files at the top.
FolderComparison collapsed_tree() {
    FolderComparison c = empty_tree();
    CompareNode big = folder_node("", "grande");
    for (int d = 0; d < kBigParts; ++d) {
        CompareNode part = folder_node(big.rel_path, fmt::format("parte-{:03}", d));
        for (int f = 0; f < kFilesPerPart; ++f) part.children.push_back(file_node(part.rel_path, f, d * kFilesPerPart + f));
        big.children.push_back(std::move(part));
    }
    c.root.children.push_back(std::move(big));
    for (int d = 0; d < 10; ++d) {
        CompareNode small = folder_node("", fmt::format("pequena-{:02}", d));
        for (int f = 0; f < 5; ++f) small.children.push_back(file_node(small.rel_path, f, d * 5 + f));
        c.root.children.push_back(std::move(small));
    }
    for (int f = 0; f < 20; ++f) {
        CompareNode file = file_node("", f, f);
        file.rel_path = file.name;
        c.root.children.push_back(std::move(file));
    }
    roll_up_status(c.root);
    return c;
}

struct Toolkit {
    bench::BenchToolkit toolkit{ImVec2(1400, 900)};

    Toolkit() {
    }
};

void toolkit() { static Toolkit t; }

struct Fixture {
    Fixture(FolderComparison tree, bool open_all) : tab(make_session()) {
        toolkit();
        accept_folder_comparison(tab, std::move(tree));
        if (open_all)
            expand_all_folders(tab);
        else
            collapse_all_folders(tab);
        folder_visible_rows(tab);
    }

    static Session make_session() {
        Session s = session_for_kind(SessionKind::Folder);
        s.paths = {"/bench/esquerda", "/bench/direita"};
        return s;
    }

    void frame() {
        std::vector<AppAction> actions;
        ViewContext ctx{config, actions, nullptr, palette_for(false), true};
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("aba", nullptr, ImGuiWindowFlags_NoDecoration);
        tab.ui(gui, ctx);
        ImGui::End();
        ImGui::Render();
        gui.queue.clear();
    }

    Config config;
    BenchGui gui;
    FolderView tab;
};

Fixture& fixture() {
    static Fixture f(big_tree(), true);
    return f;
}

Fixture& collapsed_fixture() {
    static Fixture f(collapsed_tree(), false);
    return f;
}

void BM_FolderTabFrame(benchmark::State& state) {
    Fixture& f = fixture();
    const double fraction = static_cast<double>(state.range(0)) / 100.0;
    const double rows = static_cast<double>(folder_visible_rows(f.tab).size());
    for (auto _ : state) {
        folder_list_scroll_to(*f.tab.list_state, fraction * rows * kFolderRowHeight, kFolderRowHeight);
        f.frame();
    }
    state.counters["rows"] = rows;
}

void BM_FolderTabToggleFolder(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string folder = "pasta-250";
    for (auto _ : state) {
        toggle_folder(f.tab, folder);
        benchmark::DoNotOptimize(folder_visible_rows(f.tab).size());
        f.frame();
    }
    if (!f.tab.expanded_folders.count(folder)) toggle_folder(f.tab, folder);
}

void BM_FolderTabSelectAllAndCopyPlan(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        select_all_visible(f.tab);
        copy_selection(f.tab, true);
        benchmark::DoNotOptimize(f.tab.pending->ops.size());
        state.counters["ops"] = static_cast<double>(f.tab.pending->ops.size());
        f.tab.pending.reset();
    }
    f.tab.selection.clear();
}

void BM_FolderTabSelectAll(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        select_all_visible(f.tab);
        benchmark::DoNotOptimize(f.tab.selection.size());
    }
    f.tab.selection.clear();
}

// The first frame also builds what is kept for this tree.
void BM_FolderTabCollapsedFrame(benchmark::State& state) {
    Fixture& f = collapsed_fixture();
    f.frame();
    for (auto _ : state) f.frame();
    state.counters["rows"] = static_cast<double>(folder_visible_rows(f.tab).size());
    state.counters["files"] = static_cast<double>(kBigParts * kFilesPerPart);
}

// What a new tree costs the interface once: its counts (taken when the tree
// arrives) and the next frame's rows and folder sizes; the same tree is
// marked new again each time.
void BM_FolderTabCollapsedFirstFrame(benchmark::State& state) {
    Fixture& f = collapsed_fixture();
    for (auto _ : state) {
        ++f.tab.generation;
        ++f.tab.tree_generation;
        f.frame();
    }
}

BENCHMARK(BM_FolderTabSelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderTabFrame)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FolderTabToggleFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderTabSelectAllAndCopyPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderTabCollapsedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FolderTabCollapsedFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    miravel::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto get = [&](const char* name) {
        auto it = reporter.seconds.find(name);
        return it == reporter.seconds.end() ? -1.0 : it->second;
    };
    std::printf("\nFolder tab, 100,000 files in 500 folders per side, every folder open\n");
    const std::pair<const char*, const char*> frames[] = {
        {"BM_FolderTabFrame/0", "frame, top"}, {"BM_FolderTabFrame/50", "frame, middle"}, {"BM_FolderTabFrame/100", "frame, end"}};
    for (const auto& [name, label] : frames)
        if (get(name) > 0) std::printf("  %-34s %8.3f ms   (target: under 4 ms)\n", label, get(name) * 1e3);
    if (get("BM_FolderTabToggleFolder") > 0)
        std::printf("  %-34s %8.3f ms   (target: under 20 ms)\n", "open or close one folder",
                    get("BM_FolderTabToggleFolder") * 1e3);
    if (get("BM_FolderTabSelectAllAndCopyPlan") > 0)
        std::printf("  %-34s %8.3f ms   (target: under 200 ms)\n", "select all and build the copy plan",
                    get("BM_FolderTabSelectAllAndCopyPlan") * 1e3);
    if (get("BM_FolderTabCollapsedFrame") > 0) {
        std::printf("\nFolder tab, 394,000 files under one collapsed folder\n");
        std::printf("  %-34s %8.3f ms   (target: under 1 ms)\n", "frame", get("BM_FolderTabCollapsedFrame") * 1e3);
        if (get("BM_FolderTabCollapsedFirstFrame") > 0)
            std::printf("  %-34s %8.3f ms\n", "first frame of a new tree", get("BM_FolderTabCollapsedFirstFrame") * 1e3);
    }
    return 0;
}
