// Folder comparison on two trees of 100,000 files in 500 folders each (1% of
// the files on one side only, 1% with another size), by size and time and
// with content comparison. The reference figures printed beside ours were
// measured for the same work on the same trees by other means.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "engine/folder.h"
#include "engine/folder_tree.h"

#include "summary_reporter.h"

namespace fs = std::filesystem;
using namespace miravel;

namespace {

constexpr int kTop = 20;
constexpr int kSub = 25;            // 20 x 25 = 500 folders with files
constexpr int kFilesPerFolder = 200;  // 100,000 files per side

std::string g_left, g_right, g_base;

void write_bytes(const std::string& path, const std::string& bytes, time_t mtime) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::futimens(fd, times);
    ::close(fd);
}

void build_trees() {
    char tmpl[] = "/tmp/miravel-folder-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    g_base = tmpl;
    g_left = g_base + "/L";
    g_right = g_base + "/R";
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> size_dist(64, 4096);
    std::uniform_int_distribution<int> pct(0, 999);
    std::string content(4097, '\0');
    for (char& c : content) c = static_cast<char>('a' + rng() % 26);
    const time_t mtime = 1700000000;
    int n = 0;
    for (int t = 0; t < kTop; ++t) {
        for (int s = 0; s < kSub; ++s) {
            std::string rel = "top" + std::to_string(t) + "/sub" + std::to_string(s);
            fs::create_directories(g_left + "/" + rel);
            fs::create_directories(g_right + "/" + rel);
            for (int f = 0; f < kFilesPerFolder; ++f, ++n) {
                std::string name = "/" + rel + "/file" + std::to_string(f) + ".dat";
                std::string bytes = content.substr(static_cast<std::size_t>(n % 17), static_cast<std::size_t>(size_dist(rng)));
                int roll = pct(rng);
                if (roll < 5) {
                    write_bytes(g_left + name, bytes, mtime);  // 0.5% left only
                } else if (roll < 10) {
                    write_bytes(g_right + name, bytes, mtime);  // 0.5% right only
                } else if (roll < 20) {
                    write_bytes(g_left + name, bytes, mtime);  // 1% other size
                    write_bytes(g_right + name, bytes + "x", mtime);
                } else {
                    write_bytes(g_left + name, bytes, mtime);
                    write_bytes(g_right + name, bytes, mtime);
                }
            }
        }
    }
}

void run_compare(benchmark::State& state, bool content, ContentMode mode) {
    Options o;
    o.compare_content = content;
    o.content_mode = mode;
    std::uint64_t entries = 0;
    for (auto _ : state) {
        JobControl control;
        auto r = compare_folders(g_left, g_right, o, control);
        if (!r) {
            state.SkipWithError(r.error().c_str());
            return;
        }
        entries = control.count.load();
        StatusCounts counts;
        count_by_status(r->root, counts);
        benchmark::DoNotOptimize(counts);
        state.counters["same"] = static_cast<double>(counts.same);
        state.counters["differ"] = static_cast<double>(counts.different);
        state.counters["one_sided"] = static_cast<double>(counts.left_only + counts.right_only);
    }
    state.counters["entries"] = static_cast<double>(entries);
}

void BM_SizeAndTime(benchmark::State& state) { run_compare(state, false, ContentMode::Binary); }
void BM_ContentBinary(benchmark::State& state) { run_compare(state, true, ContentMode::Binary); }
void BM_ContentCrc(benchmark::State& state) { run_compare(state, true, ContentMode::Crc); }

BENCHMARK(BM_SizeAndTime)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ContentBinary)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ContentCrc)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("Building two trees of %d files in %d folders each...\n", kTop * kSub * kFilesPerFolder, kTop * kSub);
    build_trees();
    miravel::bench::SummaryReporter recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    struct Ref {
        const char* bench;
        const char* what;
        double reference;
    } refs[] = {
        {"BM_SizeAndTime", "size and time", 0.9},
        {"BM_ContentBinary", "content, byte by byte", 1.5},
        {"BM_ContentCrc", "content, CRC-32", 1.5},
    };
    std::printf("\n%-24s %10s %12s %8s\n", "comparison", "ours (s)", "reference (s)", "ratio");
    for (const Ref& r : refs) {
        auto it = recorder.seconds.find(std::string(r.bench) + "/min_time:2.000/real_time");
        if (it == recorder.seconds.end()) continue;
        std::printf("%-24s %10.3f %12.1f %7.2fx\n", r.what, it->second, r.reference, r.reference / it->second);
    }
    std::error_code ec;
    fs::remove_all(g_base, ec);
    return 0;
}
