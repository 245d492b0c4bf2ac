// Headless frames of the binary, table and picture tabs at the sizes their
// users meet: two 64 MiB files scrolled anywhere, two 200,000-row tables of
// 30 columns, two 4000 x 3000 pictures; and the work behind them (the jump
// to the next difference, loading and comparing by key, a new tolerance).
// Fonts are built; frames are laid out and rendered to draw lists only, and
// textures are not sent to a GPU.

#include <benchmark/benchmark.h>

#include <imgui.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "bench_gui.h"
#include "engine/table.h"
#include "settings/records.h"
#include "ui/hex/hex.h"
#include "ui/picture/picture.h"
#include "ui/core/fonts.h"
#include "ui/core/theme.h"
#include "ui/table/table.h"
#include "ui/widgets/virtual_list.h"

namespace {

using namespace miravel;

// Stands for the upload: the bytes are read once, as a driver would.
class TextureBenchGui final : public bench::BenchGui {
public:
    // Reads one byte in 64, so a 4000 x 3000 picture costs 750,000 reads over its 48,000,000
    // bytes. DoNotOptimize keeps the otherwise unused sum, and with it the loop.
    TextureId create_texture(int w, int h, const std::uint8_t* rgba, bool) override {
        std::uint64_t sum = 0;
        const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        for (std::size_t i = 0; i < n; i += 64) sum += rgba[i];
        benchmark::DoNotOptimize(sum);
        // The count goes up before it becomes the id, so ids start at 1 and none is zero.
        return reinterpret_cast<TextureId>(static_cast<std::uintptr_t>(++textures));
    }
    int max_texture_side() const override { return 16384; }

    int textures = 0;
};

// The toolkit is declared first, so its context exists before the other members are built and is
// destroyed after them.
struct Frame {
    bench::BenchToolkit toolkit{ImVec2(1280, 800)};

    Frame() {
        palette = palette_for(false);
    }

    // Lays out and renders one frame of the tab in a window as large as the display. The config
    // and palette stay the same from frame to frame.
    void run(Tab& tab) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("aba", nullptr, ImGuiWindowFlags_NoDecoration);
        // Nothing here carries out the actions a tab asks for. Dropping the last frame's keeps the
        // list from growing over the iterations.
        actions.clear();
        ViewContext ctx{config, actions, nullptr, palette, true};
        tab.ui(gui, ctx);
        ImGui::End();
        ImGui::Render();
        // Draw data is valid only after Render() and until the next NewFrame(), so the count is
        // taken here and kept.
        vertices = ImGui::GetDrawData()->TotalVtxCount;
    }
    int vertices = 0;

    TextureBenchGui gui;
    Config config;
    std::vector<AppAction> actions;
    Palette palette;
};

// Built at the first call and shared by the benchmarks, so the fonts are built once.
Frame& frame() {
    static Frame f;
    return f;
}

Session session_of(SessionKind kind) {
    Session s;
    s.kind = kind;
    s.paths = {"", ""};
    return s;
}

// 64 MiB a side; one byte in 4096 changed, and runs of changed rows.
HexView& hex_tab() {
    // Built once, at the first call, which the benchmarks make before their timed loops. The tab
    // is never deleted, so its destructor cannot run after the static frame() is gone.
    static HexView* tab = [] {
        auto* t = new HexView(session_of(SessionKind::Hex));
        const std::size_t n = 64u * 1024 * 1024;
        Bytes a(n), b;
        std::uint32_t x = 12345;
        for (std::size_t i = 0; i < n; ++i) {
            // A linear congruential generator modulo 2^32 with a fixed seed, so runs see the same
            // bytes. The top byte is taken because the low bits repeat after short periods.
            x = x * 1103515245u + 12345u;
            a[i] = static_cast<std::uint8_t>(x >> 24);
        }
        b = a;
        for (std::size_t i = 0; i < n; i += 4096) b[i] ^= 0x5A;
        // The run starts at n / 2, itself a multiple of 4096, so four of its bytes were already
        // changed above. They end up XORed with 0x5B and still differ: 16,384 + 1000 - 4 = 17,380
        // differing bytes.
        for (std::size_t i = n / 2; i < n / 2 + 16 * 1000; i += 16) b[i] ^= 1;  // a run of 1000 rows
        t->result = hex_diff(FileBytes(std::move(a)), FileBytes(std::move(b)), false);
        return t;
    }();
    return *tab;
}

void BM_HexFrame(benchmark::State& state) {
    HexView& tab = hex_tab();
    const std::uint64_t rows = (64u * 1024 * 1024) / 16;
    // The argument is a percentage of 4,194,304 rows: 50 gives row 2,097,152. 100 gives the row
    // count itself, which the cap below turns into 4,194,264.
    const std::uint64_t at = rows * static_cast<std::uint64_t>(state.range(0)) / 100;
    for (auto _ : state) {
        // Set before each frame, so that a position changed by one frame does not carry into the
        // next.
        tab.list->position = ListPosition{std::min(at, rows - 40), 0.0f};
        frame().run(tab);
    }
    state.SetLabel(fmt::format("row {}", at));
    state.counters["vertices"] = frame().vertices;
}

void BM_HexNextDifference(benchmark::State& state) {
    HexView& tab = hex_tab();
    const std::uint64_t start = (64u * 1024 * 1024 / 2) / 16;
    for (auto _ : state) {
        // Without this reset a pass would start where the last jump ended.
        tab.cursor = start;  // the first row of a run of 1000 differing rows
        hex_next_difference(tab);
        benchmark::DoNotOptimize(tab.cursor);
    }
}

