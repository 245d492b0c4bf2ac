// compare_tables of two 200,000-row tables, by order and by key, as the table
// view runs it on the interface thread; parse_table of such a file; and a
// frame of the table tab with one very long cell in view.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>

#include <fmt/format.h>

#include "bench_gui.h"
#include "engine/table.h"
#include "settings/records.h"
#include "ui/core/fonts.h"
#include "ui/core/theme.h"
#include "ui/table/table.h"

namespace {

using namespace miravel;

constexpr std::size_t kRows = 200000;

std::vector<std::string> make_row(std::size_t id, std::size_t variant) {
    return {fmt::format("ID{:07}", id), fmt::format("Cliente {}", id * 7919 % 100003), fmt::format("{}.{:02}", id % 977, id % 100),
            id % 3 ? "SP" : "RJ", fmt::format("2024-{:02}-{:02}", id % 12 + 1, id % 28 + 1),
            variant ? fmt::format("nota {}", variant) : std::string("ok")};
}

TableData left_table() {
    TableData t;
    t.columns = {"id", "nome", "valor", "uf", "data", "obs"};
    for (std::size_t i = 0; i < kRows; ++i) t.rows.push_back(make_row(i, 0));
    return t;
}

// One row in 100 changed, one in 500 removed and one in 500 added.
TableData right_table() {
    TableData t;
    t.columns = {"id", "nome", "valor", "uf", "data", "obs"};
    for (std::size_t i = 0; i < kRows; ++i) {
        if (i % 500 == 250) continue;
        t.rows.push_back(make_row(i, i % 100 == 7 ? 1 : 0));
        if (i % 500 == 400) t.rows.push_back(make_row(kRows + i, 2));
    }
    return t;
}

const TableData& L() {
    static const TableData t = left_table();
    return t;
}
const TableData& R() {
    static const TableData t = right_table();
    return t;
}

void BM_CompareByOrder(benchmark::State& state) {
    for (auto _ : state) {
        auto rows = compare_tables(L(), R(), std::nullopt);
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_CompareByKey(benchmark::State& state) {
    for (auto _ : state) {
        auto rows = compare_tables(L(), R(), 0);
        benchmark::DoNotOptimize(rows.data());
    }
}

// Every row shifted by one: nothing lines up by position.
void BM_CompareByOrderShuffled(benchmark::State& state) {
    TableData r;
    r.columns = L().columns;
    for (std::size_t i = 0; i < kRows; ++i) r.rows.push_back(make_row((i + kRows / 2) % kRows, 0));
    for (auto _ : state) {
        auto rows = compare_tables(L(), r, std::nullopt);
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_ParseTable(benchmark::State& state) {
    std::string text = "id;nome;valor;uf;data;obs\n";
    for (const TableRow& row : L().rows) text += fmt::format("{};\"{}\";{};{};{};{}\n", row[0], row[1], row[2], row[3], row[4], row[5]);
    for (auto _ : state) {
        auto t = parse_table(text, ';', true);
        benchmark::DoNotOptimize(t.ok());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// 20 MB of nothing but commas, one line or 100,000 lines: the bytes the
// parsed table keeps, as a multiple of the text.
void BM_CommasMemory(benchmark::State& state) {
    const std::size_t lines = static_cast<std::size_t>(state.range(0));
    const std::size_t size = 20u * 1000 * 1000;
    std::string text;
    text.reserve(size + lines);
    const std::size_t per_line = size / lines;
    for (std::size_t l = 0; l < lines; ++l) {
        text.append(per_line - 1, ',');
        text += '\n';
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto t = parse_table(text, ',', state.range(1) != 0);
        bytes = t->rows.memory_bytes() + t->columns.memory_bytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes_per_text_byte"] = static_cast<double>(bytes) / static_cast<double>(text.size());
    state.counters["MB_kept"] = static_cast<double>(bytes) / 1e6;
}

// A frame of the tab whose first row holds, in its second column, a cell of
// range(0) bytes (range(1): with a line break every 80 bytes; range(2): the
// column is named by the same text) beside short cells; the cell costs what
// can show of it, whatever its length.
void BM_TableFrameLongCell(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    std::string cell;
    cell.reserve(bytes);
    while (cell.size() < bytes) cell += state.range(1) && cell.size() % 80 == 79 ? '\n' : "Cliente"[cell.size() % 7];
    TableData left, right;
    left.columns = right.columns = {"id", state.range(2) ? std::string_view(cell) : "texto", "uf"};
    for (std::size_t i = 0; i < 50; ++i) {
        left.rows.push_back({fmt::format("{}", i), i == 0 ? cell : std::string("curto"), "SP"});
        right.rows.push_back({fmt::format("{}", i), i == 0 ? cell + "!" : std::string("curto"), "RJ"});
    }

    bench::BenchToolkit toolkit(ImVec2(1280, 800));
    ImGuiIO& io = ImGui::GetIO();
    bench::BenchGui gui;
    Config config;
    std::vector<AppAction> actions;
    const Palette palette = palette_for(false);
    Session session;
    session.kind = SessionKind::Table;
    session.paths = {"", ""};
    TableView tab(session);
    tab.tables.emplace(std::move(left), std::move(right));
    table_recompute(tab);
    auto frame = [&] {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("aba", nullptr, ImGuiWindowFlags_NoDecoration);
        actions.clear();
        ViewContext ctx{config, actions, nullptr, palette, true};
        tab.ui(gui, ctx);
        ImGui::End();
        ImGui::Render();
    };
    frame();  // the column widths are measured once
    for (auto _ : state) frame();
    state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
}

BENCHMARK(BM_CompareByOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareByKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareByOrderShuffled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableFrameLongCell)
    ->Args({8, 0, 0})
    ->Args({4 << 20, 0, 0})
    ->Args({4 << 20, 1, 0})
    ->Args({4 << 20, 0, 1})
    ->Args({30 << 20, 1, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommasMemory)->Args({1, 0})->Args({1, 1})->Args({100000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
