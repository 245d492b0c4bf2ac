#pragma once
// The cells of a table's records in one text buffer: each cell is the end
// offset of its text, each record the index of its first cell. A table of
// empty cells thus costs 4 bytes a cell instead of a string object each.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace miravel {

class TableRows;

// One record of a TableRows; valid while the TableRows lives unchanged.
class TableRow {
public:
    TableRow() = default;
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t i) const;
    // The cell, or the empty text past the record's end.
    std::string_view cell(std::size_t i) const { return i < size() ? (*this)[i] : std::string_view(); }

    friend bool operator==(const TableRow& a, const TableRow& b);
    friend bool operator==(const TableRow& a, const std::vector<std::string>& b);

private:
    friend class TableRows;
    TableRow(const TableRows* rows, std::size_t index) : rows_(rows), index_(index) {}
    const TableRows* rows_ = nullptr;
    std::size_t index_ = 0;
};

class TableRows {
public:
    TableRows() = default;

    std::size_t size() const { return starts_.size() - 1 - first_; }
    bool empty() const { return size() == 0; }
    TableRow operator[](std::size_t i) const { return TableRow(this, i); }

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TableRow;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TableRow;
        const_iterator(const TableRows* rows, std::size_t i) : rows_(rows), i_(i) {}
        TableRow operator*() const { return (*rows_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const TableRows* rows_;
        std::size_t i_;
    };
    using iterator = const_iterator;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Building, a record at a time: parts of the current cell, its end, the
    // record's end.
    void append(std::string_view part) { text_.append(part); }
    void end_cell() { ends_.push_back(static_cast<std::uint32_t>(text_.size())); }
    void end_record() { starts_.push_back(static_cast<std::uint32_t>(ends_.size())); }
    void push_back(const std::vector<std::string>& cells);
    void push_back(std::initializer_list<std::string_view> cells);
    // Adds a cell to the last record (starting one when there is none).
    void extend_last(std::string_view cell);
    void reserve_cells(std::size_t n) { ends_.reserve(n); }
    void shrink_to_fit();
    std::size_t total_cells() const { return ends_.size() - starts_[first_]; }
    // The records from `first` on, in a store of their own.
    TableRows copy_from(std::size_t first) const;
    // Drops the first `n` records (their cells stay in the buffer).
    void drop_front(std::size_t n);

    // The bytes the cells take, for the memory figure of the benchmark.
    std::size_t memory_bytes() const;
    // Largest text the offsets can address.
    static constexpr std::size_t kMaxText = 0xFFFFFFFFu;

    friend bool operator==(const TableRows& a, const TableRows& b);
    friend bool operator==(const TableRows& a, const std::vector<std::vector<std::string>>& b);

private:
    friend class TableRow;
    std::size_t cell_count(std::size_t record) const { return starts_[first_ + record + 1] - starts_[first_ + record]; }
    std::string_view cell_text(std::size_t record, std::size_t i) const {
        const std::size_t c = starts_[first_ + record] + i;
        const std::size_t begin = c == 0 ? 0 : ends_[c - 1];
        return std::string_view(text_).substr(begin, ends_[c] - begin);
    }

    std::string text_;
    std::vector<std::uint32_t> ends_;         // the end of each cell in text_
    std::vector<std::uint32_t> starts_{0};    // the first cell of each record, then the cell count
    std::size_t first_ = 0;                   // records dropped from the front
};

inline std::size_t TableRow::size() const { return rows_ ? rows_->cell_count(index_) : 0; }
inline std::string_view TableRow::operator[](std::size_t i) const { return rows_->cell_text(index_, i); }

// Column names: a header's cells, or the letters A, B, C, … made when asked.
class TableColumns {
public:
    TableColumns() = default;
    TableColumns(std::initializer_list<std::string_view> names);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The name; empty where a header is shorter than the table.
    std::string operator[](std::size_t i) const;
    // The same without a copy of a header's name; a letter name is made in
    // `scratch`, which the view then shows.
    std::string_view name(std::size_t i, std::string& scratch) const;
    void push_back(std::string_view name);

    static TableColumns lettered(std::size_t count);
    // The first record of `rows` as names, `count` columns in all.
    static TableColumns from_header(const TableRow& header, std::size_t count);
    // The same, taking over the whole store whose first record is the header.
    static TableColumns from_store(TableRows&& store, std::size_t count);

    std::size_t memory_bytes() const { return names_.memory_bytes(); }

    friend bool operator==(const TableColumns& a, const TableColumns& b);
    friend bool operator==(const TableColumns& a, const std::vector<std::string>& b);

private:
    TableRows names_;  // one record, unless lettered
    std::size_t count_ = 0;
    bool lettered_ = false;
};

}  // namespace miravel
