/*
 * Turns a byte comparison into what the binary tab displays. Everything is counted in positions:
 * entries of the alignment when there is one, plain file offsets otherwise, and sixteen of them
 * make a row. The jumps work on the ascending list of differing rows and return nothing when there
 * is no further target. No state is kept between calls.
 */
#include "ui/hex/hex_model.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/errortext.h"

namespace miravel {

std::uint64_t hex_position_count(const HexDiff& diff) {
    if (diff.aligned) return diff.aligned->size();
    return std::max(diff.left.size(), diff.right.size());
}

std::uint64_t hex_row_count(const HexDiff& diff) {
    // Rounds up so that a partly filled last row counts: 33 positions give 48 / 16 = 3 rows, and
    // none give 0.
    return (hex_position_count(diff) + kHexRowBytes - 1) / kHexRowBytes;
}

HexCell hex_cell(const HexDiff& diff, std::uint64_t position) {
    HexCell cell;
    if (diff.aligned) {
        if (position >= diff.aligned->size()) return cell;
        const HexPosition& at = (*diff.aligned)[position];
        // An index beyond the end of the file is treated as a gap, so the reads below stay in
        // bounds.
        if (at.left && *at.left < diff.left.size()) cell.left_index = *at.left;
        if (at.right && *at.right < diff.right.size()) cell.right_index = *at.right;
    } else {
        if (position < diff.left.size()) cell.left_index = position;
        if (position < diff.right.size()) cell.right_index = position;
    }
    if (cell.left_index) cell.left = diff.left[*cell.left_index];
    if (cell.right_index) cell.right = diff.right[*cell.right_index];
    // The second half is reached only when both bytes are present or both are missing, so right
    // can be read whenever left is there.
    cell.differs = cell.left.has_value() != cell.right.has_value() || (cell.left && *cell.left != *cell.right);
    return cell;
}

std::optional<std::uint64_t> hex_next_diff_row(const std::vector<std::uint64_t>& rows, std::uint64_t cursor) {
    const auto first_above = std::upper_bound(rows.begin(), rows.end(), cursor);
    if (first_above == rows.end()) return std::nullopt;
    if (first_above == rows.begin() || *(first_above - 1) < cursor) return *first_above;
    // The cursor is on a differing row: skip the run it belongs to. Inside a
    // run, row - index is constant and it grows past the run, so the run's end
    // is a partition point.
    const auto at = first_above - 1;
    // For rows 3, 4, 5, 9, 10 and cursor 4, the key is 4 - 1 = 3; row 5 at index 2 also gives 3,
    // row 9 at index 3 gives 6, so 9 is returned.
    const std::uint64_t run_key = *at - static_cast<std::uint64_t>(at - rows.begin());
    // The index comes from the element's address, so the lambda must take the row by reference; a
    // copy would have an unrelated address.
    const auto past_run = std::partition_point(first_above, rows.end(), [&](const std::uint64_t& row) {
        return row - static_cast<std::uint64_t>(&row - rows.data()) == run_key;
    });
    if (past_run == rows.end()) return std::nullopt;
    return *past_run;
}

std::optional<std::uint64_t> hex_previous_diff_row(const std::vector<std::uint64_t>& rows, std::uint64_t cursor) {
    const auto first_at = std::lower_bound(rows.begin(), rows.end(), cursor);
    if (first_at == rows.begin()) return std::nullopt;
    return *(first_at - 1);
}

std::string hex_legend(const HexDiff& diff, const std::string& status) {
    const std::string verdict = diff.diff_count == 0
                                    ? std::string("= Arquivos idênticos")
                                    : fmt::format("≠ {} byte(s) diferente(s)", format_count(diff.diff_count));
    return fmt::format("{} · esquerda {} bytes · direita {} bytes · {} · somente leitura   {}", verdict,
                       format_count(diff.left.size()), format_count(diff.right.size()),
                       diff.aligned ? "bytes alinhados" : "posição por posição", status);
}

}  // namespace miravel
