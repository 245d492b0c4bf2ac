// Text comparison speed: two generated texts with about 1% of their lines
// changed in short runs (replaced, inserted, deleted).
//
//   bench_textdiff_bench [--benchmark_filter=...]
//
// After the runs it prints our figures beside the reference figure for the
// whole load-and-compare of 500,000 lines (0.36 s on these machines).

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/textdiff.h"
#include "engine/textfile.h"

#include "summary_reporter.h"
#include "text_pair.h"

namespace fs = std::filesystem;
using namespace miravel;

namespace {

// Used for the 500,000-line load-and-compare row of the summary and nowhere in the measurements.
constexpr double kReferenceLoadCompare500k = 0.36;  // seconds

// Owns a folder for the generated files and deletes it with all its contents when destroyed. The
// random number in the name keeps two runs at the same time from sharing a folder, barring a
// chance match.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / fmt::format("miravel-textdiff-bench-{}", rd());
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code remove_all reports a failed deletion there instead of throwing, which
        // a destructor must not do.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Created on first use and destroyed at normal exit, so the files last for all the benchmarks.
TempFolder& temp() {
    static TempFolder t;
    return t;
}

struct Pair {
    std::string left, right;
    std::uint64_t bytes = 0;
};

// Streams both files to disk; `lines` left lines, about 1% changed on the right.
Pair write_pair(const std::string& name, std::size_t lines) {
    // The paths are set first and bytes stays 0 until the files are written. write_text_pair
    // closes both streams before it returns, so the sizes read below are complete.
    Pair p{temp().file(name + "-a.txt"), temp().file(name + "-b.txt")};
    bench::write_text_pair(p.left, p.right, lines);
    p.bytes = fs::file_size(p.left) + fs::file_size(p.right);
    return p;
}

// Each line count is generated once and then reused, under names such as t100000-a.txt. The
// returned reference stays valid when other pairs are added, because a std::map does not move its
// elements. Callers ask for the pair before their loop, so writing it is not timed.
const Pair& pair_of(std::size_t lines) {
    static std::map<std::size_t, Pair> pairs;
    auto it = pairs.find(lines);
    if (it == pairs.end()) it = pairs.emplace(lines, write_pair(fmt::format("t{}", lines), lines)).first;
    return it->second;
}

TextDocument load(const std::string& path) {
    auto r = load_text_document(path);
    if (!r) {
        std::fprintf(stderr, "%s\n", r.error().c_str());
        // Stops the whole program, so that no benchmark reports figures for a text that failed to
        // load. std::exit still destroys static objects, so the temporary folder is removed here
        // too.
        std::exit(1);
    }
    return std::move(r).value();
}

// Loads inside the loop on purpose: this is the whole job the reference figure stands for. BM_Load
// and BM_CompareTexts measure its two parts separately.
void BM_LoadAndCompare(benchmark::State& state) {
    const Pair& p = pair_of(static_cast<std::size_t>(state.range(0)));
    std::size_t rows = 0;
    for (auto _ : state) {
        TextDocument a = load(p.left), b = load(p.right);
        auto r = compare_texts(a.lines, b.lines, Importance{});
        rows = r.size();
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["MB"] = static_cast<double>(p.bytes) / 1e6;
    // The byte count covers both files, so the reported rate is for left and right together.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.bytes));
}

void BM_Load(benchmark::State& state) {
    const Pair& p = pair_of(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        TextDocument a = load(p.left), b = load(p.right);
        benchmark::DoNotOptimize(a.lines.size());
        benchmark::DoNotOptimize(b.lines.size());
    }
}

void BM_CompareTexts(benchmark::State& state) {
    const Pair& p = pair_of(static_cast<std::size_t>(state.range(0)));
    // Loaded once, outside the loop, so that the time is that of the comparison alone.
    TextDocument a = load(p.left), b = load(p.right);
    Importance rules;
    if (state.range(1)) {  // rules that need keys of their own
        rules.trailing_ws = false;
        rules.case_ = false;
    }
    for (auto _ : state) {
        auto r = compare_texts(a.lines, b.lines, rules);
        benchmark::DoNotOptimize(r.data());
    }
}

void BM_DiffLines(benchmark::State& state) {
    const Pair& p = pair_of(static_cast<std::size_t>(state.range(0)));
    const bool myers = state.range(1) != 0;
    TextDocument a = load(p.left), b = load(p.right);
    // The keys are views of the text held by a and b, not copies, so both documents must stay
    // alive and unchanged while the diff runs.
    std::vector<std::string_view> ka, kb;
    for (const auto& l : a.lines) ka.push_back(l.text);
    for (const auto& l : b.lines) kb.push_back(l.text);
    std::size_t steps = 0;
    for (auto _ : state) {
        // Works on the bare line texts, without importance rules, and so times the line diff apart
        // from the rest of compare_texts.
        auto s = diff_lines(ka, kb, myers);
        steps = s.size();
        benchmark::DoNotOptimize(s.data());
    }
    state.counters["steps"] = static_cast<double>(steps);
    state.SetLabel(myers ? "Myers" : "Patience");
}

// Peak memory of loading and comparing two texts of about 40 MiB each. Runs
// first, before anything else has raised the process's peak.
void BM_Memory40MiB(benchmark::State& state) {
    // The pair is streamed to disk line by line, so making it does not hold the texts in memory
    // and barely touches the peak measured below.
    const Pair& p = pair_of(870000);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    double rows = 0;
    for (auto _ : state) {
        TextDocument a = load(p.left), b = load(p.right);
        auto r = compare_texts(a.lines, b.lines, Importance{});
        rows = static_cast<double>(r.size());
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const double input_mib = static_cast<double>(p.bytes) / (1024.0 * 1024.0);
    // ru_maxrss is the highest resident size the process has reached, in KiB on Linux, and it does
    // not fall when memory is freed. A value of 409,600 gives 400 MiB; over an input of 80 MiB the
    // ratio is 5.
    const double peak_mib = static_cast<double>(after.ru_maxrss) / 1024.0;
    state.counters["rows"] = rows;
    state.counters["input_MiB"] = input_mib;
    state.counters["peak_RSS_MiB"] = peak_mib;
    state.counters["peak_over_input"] = peak_mib / input_mib;
}

// Benchmarks run in the order they are registered by default, so this line has to stay above the
// others. One iteration is enough for a peak.
BENCHMARK(BM_Memory40MiB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadAndCompare)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond);
// The second argument switches the rules: 1 turns off trailing_ws and case_, 0 keeps the defaults.
// It is also part of the name main looks up.
BENCHMARK(BM_CompareTexts)->Args({100000, 0})->Args({500000, 0})->Args({500000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffLines)
    ->Args({100000, 0})
    ->Args({500000, 0})
    ->Args({100000, 1})
    ->Args({500000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    miravel::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Prints one summary row. A benchmark that a filter left out has no entry and is skipped
    // without a message; a reference of 0 means there is none, so the row has no ratio. With 0.18
    // s against 0.36 s the ratio is 0.50.
    auto show = [&](const char* what, const std::string& name, double reference) {
        auto it = reporter.seconds.find(name);
        if (it == reporter.seconds.end()) return;
        if (reference > 0)
            std::printf("  %-46s %8.3f s   reference %5.2f s   ratio %.2f\n", what, it->second, reference,
                        it->second / reference);
        else
            std::printf("  %-46s %8.3f s\n", what, it->second);
    };
    std::printf("\nSummary (reference: the figure quoted for these machines on 500,000-line files)\n");
    show("load + compare_texts, 100,000 lines", "BM_LoadAndCompare/100000", 0);
    // The names must match the registrations, arguments included, or the row silently disappears.
    show("load + compare_texts, 500,000 lines", "BM_LoadAndCompare/500000", kReferenceLoadCompare500k);
    show("  of which loading both files", "BM_Load/500000", 0);
    show("  of which compare_texts", "BM_CompareTexts/500000/0", 0);
    show("diff_lines Patience, 500,000 lines", "BM_DiffLines/500000/0", 0);
    show("diff_lines Myers, 500,000 lines", "BM_DiffLines/500000/1", 0);
    return 0;
}
