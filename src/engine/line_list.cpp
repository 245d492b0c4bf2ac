#include "engine/line_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <ostream>

namespace miravel {

namespace {

// A block that owns its bytes: one allocation holds the lines and their text.
struct OwnedBlock : LineBlock {
    std::string storage;
};

// Builds owned blocks from lines given one by one.
class ListBuilder {
public:
    void add(std::string_view text, LineEnding ending) {
        if (lines_.size() >= kLineBlockLines ||
            chars_.size() + text.size() + 2 > std::numeric_limits<std::uint32_t>::max())
            flush();
        chars_.append(text);
        lines_.push_back({static_cast<std::uint32_t>(chars_.size()), ending});
        chars_.append(line_ending_text(ending));
        ++counts_[static_cast<std::size_t>(ending)];
    }

    void flush() {
        if (lines_.empty()) return;
        auto block = std::make_shared<OwnedBlock>();
        block->storage = std::move(chars_);
        block->chars = block->storage.data();
        block->lines = std::move(lines_);
        block->ending_counts = counts_;
        blocks_.push_back(std::move(block));
        chars_.clear();
        lines_.clear();
        lines_.reserve(kLineBlockLines);
        counts_ = {};
    }

    std::vector<std::shared_ptr<const LineBlock>> finish() {
        flush();
        return std::move(blocks_);
    }

private:
    std::string chars_;
    std::vector<LineBlock::Line> lines_;
    std::array<std::uint32_t, 4> counts_{};
    std::vector<std::shared_ptr<const LineBlock>> blocks_;
};

}  // namespace

std::string_view line_ending_text(LineEnding ending) {
    switch (ending) {
        case LineEnding::Lf: return "\n";
        case LineEnding::CrLf: return "\r\n";
        case LineEnding::Cr: return "\r";
        case LineEnding::None: break;
    }
    return "";
}

std::ostream& operator<<(std::ostream& os, const TextLineView& line) {
    static const char* const names[] = {"None", "Lf", "CrLf", "Cr"};
    return os << '{' << '"' << line.text << '"' << ", " << names[static_cast<std::size_t>(line.ending) & 3] << '}';
}

std::ostream& operator<<(std::ostream& os, const TextLine& line) { return os << TextLineView(line); }

void LineList::push_piece(Piece piece) {
    if (piece.count == 0) return;
    size_ += piece.count;
    pieces_.push_back(std::move(piece));
    ends_.push_back(size_);
    while (coarse_.size() * kLineBlockLines < size_) coarse_.push_back(static_cast<std::uint32_t>(pieces_.size() - 1));
}

void LineList::reindex() {
    ends_.resize(pieces_.size());
    std::size_t total = 0;
    for (std::size_t p = 0; p < pieces_.size(); ++p) {
        total += pieces_[p].count;
        ends_[p] = total;
    }
    size_ = total;
    coarse_.resize((total + kLineBlockLines - 1) / kLineBlockLines);
    std::size_t p = 0;
    for (std::size_t k = 0; k < coarse_.size(); ++k) {
        const std::size_t line = k * kLineBlockLines;
        while (ends_[p] <= line) ++p;
        coarse_[k] = static_cast<std::uint32_t>(p);
    }
}

LineList::LineList(const std::vector<TextLine>& lines) : LineList(std::span<const TextLine>(lines)) {}

LineList::LineList(std::initializer_list<TextLine> lines)
    : LineList(std::span<const TextLine>(lines.begin(), lines.size())) {}

LineList::LineList(std::span<const TextLine> lines) {
    ListBuilder b;
    for (const TextLine& l : lines) b.add(l.text, l.ending);
    for (auto& block : b.finish()) push_piece({block, 0, static_cast<std::uint32_t>(block->lines.size())});
}

LineList::LineList(std::span<const TextLineView> lines) {
    ListBuilder b;
    for (const TextLineView& l : lines) b.add(l.text, l.ending);
    for (auto& block : b.finish()) push_piece({block, 0, static_cast<std::uint32_t>(block->lines.size())});
}

LineList LineList::from_texts(std::span<const std::string> texts, LineEnding ending) {
    ListBuilder b;
    for (const std::string& t : texts) b.add(t, ending);
    LineList out;
    for (auto& block : b.finish()) out.push_piece({block, 0, static_cast<std::uint32_t>(block->lines.size())});
    return out;
}

LineList LineList::with_endings(LineEnding ending) const {
    ListBuilder b;
    for (TextLineView l : *this) b.add(l.text, ending);
    LineList out;
    for (auto& block : b.finish()) out.push_piece({block, 0, static_cast<std::uint32_t>(block->lines.size())});
    return out;
}

LineList LineList::split(std::shared_ptr<const void> owner, std::string_view text) {
    LineList out;
    const char* const data = text.data();
    const std::size_t n = text.size();
    const auto find = [&](char c, std::size_t from) -> std::size_t {
        const void* hit = std::memchr(data + from, c, n - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : n;
    };

    std::shared_ptr<LineBlock> block;
    std::size_t block_start = 0;
    const auto finish_block = [&] {
        if (!block) return;
        const auto count = static_cast<std::uint32_t>(block->lines.size());
        out.push_piece({std::move(block), 0, count});
        block.reset();
    };

    // The next LF and the next CR are each searched once from where the last
    // search ended, so a text with only one kind of ending stays linear.
    std::size_t next_lf = n == 0 ? 0 : find('\n', 0);
    std::size_t next_cr = n == 0 ? 0 : find('\r', 0);
    std::size_t start = 0;
    while (start < n) {
        if (next_lf < start) next_lf = find('\n', start);
        if (next_cr < start) next_cr = find('\r', start);
        const std::size_t end = std::min(next_lf, next_cr);
        LineEnding ending;
        std::size_t next;
        if (end == n) {
            ending = LineEnding::None;
            next = n;
        } else if (data[end] == '\n') {
            ending = LineEnding::Lf;
            next = end + 1;
        } else if (end + 1 < n && data[end + 1] == '\n') {
            ending = LineEnding::CrLf;
            next = end + 2;
        } else {
            ending = LineEnding::Cr;
            next = end + 1;
        }
        if (block && (block->lines.size() >= kLineBlockLines ||
                      next - block_start > std::numeric_limits<std::uint32_t>::max()))
            finish_block();
        if (!block) {
            block = std::make_shared<LineBlock>();
            block->owner = owner;
            block->chars = data + start;
            block->lines.reserve(std::min<std::size_t>(kLineBlockLines, 64 + (n - start) / 16));
            block_start = start;
        }
        block->lines.push_back({static_cast<std::uint32_t>(end - block_start), ending});
        ++block->ending_counts[static_cast<std::size_t>(ending)];
        start = next;
    }
    finish_block();
    return out;
}

void LineList::append(const LineList& other, std::size_t start, std::size_t end) {
    end = std::min(end, other.size_);
    if (start >= end) return;
    if (&other == this) {
        const LineList copy = other;
        append(copy, start, end);
        return;
    }
    for (std::size_t p = other.piece_of(start); p < other.pieces_.size(); ++p) {
        const Piece& piece = other.pieces_[p];
        const std::size_t piece_start = other.ends_[p] - piece.count;
        if (piece_start >= end) break;
        const std::size_t from = std::max(start, piece_start);
        const std::size_t to = std::min(end, other.ends_[p]);
        push_piece({piece.block, static_cast<std::uint32_t>(piece.first + (from - piece_start)),
                    static_cast<std::uint32_t>(to - from)});
    }
}

LineList LineList::slice(std::size_t start, std::size_t end) const {
    LineList out;
    out.append(*this, start, end);
    return out;
}

void LineList::compact_around(std::size_t first_piece, std::size_t end_piece) {
    // Small neighbouring slices are copied into one block, so that repeated
    // edits do not leave a list of many tiny slices.
    constexpr std::size_t kSmall = kLineBlockLines / 8;
    end_piece = std::min(end_piece, pieces_.size());
    std::size_t p = first_piece;
    while (p + 1 < end_piece) {
        const Piece& a = pieces_[p];
        const Piece& b = pieces_[p + 1];
        const bool small = a.count < kSmall || b.count < kSmall;
        if (!small || a.count + b.count > kLineBlockLines) {
            ++p;
            continue;
        }
        ListBuilder builder;
        for (const Piece* piece : {&a, &b})
            for (std::uint32_t j = 0; j < piece->count; ++j) {
                TextLineView l = piece->block->at(piece->first + j);
                builder.add(l.text, l.ending);
            }
        auto blocks = builder.finish();
        if (blocks.size() != 1) {
            ++p;
            continue;
        }
        pieces_[p] = {blocks.front(), 0, static_cast<std::uint32_t>(blocks.front()->lines.size())};
        pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(p) + 1);
        --end_piece;
    }
}

void LineList::replace(std::size_t start, std::size_t end, const LineList& lines) {
    end = std::min(end, size_);
    start = std::min(start, end);
    LineList out;
    out.pieces_.reserve(pieces_.size() + lines.pieces_.size() + 2);
    out.append(*this, 0, start);
    const std::size_t joint_before = out.pieces_.size();
    out.append(lines);
    const std::size_t joint_after = out.pieces_.size();
    out.append(*this, end, size_);
    out.compact_around(joint_before == 0 ? 0 : joint_before - 1, joint_after + 1);
    out.reindex();
    *this = std::move(out);
}

void LineList::set_ending(std::size_t i, LineEnding ending) {
    if (i >= size_) return;
    const TextLineView line = (*this)[i];
    if (line.ending == ending) return;
    const TextLineView changed(line.text, ending);
    replace(i, i + 1, LineList(std::span<const TextLineView>(&changed, 1)));
}

std::array<std::size_t, 4> LineList::ending_counts() const {
    std::array<std::size_t, 4> counts{};
    for (const Piece& piece : pieces_) {
        if (piece.count == piece.block->lines.size()) {
            for (std::size_t k = 0; k < 4; ++k) counts[k] += piece.block->ending_counts[k];
            continue;
        }
        for (std::uint32_t j = 0; j < piece.count; ++j)
            ++counts[static_cast<std::size_t>(piece.block->lines[piece.first + j].ending)];
    }
    return counts;
}

void LineList::append_text(std::string& out) const {
    for (const Piece& piece : pieces_) {
        const std::size_t from = piece.block->start_of(piece.first);
        const std::size_t to = piece.block->start_of(piece.first + piece.count);
        out.append(piece.block->chars + from, to - from);
    }
}

std::size_t LineList::text_size() const {
    std::size_t total = 0;
    for (const Piece& piece : pieces_)
        total += piece.block->start_of(piece.first + piece.count) - piece.block->start_of(piece.first);
    return total;
}

bool operator==(const LineList& a, const LineList& b) {
    if (a.size_ != b.size_) return false;
    for (std::size_t i = 0; i < a.size_; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

std::vector<std::string> line_texts(const LineList& lines) {
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (TextLineView l : lines) out.emplace_back(l.text);
    return out;
}

}  // namespace miravel
