// Folder comparison against the system's own tools, in the same run and on
// the same trees: `rsync -rn --delete` for size and time, `diff -rq` for
// content. Two tree shapes of 100,000 files per side: 500 folders of 200
// files, and the shape of an interpreter's library, 20,000 folders of 5
// files. 1% of the files are on one side only, 1% differ in size. Also the
// scan by number of helper threads, and the memory of a comparison at the
// 400,000-entry limit.
//
//   bench_folder_bench [--benchmark_filter=...]
//   MIRAVEL_BENCH_NO_MEMORY=1 skips the memory figure, MIRAVEL_BENCH_MEMORY_ONLY=1
//   gives nothing else.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/folder.h"
#include "engine/folder_tree.h"

#include "summary_reporter.h"

namespace fs = std::filesystem;
using namespace miravel;

namespace {

struct Shape {
    const char* name;
    int folders;
    int files_per_folder;
    std::string left, right;
};

std::string g_base;
Shape g_shapes[] = {
    {"wide", 500, 200, {}, {}},   // 500 folders of 200 files
    {"deep", 20000, 5, {}, {}},   // 20,000 folders of 5 files
};

void write_bytes(const std::string& path, const char* data, std::size_t size, time_t mtime) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    if (::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::futimens(fd, times);
    ::close(fd);
}

// Folders nest three levels, as libraries do: a/b/c.
std::string folder_rel(int i) {
    return "p" + std::to_string(i % 20) + "/q" + std::to_string((i / 20) % 50) + "/r" + std::to_string(i);
}

void build_shape(Shape& shape, std::mt19937& rng) {
    shape.left = g_base + "/" + shape.name + "/L";
    shape.right = g_base + "/" + shape.name + "/R";
    std::uniform_int_distribution<int> size_dist(64, 4096);
    std::uniform_int_distribution<int> pct(0, 999);
    std::string content(4097, '\0');
    for (char& c : content) c = static_cast<char>('a' + rng() % 26);
    const time_t mtime = 1700000000;
    int n = 0;
    for (int d = 0; d < shape.folders; ++d) {
        const std::string rel = folder_rel(d);
        fs::create_directories(shape.left + "/" + rel);
        fs::create_directories(shape.right + "/" + rel);
        for (int f = 0; f < shape.files_per_folder; ++f, ++n) {
            const std::string name = "/" + rel + "/file" + std::to_string(f) + ".dat";
            const char* bytes = content.data() + n % 17;
            const std::size_t size = static_cast<std::size_t>(size_dist(rng));
            const int roll = pct(rng);
            if (roll >= 5) write_bytes(shape.left + name, bytes, size, mtime);
            if (roll < 5 || roll >= 10) write_bytes(shape.right + name, bytes, size + (roll < 20 && roll >= 10), mtime);
        }
    }
}

void run_compare(benchmark::State& state, const Shape* shape, bool content, std::size_t helpers) {
    Options o;
    o.compare_content = content;
    o.content_mode = ContentMode::Binary;
    for (auto _ : state) {
        JobControl control;
        auto r = compare_folders(shape->left, shape->right, o, control, helpers);
        if (!r) {
            state.SkipWithError(r.error().c_str());
            return;
        }
        StatusCounts counts;
        count_by_status(r->root, counts);
        benchmark::DoNotOptimize(counts);
        state.counters["differ"] = static_cast<double>(counts.different);
        state.counters["one_sided"] = static_cast<double>(counts.left_only + counts.right_only);
    }
}

// Wall seconds of the fastest of `runs` runs of a shell command (output
// dropped); negative when the tool is missing or fails.
double time_command(const std::string& command, int runs) {
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        int rc = std::system((command + " >/dev/null 2>&1").c_str());
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // diff says 1 when the trees differ, which they do.
        if (!WIFEXITED(rc) || (WEXITSTATUS(rc) != 0 && WEXITSTATUS(rc) != 1)) return -1;
        if (best < 0 || s < best) best = s;
    }
    return best;
}

std::size_t default_helpers() {
    unsigned n = std::thread::hardware_concurrency();
    return n <= 1 ? std::size_t{0} : std::min<std::size_t>(n, 8);
}

