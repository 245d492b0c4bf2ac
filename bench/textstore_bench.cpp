// Text storage: the cost of undo snapshots of two big documents, and loading
// with comparing for the peer script.
//
//   bench_textstore_bench [--benchmark_filter=...]
//   bench_textstore_bench --write-pair LINES LEFT RIGHT [short]   writes a generated pair
//   bench_textstore_bench --load-compare LEFT RIGHT       loads and compares once,
//                                                         prints seconds and rows

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "engine/textdiff.h"
#include "engine/textfile.h"

#include "text_pair.h"

namespace fs = std::filesystem;
using namespace miravel;

namespace {

using Clock = std::chrono::steady_clock;

// The clock is steady, so a change of the system time cannot bend a measured interval.
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Resident memory of the process now, in MiB.
double resident_mib() {
    // The kernel counts in pages, the whole size first and the resident part second. With pages of
    // 4,096 bytes, 25,600 resident pages are 100 MiB. If the file cannot be read, the result is 0.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Linux gives ru_maxrss in KiB, so one division makes MiB. It is the highest value since the
// process started and does not fall when memory is freed, so earlier work in the same process
// counts too.
double peak_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A text that cannot be loaded ends the process with status 1, so callers use the document without
// a check.
TextDocument load(const std::string& path) {
    auto r = load_text_document(path);
    if (!r) {
        std::fprintf(stderr, "%s\n", r.error().c_str());
        std::exit(1);
    }
    return std::move(r).value();
}

// A generated pair of files in a folder of its own, which lasts as long as the object. A benchmark
// keeps it alive until its last read of the files, including the file sizes for the counters.
class TempPair {
public:
    explicit TempPair(std::size_t lines, bool cr_only = false) {
        // 880,000 lines still get the long form; 2,000,000 get the short one.
        const bool short_lines = lines > 900000;  // under the text limit
        std::random_device rd;
        folder_ = fs::temp_directory_path() / fmt::format("miravel-textstore-bench-{}", rd());
        fs::create_directories(folder_);
        left = (folder_ / "a.txt").string();
        right = (folder_ / "b.txt").string();
        bench::write_text_pair(left, right, lines, short_lines);
        if (cr_only)
            for (const std::string& path : {left, right}) {
                // The whole file is read, changed and written back under the same name. One byte
                // takes the place of one byte, so the size stays the same.
                std::string text;
                {
                    // The inner block closes the reader before the same file is opened for
                    // writing, which empties it.
                    std::ifstream in(path, std::ios::binary);
                    text.assign(std::istreambuf_iterator<char>(in), {});
                }
                std::replace(text.begin(), text.end(), '\n', '\r');
                std::ofstream(path, std::ios::binary) << text;
            }
    }
    ~TempPair() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::string left, right;

private:
    fs::path folder_;
};

// What an undo step of the text comparison keeps: both line lists with their
// encodings and edit stamps.
struct TextSnapshot {
    LineList left;
    TextEncoding left_encoding = TextEncoding::Utf8;
    LineList right;
    TextEncoding right_encoding = TextEncoding::Utf8;
    std::uint64_t edit_counts[2] = {0, 0};
};

// 60 one-line edits in a row, alternating between two documents (500,000
// lines, and 880,000 lines of almost 40 MiB), each one preceded by a snapshot
// of both, as the text comparison's undo does. Runs first, so the process's
// peak is its own.
void BM_SixtyEditsWithSnapshots(benchmark::State& state) {
    const std::size_t lines = static_cast<std::size_t>(state.range(0));
    TempPair pair(lines);
    // Read after the files are written and before they are loaded, so the difference to the next
    // reading is what the two documents take.
    const double before = resident_mib();
    TextDocument a = load(pair.left), b = load(pair.right);
    const double loaded = resident_mib();
    const double loaded_peak = peak_mib();

    // A fixed seed picks the same lines on every run, so results can be compared.
    std::mt19937 rng(60);
    std::deque<TextSnapshot> undo;
    double snapshot_max = 0, snapshot_total = 0, edit_max = 0, edit_total = 0;
    std::size_t snapshots = 0;
    for (auto _ : state) {
        for (int k = 0; k < 60; ++k) {
            auto t = Clock::now();
            // The copies are made while the argument is built, so the timed span covers copying
            // both line lists and, at the limit, dropping the oldest step.
            undo.push_back({a.lines, a.encoding, b.lines, b.encoding, {static_cast<std::uint64_t>(k), 0}});
            // One pass makes 60 snapshots and just fills the list; the limit would drop the oldest
            // from the 61st on.
            if (undo.size() > 60) undo.pop_front();
            const double s = seconds_since(t);
            snapshot_max = std::max(snapshot_max, s);
            snapshot_total += s;
            ++snapshots;

            // Even steps edit the left document and odd ones the right, 30 edits each.
            TextDocument& doc = k % 2 == 0 ? a : b;
            // Both bounds are inclusive, hence the -1; the document must have at least one line.
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, doc.lines.size() - 1)(rng);
            t = Clock::now();
            // One line replaces one, so the line count stays. The snapshot just taken is still
            // alive, so the time includes whatever the list must do to leave the snapshot's lines
            // unchanged.
            replace_lines(doc, at, at + 1, {fmt::format("    linha editada {} no lugar {};", k, at)});
            const double e = seconds_since(t);
            edit_max = std::max(edit_max, e);
            edit_total += e;
        }
        benchmark::DoNotOptimize(undo.back().left.size());
    }
    const double peak = peak_mib();
    const double docs = loaded - before;
    state.counters["files_MiB"] =
        static_cast<double>(fs::file_size(pair.left) + fs::file_size(pair.right)) / (1024.0 * 1024.0);
    state.counters["docs_MiB"] = docs;
    state.counters["process_after_load_MiB"] = loaded;
    state.counters["peak_after_load_MiB"] = loaded_peak;
    state.counters["peak_MiB"] = peak;
    // With 10 MiB before, 110 after loading and a peak of 130, the documents take 100 and this is
    // 120 / 100 = 1.2. The next counter compares whole processes: 130 / 110 is about 1.18.
    state.counters["peak_over_docs"] = (peak - before) / docs;
    state.counters["peak_over_loaded_process"] = peak / loaded;
    state.counters["snapshot_max_ms"] = snapshot_max * 1e3;
    state.counters["snapshot_mean_ms"] = snapshot_total / static_cast<double>(snapshots) * 1e3;
    state.counters["edit_max_ms"] = edit_max * 1e3;
    // Each snapshot is followed by one edit, so the snapshot count serves for both means.
    state.counters["edit_mean_ms"] = edit_total / static_cast<double>(snapshots) * 1e3;
}

// One snapshot of both documents.
void BM_Snapshot(benchmark::State& state) {
    TempPair pair(static_cast<std::size_t>(state.range(0)));
    TextDocument a = load(pair.left), b = load(pair.right);
    replace_lines(a, 10, 11, {"x"});  // an edited list, as after the first edit
    for (auto _ : state) {
        // Built and destroyed in each pass, so the time covers both the copy and its release.
        TextSnapshot s{a.lines, a.encoding, b.lines, b.encoding, {1, 0}};
        benchmark::DoNotOptimize(s.left.size());
    }
}

void BM_OneLineEdit(benchmark::State& state) {
    TempPair pair(static_cast<std::size_t>(state.range(0)));
    TextDocument a = load(pair.left);
    std::size_t at = 0;
    for (auto _ : state) {
        // The step spreads the edits over the document instead of working on neighbouring lines.
        // With 500,000 lines the 63rd edit is at 498,897 and the 64th wraps round to 6,816.
        at = (at + 7919) % a.lines.size();
        replace_lines(a, at, at + 1, {"    linha editada;"});
    }
    // The edits of a run add up in one document, so this shows into how many pieces they have
    // split the list.
    state.counters["pieces"] = static_cast<double>(a.lines.piece_count());
}

// Reading every line of a loaded 500,000-line document, in order and by index.
void BM_ReadLines(benchmark::State& state) {
    TempPair pair(static_cast<std::size_t>(state.range(0)));
    TextDocument a = load(pair.left);
    replace_lines(a, 1000, 1001, {"x"});  // as after an edit
    const bool by_index = state.range(1) != 0;
    for (auto _ : state) {
        // Adding up the lengths makes the loop use every line, and DoNotOptimize keeps the
        // compiler from dropping the sum.
        std::size_t total = 0;
        if (by_index)
            for (std::size_t i = 0; i < a.lines.size(); ++i) total += a.lines[i].text.size();
        else
            for (TextLineView l : a.lines) total += l.text.size();
        benchmark::DoNotOptimize(total);
    }
    // Lines read over all passes, from which the library works out lines per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * a.lines.size()));
    state.SetLabel(by_index ? "operator[]" : "range-for");
}

void BM_Load(benchmark::State& state) {
    TempPair pair(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // Both documents live inside the loop, so freeing them is timed as well.
        TextDocument a = load(pair.left), b = load(pair.right);
        benchmark::DoNotOptimize(a.lines.size() + b.lines.size());
    }
}

// Texts whose lines all end with a lone CR, about 8 MiB each.
void BM_LoadAndCompareCrOnly(benchmark::State& state) {
    TempPair pair(static_cast<std::size_t>(state.range(0)), true);
    std::size_t rows = 0;
    for (auto _ : state) {
        TextDocument a = load(pair.left), b = load(pair.right);
        // Loading and comparing are timed together; the row count is kept outside the loop for the
        // counter.
        rows = compare_texts(a.lines, b.lines, Importance{}).size();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["MiB_each"] = static_cast<double>(fs::file_size(pair.left)) / (1024.0 * 1024.0);
}

// A single pass is fixed because the library would otherwise repeat the work until it had run long
// enough, and the memory readings would then cover more than 60 edits.
BENCHMARK(BM_SixtyEditsWithSnapshots)->Arg(500000)->Arg(880000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snapshot)->Arg(500000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneLineEdit)->Arg(500000)->Unit(benchmark::kMicrosecond);
// The second argument picks the way of reading: 0 for the range-for, 1 for the index.
BENCHMARK(BM_ReadLines)->Args({500000, 0})->Args({500000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(500000)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndCompareCrOnly)->Arg(190000)->Unit(benchmark::kMillisecond);

int write_pair_command(int argc, char** argv) {
    // The count includes the program and the option: three values make 5, and a sixth argument is
    // accepted only if it is the word "short". That is why argc == 6 alone can choose short lines
    // below.
    if (argc != 5 && !(argc == 6 && std::string_view(argv[5]) == "short")) {
        std::fprintf(stderr, "use: --write-pair LINES LEFT RIGHT [short]\n");
        return 2;
    }
    bench::write_text_pair(argv[3], argv[4], std::strtoull(argv[2], nullptr, 10), argc == 6);
    return 0;
}

int load_compare_command(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "use: --load-compare LEFT RIGHT\n");
        return 2;
    }
    // The clock starts before the first load and is read after the comparison, so the printed
    // seconds cover both.
    const auto t = Clock::now();
    TextDocument a = load(argv[2]), b = load(argv[3]);
    const auto rows = compare_texts(a.lines, b.lines, Importance{});
    std::printf("%.6f %zu\n", seconds_since(t), rows.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The two commands are taken before the library sees the arguments, so their words are not
    // parsed as benchmark options.
    if (argc > 1 && std::string_view(argv[1]) == "--write-pair") return write_pair_command(argc, argv);
    if (argc > 1 && std::string_view(argv[1]) == "--load-compare") return load_compare_command(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