constexpr std::size_t kTableRows = 199999;  // with the header, the most a table may hold
constexpr std::size_t kTableColumns = 30;

// The right side lacks 400 rows (250, 750, ... 199,750) and has 2000 rows changed in column 3. Row
// 7 there holds (7 * 31 + 3) % 89 = 42, so the left says "42" and the right "42x". The ids in
// column 0 are unique, which makes it usable as the key.
std::string table_text(bool right) {
    std::string text;
    for (std::size_t c = 0; c < kTableColumns; ++c) text += fmt::format("{}col{}", c ? "," : "", c);
    text += '\n';
    for (std::size_t r = 0; r < kTableRows; ++r) {
        if (right && r % 500 == 250) continue;
        text += fmt::format("ID{:07}", r);
        for (std::size_t c = 1; c < kTableColumns; ++c) {
            const bool changed = right && r % 100 == 7 && c == 3;
            text += fmt::format(",{}{}", (r * 31 + c) % 89, changed ? "x" : "");
        }
        text += '\n';
    }
    return text;
}

struct TableFiles {
    std::string dir, left, right;
    TableFiles() {
        // The process id keeps two runs at the same time out of each other's folder.
        dir = (std::filesystem::temp_directory_path() / fmt::format("miravel-bench-{}", ::getpid())).string();
        std::filesystem::create_directories(dir);
        left = dir + "/a.csv";
        right = dir + "/b.csv";
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before anything loads it.
        std::ofstream(left, std::ios::binary) << table_text(false);
        std::ofstream(right, std::ios::binary) << table_text(true);
    }
    ~TableFiles() { std::filesystem::remove_all(dir); }
};

TableFiles& table_files() {
    static TableFiles f;
    return f;
}

TableView& table_tab() {
    static TableView* tab = [] {
        Session s = session_of(SessionKind::Table);
        s.paths = {table_files().left, table_files().right};
        auto* t = new TableView(s);
        // Set before loading, because table_load compares the rows as well.
        t->key_column = 0;
        table_load(*t);
        if (!t->tables) std::fprintf(stderr, "%s\n", t->load_error.value_or("").c_str());
        return t;
    }();
    return *tab;
}

void BM_TableFrame(benchmark::State& state) {
    TableView& tab = table_tab();
    const std::uint64_t at = tab.rows.size() * static_cast<std::uint64_t>(state.range(0)) / 100;
    for (auto _ : state) {
        tab.list->position = ListPosition{std::min<std::uint64_t>(at, tab.rows.size() - 40), 0.0f};
        frame().run(tab);
    }
    state.counters["vertices"] = frame().vertices;
}

// What the tab does on a reload with a key column, against the engine's own
// calls for the same work.
void BM_TableTabLoadByKey(benchmark::State& state) {
    // A tab of its own, so these reloads leave the one shared by the frame benchmark alone.
    TableView tab(session_of(SessionKind::Table));
    tab.paths = {table_files().left, table_files().right};
    tab.key_column = 0;
    for (auto _ : state) {
        table_load(tab);
        benchmark::DoNotOptimize(tab.rows.data());
    }
}

void BM_TableEngineLoadByKey(benchmark::State& state) {
    for (auto _ : state) {
        // Both tables are read again in each pass, as in the tab's reload, so the two timings
        // cover the same files and key.
        auto l = load_table(table_files().left, true);
        auto r = load_table(table_files().right, true);
        auto rows = compare_tables(*l, *r, 0);
        benchmark::DoNotOptimize(rows.data());
    }
}

PictureData picture(std::uint32_t w, std::uint32_t h, int shift) {
    PictureData p;
    p.width = w;
    p.height = h;
    // Widening w first makes the whole product std::size_t, not 32-bit.
    p.pixels.resize(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* px = p.pixels.data() + (std::size_t{y} * w + x) * 4;
            // Only columns divisible by 7 are shifted. With a shift of 30, red goes from 7 to 37
            // at x = 7, and wraps from 231 to 5 at x = 231. Either way the gap is above the
            // tolerances of 25 and 26 used below.
            px[0] = static_cast<std::uint8_t>(x + shift * (x % 7 == 0));
            px[1] = static_cast<std::uint8_t>(y);
            px[2] = static_cast<std::uint8_t>(x ^ y);
            px[3] = 255;
        }
    return p;
}

PictureView& picture_tab() {
    static PictureView* tab = [] {
        auto* t = new PictureView(session_of(SessionKind::Picture));
        t->pictures.emplace(picture(4000, 3000, 0), picture(4000, 3000, 30));
        // One frame outside the timing, so that work done only on the tab's first frame is not
        // measured.
        frame().run(*t);
        return t;
    }();
    return *tab;
}

void BM_PictureToleranceChange(benchmark::State& state) {
    PictureView& tab = picture_tab();
    for (auto _ : state) {
        // Alternates between 25 and 26, so the value really changes in each pass.
        tab.settings.tolerance = tab.settings.tolerance == 25 ? 26 : 25;
        picture_refresh_difference(tab, frame().gui);
    }
}

void BM_PictureFrame(benchmark::State& state) {
    PictureView& tab = picture_tab();
    // The tolerance benchmark shares this tab and may have just changed it; an untimed frame takes
    // that in first.
    frame().run(tab);
    for (auto _ : state) frame().run(tab);
    state.counters["vertices"] = frame().vertices;
}

// Benchmarks run in the order registered here, and those sharing a tab find it as the one before
// left it.
BENCHMARK(BM_HexFrame)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HexNextDifference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableFrame)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableTabLoadByKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableEngineLoadByKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureToleranceChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
