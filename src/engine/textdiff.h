#pragma once
// Line comparison of two texts under the Importance rules, aligned into rows,
// and the character ranges that differ between two lines.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/seqdiff.h"
#include "engine/textfile.h"
#include "settings/records.h"

namespace miravel {

inline constexpr std::chrono::seconds kLineDiffTime{8};
inline constexpr float kSimilarityThreshold = 0.4f;
inline constexpr std::size_t kSimilarityChars = 400;
inline constexpr std::size_t kMaxAlignedPairs = 40000;

enum class TextRowKind : std::uint8_t { Equal, Minor, Changed, LeftOnly, RightOnly };

// Line indices are 32-bit: texts are read under a cap far below four billion
// lines, and the rows of long texts take half the memory.
struct TextRow {
    std::optional<std::uint32_t> left;
    std::optional<std::uint32_t> right;
    TextRowKind kind = TextRowKind::Equal;

    bool operator==(const TextRow&) const = default;
};

// The comparison key of a line: the kinds of difference the rules call
// unimportant are erased.
std::string line_key(const Importance& rules, std::string_view text);
// line_key plus the ending's text when line endings count.
std::string append_line_ending(const Importance& rules, TextLineView line);

// A line diff by exact key equality, Patience unless Myers is asked for,
// under the line-diff deadline from now.
std::vector<DiffStep> diff_lines(std::span<const std::string_view> old_keys, std::span<const std::string_view> new_keys,
                                 bool use_myers);
std::vector<DiffStep> diff_lines(const std::vector<std::string>& old_keys, const std::vector<std::string>& new_keys,
                                 bool use_myers);

// A pair of adjacent characters (code points) of a key.
struct Bigram {
    char32_t first = 0;
    char32_t second = 0;
    bool operator==(const Bigram&) const = default;
    auto operator<=>(const Bigram&) const = default;
};

// The sorted pairs of adjacent characters of a key, trimmed of white space at
// both ends and cut to its first 400 characters.
std::vector<Bigram> line_bigrams(std::string_view key);
// 2·common / (p + q) in single precision; 0 when either list is empty.
float bigram_similarity(std::span<const Bigram> a, std::span<const Bigram> b);

// Aligns two line lists into rows. Never fails; bounded by the line-diff
// deadline.
std::vector<TextRow> compare_texts(const LineList& left, const LineList& right,
                                   const Importance& rules);
// The same with an explicit deadline.
std::vector<TextRow> compare_texts(const LineList& left, const LineList& right,
                                   const Importance& rules, DiffDeadline deadline);

// Whether every row compare_texts gives is Equal or Minor; pairs that differ
// in an important line are mostly told apart without a line diff.
bool texts_equal_under(const LineList& left, const LineList& right, const Importance& rules);

// Copies the source-side texts of rows [first, end) over the target-side
// lines of those rows in `target` (side 0 left, 1 right).
void copy_block(const std::vector<TextRow>& rows, std::size_t first, std::size_t end,
                const LineList& source, TextDocument& target, int target_side);

// Character diff of two line texts.

inline constexpr std::size_t kCharDiffMaxChars = 4000;
inline constexpr std::size_t kCharRangeJoinGap = 2;

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;  // excluded
    bool operator==(const ByteRange&) const = default;
};

struct CharDiff {
    std::vector<ByteRange> left;
    std::vector<ByteRange> right;
    bool operator==(const CharDiff&) const = default;
};

// The byte ranges of the characters that differ between two line texts
// (without their endings), exact, on character boundaries.
CharDiff diff_chars(std::string_view left, std::string_view right);
CharDiff diff_chars(std::string_view left, std::string_view right, DiffDeadline deadline);

}  // namespace miravel
