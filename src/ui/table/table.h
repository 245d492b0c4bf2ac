#pragma once
// The table comparison tab: two CSV or TSV files as grids side by side, row
// against row by order or by a key column, the differing cells marked.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/table.h"
#include "ui/core/tab.h"
#include <memory>

namespace miravel {

// Kept out of this header: the folder engine declares a row record under the
// name of the list's own row record.
struct VirtualListState;

class TableView final : public Tab {
public:
    explicit TableView(Session session);
    ~TableView() override;
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;

    std::optional<std::size_t> key_column;
    Session opened;                    // the session the tab was opened with
    std::array<std::string, 2> paths;  // left, right
    std::vector<TableDiffRow> rows;
    std::string status;
    std::optional<std::pair<TableData, TableData>> tables;
    std::optional<std::string> load_error;
    std::size_t cursor = 0;  // into rows
    bool first_row_is_header = true;
    bool differences_only = false;
    bool scroll_to_cursor = false;

    // Bumped by every load and comparison; what the frame caches is keyed on it.
    std::uint64_t generation = 0;
    std::unique_ptr<VirtualListState> list;
    float hoffset = 0.0f;

    // Per-generation caches of the frame.
    std::uint64_t cached_generation = ~std::uint64_t{0};
    std::vector<std::size_t> differing;  // indices into rows
    std::vector<float> column_widths;
    float side_width = 48.0f;  // the row-number gutter and every column of one side
};

// Reads both tables and compares them.
void table_load(TableView& tab);
// Compares the loaded tables again (after a change of the key column).
void table_recompute(TableView& tab);
void table_next_difference(TableView& tab);
void table_previous_difference(TableView& tab);

// "{} de {} linha(s) com diferença · somente leitura   {}".
std::string table_status_line(const TableView& tab);
// The name the key combo shows.
std::string table_key_label(const TableView& tab);
// The name over column `column` of side 0 (left) or 1: the side's own name
// of it, empty where that side has fewer columns or its header is shorter
// (a letter name is made in `scratch`).
std::string_view table_header_name(const TableView& tab, int side, std::size_t column, std::string& scratch);
// The width of each column: 7.6 points a character of its widest name or cell
// among the first 200 data rows of each table, plus 18, within 60 ... 260.
std::vector<float> table_column_widths(const TableData& left, const TableData& right);
// Brings the caches up to the tab's generation.
void table_refresh_caches(TableView& tab);

// The grid (table_grid.cpp): header band and rows, or the header and the
// "Nenhuma diferença" panel when no row is shown.
void table_grid(TableView& tab, const Palette& palette, ImVec2 size);

}  // namespace miravel
