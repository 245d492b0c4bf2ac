// One headless frame of a text comparison body: two text panes of 19-point
// rows over 10,000,000 rows (line numbers, text with tabs and a changed run),
// in the virtual list, scrolled to the top, the middle and the end. Fonts are
// built; the frame is laid out and rendered to draw lists, not to a screen.

#include <benchmark/benchmark.h>

#include <imgui.h>

#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "summary_reporter.h"
#include "ui/core/theme.h"
#include "bench_gui.h"
#include "ui/widgets/text_pane.h"
#include "ui/widgets/virtual_list.h"

namespace {

using namespace miravel;

// 64 bits are needed for the text made from a row number: 9,999,999 × 7919 is about 79 billion,
// beyond 32 bits.
constexpr std::uint64_t kRows = 10'000'000;

// The toolkit and the state that lives on from frame to frame. The benchmarks change hscroll and
// long_line directly and must put them back, since they share one object.
struct Frame {
    bench::BenchToolkit toolkit{ImVec2(1400, 900)};

    Frame() {
        palette = palette_for(false);
    }

    // The caller owns the list state, so the scroll position carries over from one call to the
    // next.
    void run(VirtualListState& list) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("corpo", nullptr, ImGuiWindowFlags_NoDecoration);
        // Both panes get the same width: 1,384 points available would give (1384 - 14) / 2 = 685
        // each.
        const float pane_w = (ImGui::GetContentRegionAvail().x - 14.0f) * 0.5f;
        // The strip and both panes of every row use the same hscroll, so the two sides move
        // together. The line numbers are taken off the width because they do not scroll sideways.
        text_pane_hscroll_strip(palette, hscroll, 300, pane_w - kLineNumberWidth);
        virtual_list("linhas", list, kRows, kTextRowHeight, ImVec2(0, 0), [&](const VisibleRow& row) {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            for (int side = 0; side < 2; ++side) {
                const float left = row.min.x + side * pane_w;
                const std::uint64_t n = row.index;
                // Clearing keeps the string's storage, so after the first rows the text is built
                // without new allocations.
                line.clear();
                if (!long_line.empty())
                    line = long_line;
                else
                    fmt::format_to(std::back_inserter(line), "\tlinha {:08} valor = {:06};\t// comentário ção {:02}", n,
                                   n * 7919 % 100003 + static_cast<std::uint64_t>(side), n % 97);
                // Offset 8 falls within the row number, which fills bytes 7 to 14 after the tab,
                // the word and a space.
                ranges.assign(1, ByteRange{8, 14});
                line_number_label(dl, ImVec2(left, row.min.y), ImVec2(left + kLineNumberWidth, row.max.y), n,
                                  palette[2], palette[8]);
                paint_text_pane(dl, ImVec2(left + kLineNumberWidth, row.min.y), ImVec2(left + pane_w, row.max.y), line,
                                ranges, palette[7], palette[13], hscroll);
            }
        });
        ImGui::End();
        ImGui::Render();
    }

    Palette palette;
    float hscroll = 0.0f;
    std::string line;
    std::string long_line;  // when set, every row shows it
    std::vector<ByteRange> ranges;
};

// One object for the whole process, made on first use, so the toolkit is set up once.
Frame& frame() {
    static Frame f;
    return f;
}

void BM_BodyFrame(benchmark::State& state) {
    VirtualListState list;
    const auto top = static_cast<std::uint64_t>(state.range(0));
    // An untimed frame lays the list out once before the first scroll request and keeps first-time
    // work out of the measure.
    frame().run(list);
    for (auto _ : state) {
        // Asked again before each frame, so every timed frame includes going to the row.
        scroll_to_row(list, top, RowAlign::Top);
        frame().run(list);
    }
    state.counters["vertices"] = static_cast<double>(ImGui::GetDrawData() ? ImGui::GetDrawData()->TotalVtxCount : 0);
}

// Every row a line of 5,000 characters, scrolled sideways to its 1,500th column.
void BM_BodyFrameLongLines(benchmark::State& state) {
    VirtualListState list;
    // The size counts bytes: the piece has 14, as its two accented letters take two each, so 358
    // pieces make 5,012 bytes.
    std::string l;
    while (l.size() < 5000) l += "palavra\tção ";
    frame().long_line = l;
    frame().hscroll = 1500 * 8.0f;
    for (auto _ : state) {
        scroll_to_row(list, static_cast<std::uint64_t>(state.range(0)), RowAlign::Top);
        frame().run(list);
    }
    // The frame object is shared, so without this reset a later BM_BodyFrame would paint the long
    // line, shifted sideways.
    frame().long_line.clear();
    frame().hscroll = 0;
}

// The last start is 50 rows before the end; at 19 points these fill 950 points, more than the 900
// of the display.
BENCHMARK(BM_BodyFrame)->Arg(0)->Arg(5'000'000)->Arg(9'999'950)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BodyFrameLongLines)->Arg(5'000'000)->Unit(benchmark::kMicrosecond);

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
    // The keys are the function name and its argument, as the library forms them, so they must
    // change together with the Arg values above.
    const double top = get("BM_BodyFrame/0");
    const double mid = get("BM_BodyFrame/5000000");
    const double end = get("BM_BodyFrame/9999950");
    std::printf("\nOne frame, two text panes, 10,000,000 rows of 19 points (target: under 2 ms, middle within 20 %% of top)\n");
    if (top > 0) std::printf("  %-24s %8.3f ms\n", "top", top * 1e3);
    // A ratio needs both times: a benchmark that was filtered out gives -1, and dividing by it
    // would print nonsense. 1.1 ms against 1.0 ms at the top prints 1.10.
    if (mid > 0 && top > 0) std::printf("  %-24s %8.3f ms   ratio to top %.2f\n", "middle (row 5,000,000)", mid * 1e3, mid / top);
    if (end > 0 && top > 0) std::printf("  %-24s %8.3f ms   ratio to top %.2f\n", "end", end * 1e3, end / top);
    const double wide = get("BM_BodyFrameLongLines/5000000");
    if (wide > 0) std::printf("  %-24s %8.3f ms\n", "5,000-character lines", wide * 1e3);
    return 0;
}
