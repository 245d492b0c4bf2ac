#pragma once
// Byte comparison of two files, by position or aligned by a byte diff, in
// rows of 16 positions.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/seqdiff.h"
#include "platform/fs.h"

namespace miravel {

inline constexpr std::chrono::seconds kByteDiffTime{5};
inline constexpr std::size_t kHexAlignMax = 1048576;  // per side; exactly this still aligns
inline constexpr std::size_t kHexRowBytes = 16;

// One aligned position: a byte index on either side or both.
struct HexPosition {
    std::optional<std::uint32_t> left;
    std::optional<std::uint32_t> right;
    bool operator==(const HexPosition&) const = default;
};

struct HexDiff {
    Bytes left;
    Bytes right;
    std::vector<std::uint64_t> diff_rows;               // rows holding a differing position, increasing
    std::optional<std::vector<HexPosition>> aligned;    // present in aligned mode only
    std::uint64_t diff_count = 0;                       // differing positions
};

// Aligns when asked and both sides are at most 1 MiB, else compares byte p
// with byte p. Never fails.
HexDiff hex_diff(Bytes left, Bytes right, bool align);
HexDiff hex_diff(Bytes left, Bytes right, bool align, DiffDeadline deadline);

}  // namespace miravel