long resident_kib(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

// One tree compared with itself, just under the scan's limit of 400,000
// entries: 2,000 folders of 198 files below 1,020 folders of the upper levels.
void memory_at_the_limit() {
    const std::string root = g_base + "/limit";
    const std::string blob(100, 'x');
    for (int d = 0; d < 2000; ++d) {
        const std::string dir = root + "/" + folder_rel(d);
        fs::create_directories(dir);
        for (int f = 0; f < 198; ++f)
            write_bytes(dir + "/modulo_de_exemplo_" + std::to_string(f) + ".py", blob.data(), blob.size(), 1700000000);
    }
    // Each count of helpers in a fresh process, so that neither the other's
    // freed heap nor its peak is counted.
    for (std::size_t helpers : {std::size_t{0}, default_helpers()}) {
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid < 0) std::abort();
        if (pid > 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            continue;
        }
        const long before = resident_kib("VmRSS:");
        JobControl control;
        auto r = compare_folders(root, root, Options{}, control, helpers);
        const long after = resident_kib("VmRSS:");
        const long peak = resident_kib("VmHWM:");
        if (!r)
            std::printf("memory at the limit: %s\n", r.error().c_str());
        else
            std::printf("%llu-entry comparison, %zu helpers: tree held %.1f MB; process peak %.1f MB (%.1f MB "
                        "before the scan); goal under 150 MB\n",
                        static_cast<unsigned long long>(control.count.load()), helpers, (after - before) / 1024.0,
                        peak / 1024.0, before / 1024.0);
        std::fflush(stdout);
        ::_exit(0);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures show as they come, also into a file
    benchmark::Initialize(&argc, argv);
    char tmpl[] = "/tmp/miravel-folder-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    g_base = tmpl;
    // First, while nothing else has raised the process's peak.
    if (!std::getenv("MIRAVEL_BENCH_NO_MEMORY")) {
        std::printf("Building one tree of 399,020 entries...\n");
        memory_at_the_limit();
        if (std::getenv("MIRAVEL_BENCH_MEMORY_ONLY")) {
            std::error_code ec;
            fs::remove_all(g_base, ec);
            return 0;
        }
    }
    std::mt19937 rng(12345);
    for (Shape& s : g_shapes) {
        std::printf("Building %s: %d folders of %d files per side...\n", s.name, s.folders, s.files_per_folder);
        build_shape(s, rng);
    }

    for (Shape& s : g_shapes) {
        for (bool content : {false, true}) {
            std::string name = std::string(s.name) + (content ? "/content" : "/size_time");
            benchmark::RegisterBenchmark(name.c_str(), run_compare, &s, content, default_helpers())
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(1.0);
        }
        for (std::size_t helpers : {0, 1, 2, 4, 8}) {
            std::string name = std::string(s.name) + "/size_time/helpers:" + std::to_string(helpers);
            benchmark::RegisterBenchmark(name.c_str(), run_compare, &s, false, helpers)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(1.0);
        }
    }
    miravel::bench::SummaryReporter recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    std::printf("\n%-6s %-10s %9s %9s %-22s %7s %6s\n", "tree", "by", "ours (s)", "peer (s)", "peer", "ratio", "goal");
    for (const Shape& s : g_shapes) {
        struct Row {
            const char* by;
            std::string bench;
            std::string peer;
            const char* peer_name;
            double goal;
        } rows[] = {
            {"size+time", std::string(s.name) + "/size_time", "rsync -rn --delete " + s.left + "/ " + s.right + "/",
             "rsync -rn --delete", 0.5},
            {"content", std::string(s.name) + "/content", "diff -rq " + s.left + " " + s.right, "diff -rq", 0.7},
        };
        for (const Row& row : rows) {
            auto it = recorder.seconds.find(row.bench + "/min_time:1.000/real_time");
            if (it == recorder.seconds.end()) continue;
            (void)time_command(row.peer, 1);  // warm the cache as ours was
            const double peer = time_command(row.peer, 3);
            if (peer < 0) {
                std::printf("%-6s %-10s %9.3f %9s %-22s\n", s.name, row.by, it->second, "-", "(peer missing)");
                continue;
            }
            const double ratio = it->second / peer;
            std::printf("%-6s %-10s %9.3f %9.3f %-22s %6.2fx %5.1fx %s\n", s.name, row.by, it->second, peer,
                        row.peer_name, ratio, row.goal, ratio <= row.goal ? "met" : "NOT MET");
        }
    }
    std::error_code ec;
    fs::remove_all(g_base, ec);
    return 0;
}
