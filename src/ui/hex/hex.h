#pragma once
// The binary comparison tab: two files byte by byte in rows of 16, side by
// side, differing bytes highlighted, compared on a worker of its own.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/hexdiff.h"
#include "ui/core/jobs.h"
#include "ui/core/tab.h"
#include <memory>

namespace miravel {

// Kept out of this header: the folder engine declares a row record under the
// name of the list's own row record.
struct VirtualListState;

class HexView final : public Tab {
public:
    explicit HexView(Session session);
    ~HexView() override;
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;
    bool is_busy() const override { return job.has_value(); }

    std::optional<JobSlot<Result<HexDiff>>> job;
    Session opened;                     // the session the tab was opened with
    std::array<std::string, 2> paths;   // left, right
    std::string status;                 // the navigation message at the end of the legend
    std::optional<HexDiff> result;
    std::optional<std::string> error;
    std::uint64_t cursor = 0;           // a data row
    bool align = true;
    bool differences_only = false;
    bool scroll_to_cursor = false;

    std::unique_ptr<VirtualListState> list;
    float hoffset = 0.0f;
};

// Starts the byte comparison on a worker; a running one is dropped without
// being cancelled, and its result is never shown.
void hex_start_compare(HexView& tab, GuiContext& gui);
// Takes the end of the job when there is one (the frame does this first).
void hex_poll(HexView& tab, GuiContext& gui);
void hex_next_difference(HexView& tab);
void hex_previous_difference(HexView& tab);

// The number of rows the body shows, and the data row of shown row i.
std::uint64_t hex_shown_rows(const HexView& tab);
std::uint64_t hex_data_row(const HexView& tab, std::uint64_t shown);

// The rows area of the body (hex_body.cpp).
void hex_rows_area(HexView& tab, const Palette& palette, ImVec2 size);

}  // namespace miravel
