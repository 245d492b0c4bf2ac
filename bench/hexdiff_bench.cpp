// Byte comparison speed: positional on two 64 MiB arrays beside a plain
// memcmp pass over the same memory, and aligned on two 1 MiB arrays with
// scattered edits (the deadline is 5 s).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "engine/hexdiff.h"

#include "summary_reporter.h"

using namespace miravel;

namespace {

// Both sizes are multiples of 8, so random_bytes, which writes eight bytes per draw, fills these
// arrays to the last byte.
constexpr std::size_t kBig = 64ull * 1024 * 1024;
constexpr std::size_t kSmall = 1024 * 1024;

// The fixed seed gives the same bytes on every run, which keeps results comparable. If n is not a
// multiple of 8, the last n % 8 bytes keep their initial value.
Bytes random_bytes(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    Bytes b(n);
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        const std::uint64_t v = rng();
        std::memcpy(b.data() + i, &v, 8);
    }
    return b;
}

// A copy with a changed byte every `every` bytes on average.
Bytes scattered_changes(const Bytes& a, std::size_t every, std::uint64_t seed) {
    Bytes b = a;
    std::mt19937_64 rng(seed);
    // Positions are drawn with replacement, and a second hit on a byte restores it, so diff_count
    // can end up below the number of draws. With every = 4096, 64 MiB gets 16,384 draws. every
    // must not be 0.
    for (std::size_t i = 0; i < b.size() / every; ++i) b[rng() % b.size()] ^= 0x5A;
    return b;
}

// A copy with scattered insertions and deletions of short runs.
Bytes scattered_edits(const Bytes& a, std::size_t edits, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    Bytes b;
    b.reserve(a.size() + edits * 4);
    // edits must lie between 1 and a.size(): 0 would divide by zero here, and a larger value would
    // make gap 0 and break the modulo below.
    const std::size_t gap = a.size() / edits;
    for (std::size_t i = 0; i < a.size();) {
        // Unchanged runs average about one gap. For 1 MiB and 1000 edits gap is 1048, so keep
        // ranges from 524 to 1571, cut to what is left of a.
        const std::size_t keep = std::min(a.size() - i, gap / 2 + rng() % gap);
        b.insert(b.end(), a.begin() + static_cast<std::ptrdiff_t>(i), a.begin() + static_cast<std::ptrdiff_t>(i + keep));
        i += keep;
        switch (rng() % 3) {
            case 0:
                for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) b.push_back(static_cast<std::uint8_t>(rng()));
                break;
            case 1:
                // The skip may carry i past the end of a; the loop condition then stops before
                // a.size() - i could wrap around.
                i += 1 + rng() % 4;
                break;
            default:
                // The kept run may have used up a, hence the check. XOR with 0xFF guarantees a
                // different byte.
                if (i < a.size()) b.push_back(static_cast<std::uint8_t>(a[i++] ^ 0xFF));
        }
    }
    return b;
}

// The baseline: one memcmp over two equal 64 MiB arrays reads all of both.
void BM_MemcmpPass64MiB(benchmark::State& state) {
    Bytes a = random_bytes(kBig, 1), b = a;
    for (auto _ : state) {
        int r = std::memcmp(a.data(), b.data(), kBig);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kBig));
}

void BM_HexPositional64MiB(benchmark::State& state) {
    Bytes a = random_bytes(kBig, 1);
    // Argument 0 means equal arrays, and testing it first also keeps a zero out of the division in
    // scattered_changes.
    Bytes b = state.range(0) ? scattered_changes(a, static_cast<std::size_t>(state.range(0)), 2) : a;
    FileBytes fa(std::move(a)), fb(std::move(b));
    std::uint64_t count = 0;
    for (auto _ : state) {
        // The arrays are moved in and taken back out: no copy is timed.
        HexDiff d = hex_diff(std::move(fa), std::move(fb), false);
        count = d.diff_count;
        // The next iteration compares these same arrays, so both must be back in fa and fb before
        // it starts.
        fa = std::move(d.left);
        fb = std::move(d.right);
    }
    state.counters["diff_count"] = static_cast<double>(count);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kBig));
    state.SetLabel(state.range(0) ? "one change per " + std::to_string(state.range(0)) + " bytes" : "equal");
}

