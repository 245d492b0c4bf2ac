/*
 * Compares two byte sequences for a hex view, giving the number of differing positions and the
 * rows that hold them. Without alignment, byte n is set against byte n; with it, a byte diff first
 * builds a list of paired positions, and rows are then counted along that list. Files beyond the
 * alignment limit fall back to the plain comparison. The file version loads both sides first and
 * hands them on.
 */
#include "engine/hexdiff.h"

#include <algorithm>
#include <cstring>

#include "engine/textfile.h"

namespace miravel {

namespace {

// memcpy allows any address, where reading through a cast pointer would need alignment. Byte order
// does not matter, as only zero and non-zero bytes are told apart.
std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The number of non-zero bytes of a word: the top bit of each byte is set
// when the byte is not zero, then one multiply sums those bits.
std::uint64_t nonzero_bytes(std::uint64_t x) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    // Per byte: 0x00 gives 0x7F, top bit clear; 0x01 gives 0x80, top bit set; 0x80 gives 0x7F, and
    // the | x restores its top bit. The largest sum is 0x7F + 0x7F = 0xFE, so nothing carries into
    // the next byte.
    const std::uint64_t high = (((x & low7) + low7) | x) & ~low7;
    // After the shift each byte is 0 or 1, and the multiply gathers their sum in the top byte. It
    // is at most 8, so it cannot overflow.
    return ((high >> 7) * 0x0101010101010101ULL) >> 56;
}

// Looks at the last row only, so callers must report rows in ascending order for the list to stay
// free of duplicates.
void note_row(HexDiff& d, std::uint64_t row) {
    if (d.diff_rows.empty() || d.diff_rows.back() != row) d.diff_rows.push_back(row);
}

// One pass. Long equal stretches, the common case, are skipped at memcmp
// speed; the rows of a stretch that differs are looked at two words a row.
void count_positional(HexDiff& d) {
    const std::uint8_t* a = d.left.data();
    const std::uint8_t* b = d.right.data();
    const std::size_t common = std::min(d.left.size(), d.right.size());
    const std::size_t longest = std::max(d.left.size(), d.right.size());
    const std::size_t full_rows = common / kHexRowBytes;
    std::uint64_t count = 0;
    // Reads 16 bytes from each side, so it is only for rows that both sides fill.
    const auto look_at_row = [&](std::size_t r) {
        const std::size_t p = r * kHexRowBytes;
        const std::uint64_t x0 = load64(a + p) ^ load64(b + p);
        const std::uint64_t x1 = load64(a + p + 8) ^ load64(b + p + 8);
        if ((x0 | x1) == 0) return;
        count += nonzero_bytes(x0) + nonzero_bytes(x1);
        d.diff_rows.push_back(r);
    };
    constexpr std::size_t kChunkRows = 256;
    std::size_t r = 0;
    for (; r + kChunkRows <= full_rows; r += kChunkRows) {
        if (std::memcmp(a + r * kHexRowBytes, b + r * kHexRowBytes, kChunkRows * kHexRowBytes) == 0) continue;
        for (std::size_t k = r; k < r + kChunkRows; ++k) look_at_row(k);
    }
    for (; r < full_rows; ++r) look_at_row(r);
    // The last, partial row goes byte by byte, since a word load could read past the end of the
    // shorter side.
    for (std::size_t p = full_rows * kHexRowBytes; p < common; ++p) {
        if (a[p] == b[p]) continue;
        ++count;
        note_row(d, p / kHexRowBytes);
    }
    if (longest > common) {
        // Every position beyond the shorter side differs.
        count += longest - common;
        // With 20 and 40 bytes and rows of 16, this adds 20 to the count and notes rows 1 and 2.
        // Row 1 may already be listed from the loop above, and note_row drops the repeat.
        for (std::size_t row = common / kHexRowBytes; row <= (longest - 1) / kHexRowBytes; ++row) note_row(d, row);
    }
    d.diff_count = count;
}

// Lays the diff steps out as one list of positions, each with a left index, a right index or both.
// Rows are then counted along that list, so a row number here is not a file offset divided by the
// row size.
void align_and_count(HexDiff& d, DiffDeadline deadline) {
    const std::vector<DiffStep> steps = diff_bytes(d.left.span(), d.right.span(), DiffAlgorithm::Myers, deadline);
    std::vector<HexPosition> pos;
    pos.reserve(std::max(d.left.size(), d.right.size()));
    const auto u32 = [](std::size_t v) { return static_cast<std::uint32_t>(v); };
    for (const DiffStep& s : steps) {
        switch (s.op) {
            case DiffOp::Equal:
                for (std::size_t k = 0; k < s.len(); ++k) pos.push_back({u32(s.old_index + k), u32(s.new_index + k)});
                break;
            case DiffOp::Delete:
                for (std::size_t k = 0; k < s.old_len; ++k) pos.push_back({u32(s.old_index + k), std::nullopt});
                break;
            case DiffOp::Insert:
                for (std::size_t k = 0; k < s.new_len; ++k) pos.push_back({std::nullopt, u32(s.new_index + k)});
                break;
            case DiffOp::Replace:
                // The shorter side runs out first: replacing 2 bytes by 3 gives two full pairs and
                // a third position with a right byte only.
                for (std::size_t k = 0; k < std::max(s.old_len, s.new_len); ++k) {
                    HexPosition p;
                    if (k < s.old_len) p.left = u32(s.old_index + k);
                    if (k < s.new_len) p.right = u32(s.new_index + k);
                    pos.push_back(p);
                }
                break;
        }
    }
    std::uint64_t count = 0;
    for (std::size_t p = 0; p < pos.size(); ++p) {
        const HexPosition& h = pos[p];
        // A position missing on either side differs by definition, and testing that first keeps
        // the indices from being read when empty.
        const bool differs = !h.left || !h.right || d.left[*h.left] != d.right[*h.right];
        if (!differs) continue;
        ++count;
        note_row(d, p / kHexRowBytes);
    }
    d.diff_count = count;
    d.aligned = std::move(pos);
}

}  // namespace

