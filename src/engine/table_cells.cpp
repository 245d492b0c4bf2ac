/*
 * Builds, copies and compares the cell store of a table and the column names kept on top of it.
 * Records are written through append, end_cell and end_record in that order, and the last entry of
 * starts_ closes the newest record. TableColumns keeps header names as the first record of such a
 * store, or makes letter names on request; its count is held apart from the stored names, so the
 * two may differ.
 */
#include "engine/table_cells.h"

#include <algorithm>

namespace miravel {

std::string column_letters(std::size_t index);

bool operator==(const TableRow& a, const TableRow& b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

bool operator==(const TableRow& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// An empty list still adds a record, one with no cells.
void TableRows::push_back(const std::vector<std::string>& cells) {
    for (const std::string& c : cells) {
        append(c);
        end_cell();
    }
    end_record();
}

void TableRows::push_back(std::initializer_list<std::string_view> cells) {
    for (std::string_view c : cells) {
        append(c);
        end_cell();
    }
    end_record();
}

void TableRows::extend_last(std::string_view cell) {
    // Removing the closing entry reopens the last record: with starts_ at {0, 2}, the pop leaves
    // {0}, the new cell is the third, and end_record makes it {0, 3}.
    if (size() > 0) starts_.pop_back();
    append(cell);
    end_cell();
    end_record();
}

void TableRows::shrink_to_fit() {
    text_.shrink_to_fit();
    ends_.shrink_to_fit();
    starts_.shrink_to_fit();
}

TableRows TableRows::copy_from(std::size_t first) const {
    TableRows out;
    std::size_t cells = 0;
    // Counting first lets ends_ be reserved once; a `first` at or past the end yields an empty
    // store.
    for (std::size_t r = first; r < size(); ++r) cells += cell_count(r);
    out.reserve_cells(cells);
    for (std::size_t r = first; r < size(); ++r) {
        for (std::size_t i = 0; i < cell_count(r); ++i) {
            out.append(cell_text(r, i));
            out.end_cell();
        }
        out.end_record();
    }
    return out;
}

// Clamped because size() subtracts first_ and would wrap around if it went past the last record.
void TableRows::drop_front(std::size_t n) { first_ += std::min(n, size()); }

std::size_t TableRows::memory_bytes() const {
    return text_.capacity() + ends_.capacity() * sizeof(std::uint32_t) + starts_.capacity() * sizeof(std::uint32_t);
}

bool operator==(const TableRows& a, const TableRows& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

bool operator==(const TableRows& a, const std::vector<std::vector<std::string>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

TableColumns::TableColumns(std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) push_back(n);
}

std::string TableColumns::operator[](std::size_t i) const {
    std::string scratch;
    return std::string(name(i, scratch));
}

std::string_view TableColumns::name(std::size_t i, std::string& scratch) const {
    if (lettered_) {
        scratch = column_letters(i);
        return scratch;
    }
    // Columns can be counted without any stored record, and names_[0] would then read past
    // starts_.
    if (names_.empty()) return {};
    return names_[0].cell(i);
}

void TableColumns::push_back(std::string_view name) {
    // Lettered columns ignore the given name and only grow in number.
    if (!lettered_) names_.extend_last(name);
    ++count_;
}

TableColumns TableColumns::lettered(std::size_t count) {
    TableColumns c;
    c.lettered_ = true;
    c.count_ = count;
    return c;
}

TableColumns TableColumns::from_header(const TableRow& header, std::size_t count) {
    TableColumns c;
    // Header cells beyond `count` are dropped; columns beyond the header read as empty names.
    const std::size_t n = std::min(header.size(), count);
    for (std::size_t i = 0; i < n; ++i) {
        c.names_.append(header[i]);
        c.names_.end_cell();
    }
    c.names_.end_record();
    c.count_ = count;
    return c;
}

TableColumns TableColumns::from_store(TableRows&& store, std::size_t count) {
    TableColumns c;
    c.names_ = std::move(store);
    c.count_ = count;
    return c;
}

// Names are compared as texts, so lettered columns equal header columns named A, B and so on.
bool operator==(const TableColumns& a, const TableColumns& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

bool operator==(const TableColumns& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace miravel
