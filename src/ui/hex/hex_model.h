#pragma once
// What the binary tab reads of a byte comparison: positions, rows, the two
// bytes at a position, and the jumps between differing rows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/hexdiff.h"

namespace miravel {

struct HexCell {
    std::optional<std::uint8_t> left;
    std::optional<std::uint8_t> right;
    std::optional<std::uint64_t> left_index;  // the byte's index in its file
    std::optional<std::uint64_t> right_index;
    bool differs = false;
};

std::uint64_t hex_position_count(const HexDiff& diff);
std::uint64_t hex_row_count(const HexDiff& diff);
HexCell hex_cell(const HexDiff& diff, std::uint64_t position);

// The next target of "Próxima": the first row of the next run of
// consecutive differing rows after `cursor` (the run holding the cursor is
// skipped whole); found by binary search.
std::optional<std::uint64_t> hex_next_diff_row(const std::vector<std::uint64_t>& rows, std::uint64_t cursor);
// The largest differing row below `cursor`.
std::optional<std::uint64_t> hex_previous_diff_row(const std::vector<std::uint64_t>& rows, std::uint64_t cursor);

// The legend under the rows.
std::string hex_legend(const HexDiff& diff, const std::string& status);

}  // namespace miravel