HexDiff hex_diff(FileBytes left, FileBytes right, bool align) {
    // The time allowance starts with this call, after the files have been loaded.
    return hex_diff(std::move(left), std::move(right), align, diff_deadline_in(kByteDiffTime));
}

HexDiff hex_diff(FileBytes left, FileBytes right, bool align, DiffDeadline deadline) {
    HexDiff d;
    d.left = std::move(left);
    d.right = std::move(right);
    if (align && d.left.size() <= kHexAlignMax && d.right.size() <= kHexAlignMax) align_and_count(d, deadline);
    else count_positional(d);
    return d;
}

}  // namespace miravel

namespace miravel {

namespace {

Result<FileBytes> side_bytes(const std::string& path) {
    // An empty path stands for a side without a file; it compares as zero bytes, so every byte of
    // the other side differs.
    if (path.empty()) return FileBytes{};
    auto mapped = map_regular_file(path, kBinaryCap);
    if (mapped && !mapped->over_cap) return std::move(mapped->bytes);
    // Refused, too large or unreadable: the plain read gives the message.
    auto read = read_file_limited(path, kBinaryCap);
    if (!read) return make_err(std::move(read).error());
    return FileBytes(std::move(*read));
}

}  // namespace

Result<HexDiff> hex_diff_files(const std::string& left_path, const std::string& right_path, bool align) {
    // The left side is loaded first, so when both fail it is the left error that is reported.
    auto a = side_bytes(left_path);
    if (!a) return make_err(std::move(a).error());
    auto b = side_bytes(right_path);
    if (!b) return make_err(std::move(b).error());
    return hex_diff(std::move(*a), std::move(*b), align);
}

}  // namespace miravel
