// compare_pictures on two 4000 x 3000 pictures, as the picture view runs it
// on the interface thread after every change of a setting.

#include <benchmark/benchmark.h>

#include "engine/picture.h"

namespace {

using namespace miravel;

PictureData make(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
    // Widening w first makes the product 64-bit where size_t is; in 32 bits a 40000 x 30000
    // picture would wrap.
    PictureData p{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    std::uint32_t x = seed;
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        // The top eight bits are used because the low bits of a generator modulo 2^32 repeat after
        // short periods. Each pixel's fourth byte is fixed at 255.
        p.pixels[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(x >> 24);
    }
    return p;
}

const PictureData& left() {
    // Built once, on the first call. The benchmarks call it while preparing the arguments of run,
    // so the cost stays outside the timed loop.
    static const PictureData p = make(4000, 3000, 1);
    return p;
}

// The left picture with a tenth of its bytes changed a little or a lot.
const PictureData& right() {
    static const PictureData p = [] {
        PictureData r = left();
        std::uint32_t x = 7;
        // Steps of 10 reach only even indexes, so i % 4 is 0 or 2 and the fourth byte stays 255.
        for (std::size_t i = 0; i < r.pixels.size(); i += 10) {
            x = x * 1664525u + 1013904223u;
            // One bit of x chooses between adding 3 and 90. The sum wraps at 256, so 200 + 90
            // becomes 34 and a small step from 254 gives 1, a large difference.
            r.pixels[i] = static_cast<std::uint8_t>(r.pixels[i] + ((x >> 28) & 1 ? 3 : 90));
        }
        return r;
    }();
    return p;
}

void run(benchmark::State& state, const PictureData& a, const PictureData& b, PictureMode mode, int offset) {
    PictureDiffOptions o;
    o.mode = mode;
    o.offset_x = offset;
    o.offset_y = offset;
    for (auto _ : state) {
        PictureDiff d = compare_pictures(a, b, o);
        benchmark::DoNotOptimize(d.image.pixels.data());
    }
    // Items are pixels, 12,000,000 per iteration.
    state.SetItemsProcessed(state.iterations() * std::int64_t{a.width} * a.height);
}

void BM_Identical_Tolerance(benchmark::State& s) { run(s, left(), left(), PictureMode::Tolerance, 0); }
void BM_Differing_Tolerance(benchmark::State& s) { run(s, left(), right(), PictureMode::Tolerance, 0); }
void BM_Differing_Interval(benchmark::State& s) { run(s, left(), right(), PictureMode::Interval, 0); }
void BM_Differing_Blend(benchmark::State& s) { run(s, left(), right(), PictureMode::Blend, 0); }
// The pictures are shifted by 37 on both axes; the other cases use no offset.
void BM_Offset_Tolerance(benchmark::State& s) { run(s, left(), right(), PictureMode::Tolerance, 37); }

// What the zero-filled allocation of the 48 MB output costs on its own.
void BM_OutputAllocation(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::uint8_t> v(std::size_t{4000} * 3000 * 4);
        benchmark::DoNotOptimize(v.data());
    }
}

BENCHMARK(BM_OutputAllocation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Identical_Tolerance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Differing_Tolerance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Differing_Interval)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Differing_Blend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Offset_Tolerance)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
