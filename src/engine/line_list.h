#pragma once
// Lists of text lines whose copies are cheap: the lines sit in immutable
// blocks behind shared pointers, a list is a run of slices of such blocks, and
// an edit builds new blocks only for the lines it brings in. The run itself is
// shared between copies until one of them changes. A copy behaves exactly as a
// full copy, because nothing shared is ever changed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace miravel {

enum class LineEnding : std::uint8_t { None, Lf, CrLf, Cr };

// "", "\n", "\r\n" or "\r".
std::string_view line_ending_text(LineEnding ending);

inline constexpr std::size_t line_ending_size(LineEnding ending) {
    return ending == LineEnding::CrLf ? 2 : ending == LineEnding::None ? 0 : 1;
}

// One line with its own copy of its text.
struct TextLine {
    std::string text;  // without its ending
    LineEnding ending = LineEnding::None;

    bool operator==(const TextLine&) const = default;
};

// One line of a LineList; valid while a list holding that line lives.
struct TextLineView {
    std::string_view text;  // without its ending
    LineEnding ending = LineEnding::None;

    TextLineView() = default;
    TextLineView(std::string_view t, LineEnding e) : text(t), ending(e) {}
    TextLineView(const TextLine& line) : text(line.text), ending(line.ending) {}  // implicit: a line reads as a view

    TextLine to_line() const { return TextLine{std::string(text), ending}; }
    bool operator==(const TextLineView&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TextLineView& line);
std::ostream& operator<<(std::ostream& os, const TextLine& line);

// Lines stored one after another, each text followed by its ending's bytes,
// so a run of lines is also a run of the document's bytes.
struct LineBlock {
    // Where a line's text ends, from `chars`, and its ending, in four bytes:
    // a document's worth of lines is read through them.
    struct Line {
        std::uint32_t bits = 0;

        Line() = default;
        Line(std::size_t end, LineEnding ending)
            : bits(static_cast<std::uint32_t>(end << 2) | static_cast<std::uint32_t>(ending)) {}
        std::size_t end() const { return bits >> 2; }
        LineEnding ending() const { return static_cast<LineEnding>(bits & 3); }
        std::size_t next() const { return end() + line_ending_size(ending()); }
    };
    static constexpr std::size_t kMaxChars = (std::size_t{1} << 30) - 1;  // what `end` can hold

    std::shared_ptr<const void> owner;  // keeps `chars` alive
    const char* chars = nullptr;
    std::vector<Line> lines;
    std::array<std::uint32_t, 4> ending_counts{};  // lines per LineEnding

    std::size_t start_of(std::size_t j) const { return j == 0 ? 0 : lines[j - 1].next(); }
    TextLineView at(std::size_t j) const {
        const std::size_t start = start_of(j);
        return {std::string_view(chars + start, lines[j].end() - start), lines[j].ending()};
    }
};

inline constexpr std::size_t kLineBlockLines = 1024;

class LineList {
public:
    using value_type = TextLineView;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = TextLineView;
    using const_reference = TextLineView;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = TextLineView;
        using difference_type = std::ptrdiff_t;
        using reference = TextLineView;
        using pointer = void;

        const_iterator() = default;
        const_iterator(const LineList* list, std::size_t index) : list_(list), index_(index) {}

        TextLineView operator*() const { return (*list_)[index_]; }
        TextLineView operator[](difference_type n) const { return (*list_)[index_ + static_cast<std::size_t>(n)]; }
        const_iterator& operator++() { ++index_; return *this; }
        const_iterator operator++(int) { auto t = *this; ++index_; return t; }
        const_iterator& operator--() { --index_; return *this; }
        const_iterator operator--(int) { auto t = *this; --index_; return t; }
        const_iterator& operator+=(difference_type n) { index_ += static_cast<std::size_t>(n); return *this; }
        const_iterator& operator-=(difference_type n) { index_ -= static_cast<std::size_t>(n); return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.index_ <=> b.index_; }
        std::size_t index() const { return index_; }

    private:
        const LineList* list_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = const_iterator;

