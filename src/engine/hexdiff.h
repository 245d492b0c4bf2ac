#pragma once
// Byte comparison of two files, by position or aligned by a byte diff, in
// rows of 16 positions.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/seqdiff.h"
#include "platform/mapped_file.h"
#include "platform/result.h"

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
    FileBytes left;   // mapped from the file, or bytes read into memory
    FileBytes right;
    std::vector<std::uint64_t> diff_rows;               // rows holding a differing position, increasing
    std::optional<std::vector<HexPosition>> aligned;    // present in aligned mode only
    std::uint64_t diff_count = 0;                       // differing positions
};

// Aligns when asked and both sides are at most 1 MiB, else compares byte p
// with byte p. Never fails.
HexDiff hex_diff(FileBytes left, FileBytes right, bool align);
HexDiff hex_diff(FileBytes left, FileBytes right, bool align, DiffDeadline deadline);

// Maps both files (read when they cannot be mapped; an empty path is an empty
// side) under the byte comparison's cap, then compares them; a file that
// cannot be read gives the message read_file_limited gives.
Result<HexDiff> hex_diff_files(const std::string& left_path, const std::string& right_path, bool align);

}  // namespace miravel
