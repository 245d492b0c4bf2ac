/*
 * Builds, splits, slices and edits lists of text lines held in shared blocks. Lines come in either
 * by copying, through a builder that packs texts and endings into blocks of its own, or by
 * splitting a text in place, where the blocks point into the caller's bytes. Either way the blocks
 * end up as pieces of an index, which finds a line by its number. Edits assemble a new run of
 * pieces from slices of old blocks, and an index shared with another list is copied before it is
 * changed.
 */
#include "engine/line_list.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <ostream>

namespace miravel {

namespace {

// A block that owns its bytes: one allocation holds the lines and their text.
struct OwnedBlock : LineBlock {
    // Holds the bytes that `chars` points at, so `owner` stays empty for these blocks.
    std::string storage;
};

// Builds owned blocks from lines given one by one.
class ListBuilder {
public:
    // The block is closed before a line that would not fit, counting 2 bytes for the longest
    // ending, so every offset stays within what a Line can hold.
    void add(std::string_view text, LineEnding ending) {
        if (lines_.size() >= kLineBlockLines ||
            chars_.size() + text.size() + 2 > LineBlock::kMaxChars)
            flush();
        chars_.append(text);
        // The end is recorded before the ending's bytes go in, so it marks where the text stops;
        // the next line's start is worked out from it and the ending's size.
        lines_.emplace_back(chars_.size(), ending);
        chars_.append(line_ending_text(ending));
        ++counts_[static_cast<std::size_t>(ending)];
    }

    void flush() {
        if (lines_.empty()) return;
        // Created as an OwnedBlock and later held as a LineBlock: the shared pointer remembers the
        // real type, so `storage` is freed although there is no virtual destructor.
        auto block = std::make_shared<OwnedBlock>();
        block->storage = std::move(chars_);
        // The pointer is taken only after the move, since a short string keeps its bytes inside
        // the object and they would change address.
        block->chars = block->storage.data();
        block->lines = std::move(lines_);
        block->ending_counts = counts_;
        blocks_.push_back(std::move(block));
        // A moved-from string or vector has no promised content, so both are cleared before they
        // are used again.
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

// The positions of the CR and LF bytes of a text, in order, found 64 bytes at
// a time.
class BreakFinder {
public:
    BreakFinder(const char* data, std::size_t n) : data_(data), n_(n) { mask_ = scan(0); }

    // The next position, or the text's size when there is none left.
    std::size_t next() {
        // Bit k of the mask stands for byte base_ + k. For "ab\r\ncd" the mask is binary 1100: the
        // first call gives 2, the second 3, and the third finds no bit left and gives 6, the size.
        while (mask_ == 0) {
            base_ += 64;
            if (base_ >= n_) return n_;
            mask_ = scan(base_);
        }
        const std::size_t at = base_ + static_cast<std::size_t>(__builtin_ctzll(mask_));
        // Clears the lowest set bit, the one just returned.
        mask_ &= mask_ - 1;
        return at;
    }

private:
    std::uint64_t scan(std::size_t from) const {
        const char* p = data_ + from;
        std::uint64_t mask = 0;
#if defined(__SSE2__)
        // Whole 64-byte loads are made only where that many bytes remain; a shorter tail goes
        // through the byte loop below, so nothing past the text is read.
        if (from + 64 <= n_) {
            const __m128i lf = _mm_set1_epi8('\n');
            const __m128i cr = _mm_set1_epi8('\r');
            for (int k = 0; k < 4; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
                const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
                mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(hit))) << (16 * k);
            }
            return mask;
        }
#endif
        const std::size_t count = std::min<std::size_t>(64, n_ - from);
        for (std::size_t k = 0; k < count; ++k)
            if (p[k] == '\n' || p[k] == '\r') mask |= std::uint64_t{1} << k;
        return mask;
    }