    LineList() = default;
    LineList(const std::vector<TextLine>& lines);  // implicit, so lists read like vectors
    LineList(std::initializer_list<TextLine> lines);
    explicit LineList(std::span<const TextLine> lines);
    explicit LineList(std::span<const TextLineView> lines);

    // Splits `text` into lines that point into it; `owner` keeps it alive.
    static LineList split(std::shared_ptr<const void> owner, std::string_view text);
    // One line per text, all with `ending`; the texts are taken whole.
    static LineList from_texts(std::span<const std::string> texts, LineEnding ending);
    // The same texts, every line ending with `ending`.
    LineList with_endings(LineEnding ending) const;

    std::size_t size() const { return index_ ? index_->size : 0; }
    bool empty() const { return size() == 0; }
    TextLineView operator[](std::size_t i) const {
        const Index& x = *index_;
        const std::size_t p = x.piece_of(i);
        const Piece& piece = x.pieces[p];
        return piece.block->at(piece.first + (i - (x.ends[p] - piece.count)));
    }
    TextLineView front() const { return (*this)[0]; }
    TextLineView back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Lines [start, end), sharing their storage with this list.
    LineList slice(std::size_t start, std::size_t end) const;
    // Appends lines [start, end) of `other`, sharing their storage.
    void append(const LineList& other, std::size_t start, std::size_t end);
    void append(const LineList& other) { append(other, 0, other.size()); }
    // Replaces lines [start, end) with `lines`, sharing their storage; the
    // lines around the range keep theirs.
    void replace(std::size_t start, std::size_t end, const LineList& lines);
    void set_ending(std::size_t i, LineEnding ending);
    void clear() { *this = LineList(); }

    // Lines per LineEnding, indexed by the enumeration's value.
    std::array<std::size_t, 4> ending_counts() const;
    // Every line's text followed by its ending, appended to `out`.
    void append_text(std::string& out) const;
    // Bytes of all texts and endings.
    std::size_t text_size() const;

    // How many storage slices the list is made of (tests and benchmarks).
    std::size_t piece_count() const { return index_ ? index_->pieces.size() : 0; }

    // Reads the lines from `start` on, one after another, at a fraction of
    // the cost of operator[] for each. Valid while the list is unchanged.
    class Reader;

    friend bool operator==(const LineList& a, const LineList& b);

private:
    struct Piece {
        std::shared_ptr<const LineBlock> block;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    struct Index {
        std::vector<Piece> pieces;
        std::vector<std::size_t> ends;      // one past each piece's last line
        std::vector<std::uint32_t> coarse;  // the piece holding line k * kLineBlockLines
        std::size_t size = 0;

        std::size_t piece_of(std::size_t i) const {
            std::size_t p = coarse[i / kLineBlockLines];
            while (ends[p] <= i) ++p;
            return p;
        }
        void push(Piece piece);
        void reindex();
        void compact_around(std::size_t first_piece, std::size_t end_piece);
    };

    // The index, copied first when another list shares it.
    Index& own();
    void push_blocks(std::vector<std::shared_ptr<const LineBlock>> blocks);

    std::shared_ptr<Index> index_;  // changed only while no other list holds it
};

class LineList::Reader {
public:
    Reader(const LineList& list, std::size_t start);
    // The next line; there must be one.
    TextLineView next() {
        if (left_ == 0) enter(piece_ + 1, 0);
        const LineBlock::Line l = block_->lines[line_];
        const TextLineView v(std::string_view(block_->chars + pos_, l.end() - pos_), l.ending());
        pos_ = l.next();
        ++line_;
        --left_;
        return v;
    }

private:
    void enter(std::size_t piece, std::size_t skip);

    const Index* index_ = nullptr;
    std::size_t piece_ = 0;
    const LineBlock* block_ = nullptr;
    std::size_t line_ = 0;  // in the block
    std::size_t left_ = 0;  // lines left in the piece
    std::size_t pos_ = 0;   // where the line starts in the block's chars
};

// The texts of the lines, without their endings.
std::vector<std::string> line_texts(const LineList& lines);

}  // namespace miravel
