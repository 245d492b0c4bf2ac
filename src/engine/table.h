#pragma once
// CSV and TSV tables: loading, delimiter sniffing and row-by-row comparison.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table_cells.h"
#include "platform/result.h"

namespace miravel {

struct TableData {
    TableColumns columns;  // their number is the column count
    TableRows rows;        // a row may hold fewer cells than there are columns, never more
};

enum class TableRowKind : std::uint8_t { Same, Changed, LeftOnly, RightOnly };

struct TableDiffRow {
    std::optional<std::size_t> left;   // data row indices; at least one is present
    std::optional<std::size_t> right;
    std::vector<bool> differs;         // one flag per column of the comparison width
    TableRowKind kind = TableRowKind::Same;
};

inline constexpr std::size_t kMaxTableRecords = 200000;

// Reads the file under the 40 MiB cap of the text reader; TAB for a ".tsv"
// file (any case), else the sniffed delimiter.
Result<TableData> load_table(const std::string& path, bool header);

// Records end at LF, CR or CRLF; empty lines give no record; fields may be
// quoted with double quotes (a doubled quote inside stands for one) and
// are never trimmed.
Result<TableData> parse_table(std::string_view text, char delimiter, bool header);

// The most frequent of TAB, ";", "," and "|" in the first line (ties in that
// order); "," when none occurs.
char sniff_delimiter(std::string_view text);

// 0 -> "A", 25 -> "Z", 26 -> "AA", 701 -> "ZZ", 702 -> "AAA".
std::string column_letters(std::size_t index);

// By key column when one is given, else by order through a diff of whole rows.
std::vector<TableDiffRow> compare_tables(const TableData& left, const TableData& right,
                                         std::optional<std::size_t> key_column);

// A missing cell compares as the empty text.
TableDiffRow compare_table_row(const TableRows& left_rows, const TableRows& right_rows,
                               std::optional<std::size_t> left, std::optional<std::size_t> right, std::size_t width);

}  // namespace miravel