    const char* data_;
    std::size_t n_;
    std::size_t base_ = 0;
    std::uint64_t mask_ = 0;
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
    // The & 3 keeps the index inside the four names whatever value the ending holds.
    return os << '{' << '"' << line.text << '"' << ", " << names[static_cast<std::size_t>(line.ending) & 3] << '}';
}

std::ostream& operator<<(std::ostream& os, const TextLine& line) { return os << TextLineView(line); }

// Call this before any change to the index. A list without one gets an empty one, and a shared one
// is replaced by a private copy; the copied pieces still point at the same blocks.
LineList::Index& LineList::own() {
    if (!index_) index_ = std::make_shared<Index>();
    else if (index_.use_count() > 1) index_ = std::make_shared<Index>(*index_);
    return *index_;
}

void LineList::Index::push(Piece piece) {
    // Empty pieces are dropped, so `ends` strictly increases and each piece holds at least one
    // line.
    if (piece.count == 0) return;
    size += piece.count;
    pieces.push_back(std::move(piece));
    ends.push_back(size);
    while (coarse.size() * kLineBlockLines < size) coarse.push_back(static_cast<std::uint32_t>(pieces.size() - 1));
}

// Rebuilds `ends`, `size` and `coarse` from the pieces alone, for use after pieces were merged or
// erased.
void LineList::Index::reindex() {
    ends.resize(pieces.size());
    std::size_t total = 0;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        total += pieces[p].count;
        ends[p] = total;
    }
    size = total;
    // Rounded up: 1500 lines need 2 entries, 1024 need 1, none need 0.
    coarse.resize((total + kLineBlockLines - 1) / kLineBlockLines);
    // The sampled lines only go up, so p never has to step back and one pass over the pieces is
    // enough.
    std::size_t p = 0;
    for (std::size_t k = 0; k < coarse.size(); ++k) {
        const std::size_t line = k * kLineBlockLines;
        while (ends[p] <= line) ++p;
        coarse[k] = static_cast<std::uint32_t>(p);
    }
}

void LineList::push_blocks(std::vector<std::shared_ptr<const LineBlock>> blocks) {
    for (auto& block : blocks) {
        // Read before the block is moved into the piece, which leaves the pointer null.
        const auto count = static_cast<std::uint32_t>(block->lines.size());
        own().push({std::move(block), 0, count});
    }
}

LineList::LineList(const std::vector<TextLine>& lines) : LineList(std::span<const TextLine>(lines)) {}

LineList::LineList(std::initializer_list<TextLine> lines)
    : LineList(std::span<const TextLine>(lines.begin(), lines.size())) {}

LineList::LineList(std::span<const TextLine> lines) {
    ListBuilder b;
    for (const TextLine& l : lines) b.add(l.text, l.ending);
    push_blocks(b.finish());
}

LineList::LineList(std::span<const TextLineView> lines) {
    ListBuilder b;
    for (const TextLineView& l : lines) b.add(l.text, l.ending);
    push_blocks(b.finish());
}

LineList LineList::from_texts(std::span<const std::string> texts, LineEnding ending) {
    ListBuilder b;
    for (const std::string& t : texts) b.add(t, ending);
    LineList out;
    out.push_blocks(b.finish());
    return out;
}

// Copies all the text, because the ending bytes lie between the texts in a block and cannot differ
// between lists sharing it.
LineList LineList::with_endings(LineEnding ending) const {
    ListBuilder b;
    for (TextLineView l : *this) b.add(l.text, ending);
    LineList out;
    out.push_blocks(b.finish());
    return out;
}

LineList LineList::split(std::shared_ptr<const void> owner, std::string_view text) {
    LineList out;
    const char* const data = text.data();
    const std::size_t n = text.size();
    BreakFinder breaks(data, n);

    std::shared_ptr<LineBlock> block;
    std::size_t block_start = 0;
    const auto finish_block = [&] {
        if (!block) return;
        const auto count = static_cast<std::uint32_t>(block->lines.size());
        out.own().push({std::move(block), 0, count});
        block.reset();
    };

    // One pass over the text: every CR and LF is looked at once.
    std::size_t start = 0;
    // In "a\r\nb" the first line takes the CR at 1 and the LF at 2, so the next start is 3 and the
    // break at 2 is skipped. A text that ends with a break yields no empty last line, and an empty
    // text yields no lines.
    while (start < n) {
        std::size_t end = breaks.next();
        while (end < start) end = breaks.next();  // the LF of a CR LF already taken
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
        // Measured up to `next`, so the ending's bytes also count towards the block's limit.
        if (block && (block->lines.size() >= kLineBlockLines ||
                      next - block_start > LineBlock::kMaxChars))
            finish_block();
        if (!block) {
            block = std::make_shared<LineBlock>();
            block->owner = owner;
            block->chars = data + start;
            // A guess of 16 bytes per line plus 64 spare, capped at a full block: 1600 bytes left
            // reserve 164 lines.
            block->lines.reserve(std::min<std::size_t>(kLineBlockLines, 64 + (n - start) / 16));
            block_start = start;
        }
        // Offsets count from the block's own first byte, not from the start of the text.
        block->lines.emplace_back(end - block_start, ending);
        ++block->ending_counts[static_cast<std::size_t>(ending)];
        start = next;
    }
    finish_block();
    return out;
}

void LineList::append(const LineList& other, std::size_t start, std::size_t end) {
    end = std::min(end, other.size());
    if (start >= end) return;
    // Holding the other index keeps it whole while this one changes, even
    // when both are the same list.
    const std::shared_ptr<const Index> from_index = other.index_;
    const Index& src = *from_index;
    Index& x = own();
    for (std::size_t p = src.piece_of(start); p < src.pieces.size(); ++p) {
        const Piece& piece = src.pieces[p];
        const std::size_t piece_start = src.ends[p] - piece.count;
        if (piece_start >= end) break;
        // Each piece is cut to the part inside the range. For pieces of 10 and 20 lines, [5, 15)
        // takes the last 5 lines of the first and the first 5 of the second.
        const std::size_t from = std::max(start, piece_start);
        const std::size_t to = std::min(end, src.ends[p]);
        x.push({piece.block, static_cast<std::uint32_t>(piece.first + (from - piece_start)),
                    static_cast<std::uint32_t>(to - from)});
    }
}

LineList::Reader::Reader(const LineList& list, std::size_t start) : index_(list.index_.get()) {
    // A start at or past the end leaves the reader with no line to give, so next() must not be
    // called then.
    if (!index_ || start >= index_->size) return;
    const std::size_t p = index_->piece_of(start);
    enter(p, start - (index_->ends[p] - index_->pieces[p].count));
}

void LineList::Reader::enter(std::size_t piece, std::size_t skip) {
    const Piece& p = index_->pieces[piece];
    piece_ = piece;
    block_ = p.block.get();
    line_ = p.first + skip;
    left_ = p.count - skip;
    // Looked up once on entering a piece; next() then moves it along from line to line.
    pos_ = block_->start_of(line_);
}

LineList LineList::slice(std::size_t start, std::size_t end) const {
    LineList out;
    out.append(*this, start, end);
    return out;
}

// Changes `pieces` only. `ends`, `size` and `coarse` are out of date afterwards until reindex()
// runs.
void LineList::Index::compact_around(std::size_t first_piece, std::size_t end_piece) {
    // Small neighbouring slices are copied into one block, so that repeated
    // edits do not leave a list of many tiny slices.
    constexpr std::size_t kSmall = kLineBlockLines / 8;
    end_piece = std::min(end_piece, pieces.size());
    std::size_t p = first_piece;
    while (p + 1 < end_piece) {
        const Piece& a = pieces[p];
        const Piece& b = pieces[p + 1];
        const bool small = a.count < kSmall || b.count < kSmall;
        // Two neighbours merge when one has fewer than 128 lines and together they have at most
        // 1024.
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
        // More than one block comes back when the joined text passes the character limit; the pair
        // then stays as it is.
        if (blocks.size() != 1) {
            ++p;
            continue;
        }
        pieces[p] = {blocks.front(), 0, static_cast<std::uint32_t>(blocks.front()->lines.size())};
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(p) + 1);
        // The window shrinks with the erased piece, and p stays put so that the merged piece can
        // take in its next neighbour too.
        --end_piece;
    }
}