void BM_HexAligned1MiB(benchmark::State& state) {
    Bytes a = state.range(1) ? Bytes(kSmall, 0) : random_bytes(kSmall, 3);
    // Every 97th byte takes the low byte of its index: a[97] is 97, a[291] is 35.
    if (state.range(1))  // mostly zeros, like sparse binaries
        for (std::size_t i = 0; i < a.size(); i += 97) a[i] = static_cast<std::uint8_t>(i);
    Bytes b = scattered_edits(a, static_cast<std::size_t>(state.range(0)), 4);
    // Insertions can make b longer than a; the cut keeps it within 1 MiB, though deletions may
    // leave it shorter.
    b.resize(std::min(b.size(), kSmall));
    FileBytes fa(std::move(a)), fb(std::move(b));
    std::uint64_t count = 0, positions = 0;
    for (auto _ : state) {
        HexDiff d = hex_diff(std::move(fa), std::move(fb), true);
        count = d.diff_count;
        // Without an alignment in the result the counter shows 0 positions.
        positions = d.aligned ? d.aligned->size() : 0;
        fa = std::move(d.left);
        fb = std::move(d.right);
    }
    state.counters["diff_count"] = static_cast<double>(count);
    state.counters["positions"] = static_cast<double>(positions);
    state.SetLabel(std::to_string(state.range(0)) + (state.range(1) ? " edits, sparse data" : " edits, random data"));
}

BENCHMARK(BM_MemcmpPass64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HexPositional64MiB)->Arg(0)->Arg(4096)->Arg(64)->Unit(benchmark::kMillisecond);
// The first argument is the number of edits, the second selects sparse data. Both become part of
// the benchmark's name, as in BM_HexAligned1MiB/1000/1, which main looks up, so change the two
// places together.
BENCHMARK(BM_HexAligned1MiB)->Args({100, 0})->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    miravel::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // A benchmark left out by a filter has no entry and yields -1, which the t > 0 and base > 0
    // tests below turn into a skipped row.
    auto get = [&](const std::string& name) {
        auto it = reporter.seconds.find(name);
        return it == reporter.seconds.end() ? -1.0 : it->second;
    };
    const double base = get("BM_MemcmpPass64MiB");
    std::printf("\nSummary (baseline: one memcmp pass over the same two 64 MiB arrays)\n");
    if (base > 0) std::printf("  %-44s %8.1f ms\n", "memcmp pass, 2 x 64 MiB", base * 1e3);
    const std::pair<const char*, const char*> positional[] = {
        {"0", "equal"}, {"4096", "1 change per 4 KiB"}, {"64", "1 change per 64 B"}};
    for (const auto& [arg, what] : positional) {
        const double t = get(std::string("BM_HexPositional64MiB/") + arg);
        // The ratio needs the baseline, so filtering out the memcmp pass drops these rows too,
        // while the aligned rows need only their own time.
        if (t > 0 && base > 0)
            std::printf("  hex_diff positional, 2 x 64 MiB, %-19s %8.1f ms   ratio to memcmp %.2f\n", what, t * 1e3,
                        t / base);
    }
    const std::pair<const char*, const char*> aligned[] = {
        {"100/0", "100 edits, random"}, {"1000/0", "1000 edits, random"}, {"1000/1", "1000 edits, sparse"}};
    for (const auto& [args, what] : aligned) {
        const double t = get(std::string("BM_HexAligned1MiB/") + args);
        if (t > 0) std::printf("  hex_diff aligned, 2 x 1 MiB, %-23s %8.1f ms   deadline 5000 ms\n", what, t * 1e3);
    }
    return 0;
}
