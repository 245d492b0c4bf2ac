// Many small text pairs: 2,000 source-like files of a few hundred lines on
// each side, a few lines changed in each. Times (a) loading and comparing
// each pair as texts on one thread and (b) a folder comparison of the two
// trees with content compared under the text rules, beside `diff -r` on the
// same trees, and prints the ratios ours/peer.
//
//   bench_smallpairs_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/folder.h"
#include "engine/folder_tree.h"
#include "engine/textdiff.h"
#include "engine/textfile.h"

#include "summary_reporter.h"
#include "text_pair.h"

namespace fs = std::filesystem;
using namespace miravel;

namespace {

constexpr int kPairs = 2000;
constexpr int kPerFolder = 50;

std::string g_base, g_left, g_right;
std::vector<std::pair<std::string, std::string>> g_pairs;

// A source file of 150-450 lines; the right copy has 1-6 lines edited,
// inserted or deleted.
void write_pair(const std::string& left, const std::string& right, bench::LineMaker& gen) {
    std::ofstream a(left, std::ios::binary), b(right, std::ios::binary);
    const int lines = 150 + gen.pick(300);
    std::vector<int> touched;
    for (int k = 1 + gen.pick(6); k > 0; --k) touched.push_back(gen.pick(lines));
    for (int i = 0; i < lines; ++i) {
        const std::string l = gen.line();
        a << l << '\n';
        bool hit = false;
        for (int t : touched) hit = hit || t == i;
        if (!hit) {
            b << l << '\n';
            continue;
        }
        switch (gen.pick(3)) {
            case 0: b << gen.edit(l) << '\n'; break;
            case 1: b << gen.line() << '\n' << l << '\n'; break;
            default: break;  // deleted
        }
    }
}

void build_trees() {
    g_left = g_base + "/L";
    g_right = g_base + "/R";
    bench::LineMaker gen(2026);
    for (int i = 0; i < kPairs; ++i) {
        const std::string rel = "/m" + std::to_string(i / kPerFolder);
        fs::create_directories(g_left + rel);
        fs::create_directories(g_right + rel);
        const std::string name = rel + "/unit" + std::to_string(i) + ".cpp";
        write_pair(g_left + name, g_right + name, gen);
        g_pairs.emplace_back(g_left + name, g_right + name);
    }
}

void BM_LoadAndCompare(benchmark::State& state) {
    const Importance rules;
    for (auto _ : state) {
        std::size_t changed = 0;
        for (const auto& [l, r] : g_pairs) {
            auto a = load_text_document(l);
            auto b = load_text_document(r);
            if (!a || !b) {
                state.SkipWithError("load failed");
                return;
            }
            for (const TextRow& row : compare_texts(a->lines, b->lines, rules))
                changed += row.kind != TextRowKind::Equal;
        }
        benchmark::DoNotOptimize(changed);
        state.counters["changed_rows"] = static_cast<double>(changed);
    }
}

// compare_texts alone, on pairs loaded beforehand.
void BM_CompareOnly(benchmark::State& state) {
    const Importance rules;
    std::vector<TextDocument> docs;
    for (const auto& [l, r] : g_pairs) {
        auto a = load_text_document(l);
        auto b = load_text_document(r);
        if (!a || !b) {
            state.SkipWithError("load failed");
            return;
        }
        docs.push_back(std::move(*a));
        docs.push_back(std::move(*b));
    }
    for (auto _ : state) {
        std::size_t rows = 0;
        for (std::size_t i = 0; i + 1 < docs.size(); i += 2) rows += compare_texts(docs[i].lines, docs[i + 1].lines, rules).size();
        benchmark::DoNotOptimize(rows);
    }
}

void BM_FolderRules(benchmark::State& state, std::size_t helpers) {
    Options o;
    o.compare_content = true;
    o.content_mode = ContentMode::Rules;
    for (auto _ : state) {
        JobControl control;
        auto r = compare_folders(g_left, g_right, o, control, helpers);
        if (!r) {
            state.SkipWithError(r.error().c_str());
            return;
        }
        StatusCounts counts;
        count_by_status(r->root, counts);
        state.counters["differ"] = static_cast<double>(counts.different);
    }
}

// Wall seconds of the fastest of `runs` runs (output to a regular file, as a
// user keeping the report would); negative when the tool fails.
double time_command(const std::string& command, int runs) {
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        int rc = std::system((command + " >" + g_base + "/peer.out 2>&1").c_str());
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!WIFEXITED(rc) || (WEXITSTATUS(rc) != 0 && WEXITSTATUS(rc) != 1)) return -1;
        if (best < 0 || s < best) best = s;
    }
    return best;
}

std::size_t default_helpers() {
    unsigned n = std::thread::hardware_concurrency();
    return n <= 1 ? std::size_t{0} : std::min<std::size_t>(n, 8);
}

}  // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/miravel_smallpairs_XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    g_base = tmpl;
    build_trees();

    benchmark::RegisterBenchmark("load_compare_2000", BM_LoadAndCompare)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("compare_only_2000", BM_CompareOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
    // diff -r works on one thread; the folder comparison is shown on one and
    // with its usual helpers.
    for (std::size_t helpers : {std::size_t{0}, default_helpers()})
        benchmark::RegisterBenchmark(("folder_rules_2000/helpers:" + std::to_string(helpers)).c_str(),
                                     [helpers](benchmark::State& st) { BM_FolderRules(st, helpers); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();

    benchmark::Initialize(&argc, argv);
    bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double peer = time_command("diff -r '" + g_left + "' '" + g_right + "'", 5);
    std::printf("\ndiff -r on the same trees: %.1f ms (fastest of 5)\n", peer * 1e3);
    for (const auto& [name, secs] : reporter.seconds)
        if (peer > 0) std::printf("%-40s %8.1f ms  ours/diff -r = %.2f\n", name.c_str(), secs * 1e3, secs / peer);

    fs::remove_all(g_base);
    return 0;
}