void LineList::replace(std::size_t start, std::size_t end, const LineList& lines) {
    end = std::min(end, size());
    // A start beyond the end becomes an empty range, so the lines are inserted there instead.
    start = std::min(start, end);
    LineList out;
    // This reference stays good through the appends below: `out` alone holds its index, so own()
    // does not copy it.
    Index& x = out.own();
    x.pieces.reserve(piece_count() + lines.piece_count() + 2);
    out.append(*this, 0, start);
    const std::size_t joint_before = x.pieces.size();
    out.append(lines);
    const std::size_t joint_after = x.pieces.size();
    out.append(*this, end, size());
    x.compact_around(joint_before == 0 ? 0 : joint_before - 1, joint_after + 1);
    x.reindex();
    if (x.size == 0) out.index_.reset();
    *this = std::move(out);
}

void LineList::set_ending(std::size_t i, LineEnding ending) {
    if (i >= size()) return;
    const TextLineView line = (*this)[i];
    if (line.ending == ending) return;
    const TextLineView changed(line.text, ending);
    // The line's text is copied into a new block with the new ending, leaving the old block as it
    // was for other lists.
    replace(i, i + 1, LineList(std::span<const TextLineView>(&changed, 1)));
}

std::array<std::size_t, 4> LineList::ending_counts() const {
    std::array<std::size_t, 4> counts{};
    if (!index_) return counts;
    for (const Piece& piece : index_->pieces) {
        // A piece as long as its block covers all of it, so the block's stored counts serve; a
        // partial slice is counted line by line.
        if (piece.count == piece.block->lines.size()) {
            for (std::size_t k = 0; k < 4; ++k) counts[k] += piece.block->ending_counts[k];
            continue;
        }
        for (std::uint32_t j = 0; j < piece.count; ++j)
            ++counts[static_cast<std::size_t>(piece.block->lines[piece.first + j].ending())];
    }
    return counts;
}

void LineList::append_text(std::string& out) const {
    if (!index_) return;
    for (const Piece& piece : index_->pieces) {
        const std::size_t from = piece.block->start_of(piece.first);
        // The start of the line after the slice is also the end of the slice's last ending, so one
        // copy takes the whole piece.
        const std::size_t to = piece.block->start_of(piece.first + piece.count);
        out.append(piece.block->chars + from, to - from);
    }
}

std::size_t LineList::text_size() const {
    std::size_t total = 0;
    if (!index_) return total;
    for (const Piece& piece : index_->pieces)
        total += piece.block->start_of(piece.first + piece.count) - piece.block->start_of(piece.first);
    return total;
}

bool operator==(const LineList& a, const LineList& b) {
    if (a.size() != b.size()) return false;
    // Copies that still share an index are equal without reading a line. Otherwise texts and
    // endings are compared, and how the lines are cut into pieces does not matter.
    if (a.index_ == b.index_) return true;
    for (std::size_t i = 0; i < a.size(); ++i)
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
