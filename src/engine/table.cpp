/*
 * Turns delimited text into a table of columns and rows, and compares two such tables. Loading
 * decodes the file, settles the delimiter and passes the rejoined text to the parser, which
 * separates the header from the data. A comparison first decides which rows belong together, by a
 * key column or by a sequence diff of whole rows, then builds each output row through the same
 * cell-by-cell step. Output rows refer to their sources by index, so they are only meaningful
 * beside the tables compared.
 */
#include "engine/table.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <span>

#include "engine/csv_reader.h"
#include "engine/seqdiff.h"
#include "engine/textfile.h"
#include "platform/path.h"

namespace miravel {

namespace {

std::string_view cell(const TableRow& row, std::size_t i) { return row.cell(i); }

bool is_tsv(const std::string& path) {
    std::string ext = path_extension(path);
    if (ext.size() != 3) return false;
    // Only ASCII letters are lowered, independent of locale, so "TSV" and "Tsv" match too.
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == "tsv";
}

// The key cells of consecutive rows, read as the interner walks them.
struct KeyCells {
    const TableRows* rows;
    std::size_t row;
    std::size_t column;
    // The interner keeps these views rather than copies, so the rows must outlive it. It also
    // walks each block twice, to hash and to insert, so reading a cell again must give the same
    // text.
    std::string_view operator*() const { return (*rows)[row].cell(column); }
    KeyCells& operator++() {
        ++row;
        return *this;
    }
};

// Whole rows for the diff: same number of cells, equal texts.
struct RowHash {
    std::size_t operator()(const TableRow& row) const {
        std::size_t h = row.size();
        // Multiplying after each cell makes the order of cells count, so swapped cells normally
        // hash apart. Rows that RowEq calls equal must hash alike, or the interner would give them
        // different ids.
        for (std::size_t i = 0; i < row.size(); ++i)
            h = (h ^ std::hash<std::string_view>{}(row[i])) * 0x100000001B3ull;
        return h;
    }
};
struct RowEq {
    bool operator()(const TableRow& a, const TableRow& b) const { return a == b; }
};

}  // namespace

Result<TableData> load_table(const std::string& path, bool header) {
    auto bytes = read_file_limited(path, kTextCap);
    if (!bytes) return make_err(bytes.error());
    auto decoded = decode_text(std::move(*bytes));
    if (!decoded) return make_err(decoded.error());
    const std::string text = join_lines(decoded->lines);
    const char delimiter = is_tsv(path) ? '\t' : sniff_delimiter(text);
    return parse_table(text, delimiter, header);
}

Result<TableData> parse_table(std::string_view text, char delimiter, bool header) {
    auto read = read_csv_records(text, delimiter, kMaxTableRecords);
    if (!read) return make_err(fmt::format("A tabela tem uma linha inválida: {}", read.error()));
    // Too many records fail the whole table; a truncated one is never returned.
    if (read->over_limit) return make_err(fmt::format("A tabela tem mais de {} linhas.", kMaxTableRecords));
    auto& records = read->records;

    std::size_t width = 0;
    // The widest record sets the width, so cells beyond the end of a short header still get a
    // column.
    for (std::size_t i = 0; i < records.size(); ++i) width = std::max(width, records[i].size());
    TableData table;
    if (header && !records.empty() && records[0].size() * 2 > records.total_cells()) {
        // A header holding most of the cells keeps the store; the few data
        // rows are copied out, so no large record is ever held twice.
        TableRows data = records.copy_from(1);
        // The data rows must be copied before this move gives the store away.
        table.columns = TableColumns::from_store(std::move(records), width);
        table.rows = std::move(data);
    } else if (header && !records.empty()) {
        // The names are read before the drop, as record 0 is the header only until then.
        table.columns = TableColumns::from_header(records[0], width);
        records.drop_front(1);
        table.rows = std::move(records);
    } else {
        // Also reached when a header is asked for but there are no records; the width is then 0.
        table.columns = TableColumns::lettered(width);
        table.rows = std::move(records);
    }
    return table;
}

char sniff_delimiter(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (line.size() < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    // In the order that wins a tie.
    const char candidates[] = {'\t', ';', ',', '|'};
    char best = ',';
    std::size_t best_count = 0;
    for (char c : candidates) {
        const auto n = static_cast<std::size_t>(std::count(line.begin(), line.end(), c));
        // Strictly greater, so the earlier candidate keeps a tie: "a;b,c" has one of each and
        // gives ';'. A line with no candidate at all leaves the comma.
        if (n > best_count) {
            best = c;
            best_count = n;
        }
    }
    return best;
}

// Letters come out last first and are reversed at the end. The "- 1" is there because no letter
// stands for zero: 25 gives "Z", 26 gives 'A', then 26 / 26 - 1 = 0 gives 'A', so "AA"; 27 gives
// "AB".
std::string column_letters(std::size_t index) {
    std::string out;
    for (;;) {
        out.push_back(static_cast<char>('A' + index % 26));
        if (index < 26) break;
        index = index / 26 - 1;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// Expects at least one index, each within its own table. With both, the cells are compared over
// the full width; with one, every cell is flagged as differing.
TableDiffRow compare_table_row(const TableRows& left_rows, const TableRows& right_rows,
                               std::optional<std::size_t> left, std::optional<std::size_t> right, std::size_t width) {
    TableDiffRow row;
    row.left = left;
    row.right = right;
    if (left && right) {
        const TableRow l = left_rows[*left];
        const TableRow r = right_rows[*right];
        row.differs.resize(width);
        bool any = false;
        for (std::size_t i = 0; i < width; ++i) {
            const bool d = cell(l, i) != cell(r, i);
            row.differs[i] = d;
            any |= d;
        }
        row.kind = any ? TableRowKind::Changed : TableRowKind::Same;
    } else {
        row.differs.assign(width, true);
        row.kind = left ? TableRowKind::LeftOnly : TableRowKind::RightOnly;
    }
    return row;
}

// With a key column the result lists the left rows in order, then the right rows left unmatched;
// without one it follows the steps of the diff.
std::vector<TableDiffRow> compare_tables(const TableData& left, const TableData& right,
                                         std::optional<std::size_t> key_column) {
    const std::size_t width = std::max(left.columns.size(), right.columns.size());
    const auto& L = left.rows;
    const auto& R = right.rows;
    std::vector<TableDiffRow> out;

    if (key_column) {
        const std::size_t k = *key_column;
        // Right rows of each key, first in first out: a list threaded
        // through `next`, with its head per key id.
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        // Right keys get the ids from 0 on; a left key no right row has gets
        // a new id past them.
        Interner<std::string_view> ids(R.size() + L.size());
        std::vector<std::uint32_t> right_ids(R.size()), left_ids(L.size());
        ids.intern_all(KeyCells{&R, 0, k}, R.size(), right_ids.data());
        const std::size_t right_id_count = ids.size();
        ids.intern_all(KeyCells{&L, 0, k}, L.size(), left_ids.data());
        // Right keys A, B, A have ids 0, 1, 0: head[0] is 0, next[0] is 2 and tail[0] is 2. Three
        // left rows with key A then take right rows 0 and 2, and the third finds the list empty
        // and stays alone.
        std::vector<std::size_t> next(R.size(), kNone), head(right_id_count, kNone), tail(right_id_count, kNone);
        for (std::size_t j = 0; j < R.size(); ++j) {
            const std::uint32_t id = right_ids[j];
            if (head[id] == kNone) {
                head[id] = j;
            } else {
                next[tail[id]] = j;
            }
            tail[id] = j;
        }
        std::vector<std::size_t> match(L.size(), kNone);
        std::vector<bool> used(R.size(), false);
        std::size_t unused = R.size();
        for (std::size_t i = 0; i < L.size(); ++i) {
            const std::uint32_t id = left_ids[i];
            // The range test must come first, since head has no entry for ids that only left keys
            // have.
            if (id < right_id_count && head[id] != kNone) {
                const std::size_t j = head[id];
                head[id] = next[j];
                used[j] = true;
                match[i] = j;
                --unused;
            }
        }
        out.reserve(L.size() + unused);
        for (std::size_t i = 0; i < L.size(); ++i) {
            std::optional<std::size_t> j;
            if (match[i] != kNone) j = match[i];
            out.push_back(compare_table_row(L, R, i, j, width));
        }
        for (std::size_t j = 0; j < R.size(); ++j) {
            if (!used[j]) out.push_back(compare_table_row(L, R, std::nullopt, j, width));
        }
        return out;
    }

    std::vector<TableRow> lp(L.size()), rp(R.size());
    for (std::size_t i = 0; i < L.size(); ++i) lp[i] = L[i];
    for (std::size_t j = 0; j < R.size(); ++j) rp[j] = R[j];
    // Past the deadline the steps still cover both tables completely, just with more rows reported
    // as changed.
    const auto steps = diff_items<TableRow, RowHash, RowEq>(
        std::span<const TableRow>(lp), std::span<const TableRow>(rp), DiffAlgorithm::Patience,
        diff_deadline_in(std::chrono::seconds(8)));
    std::size_t total = 0;
    for (const DiffStep& s : steps) total += std::max(s.old_len, s.new_len);
    out.reserve(total);
    for (const DiffStep& s : steps) {
        // Rows of a Replace step are paired by position and the longer side's surplus stands
        // alone: 3 old and 2 new rows give two pairs and one left-only row.
        const std::size_t rows = std::max(s.old_len, s.new_len);
        for (std::size_t j = 0; j < rows; ++j) {
            std::optional<std::size_t> l, r;
            if (j < s.old_len) l = s.old_index + j;
            if (j < s.new_len) r = s.new_index + j;
            out.push_back(compare_table_row(L, R, l, r, width));
        }
    }
    return out;
}

}  // namespace miravel
