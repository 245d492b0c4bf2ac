/*
 * Compares byte arrays and files and checks the difference count, the list of differing 16-byte
 * rows and the optional alignment. Fixed cases pin exact results, while the random ones recompute
 * the counts from a list of positions, taken either from the alignment or from plain offsets.
 * Alignments are held to being complete rather than shortest, so the same checks serve a run that
 * had no time to search.
 */
#include "engine/hexdiff.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>

#include "engine/textfile.h"
#include "support/test_support.h"

namespace miravel {
namespace {

using Rows = std::vector<std::uint64_t>;
// A typed empty optional, so that it can stand for the absent side inside a braced HexPosition.
constexpr std::optional<std::uint32_t> none = std::nullopt;

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The counting rule applied naively to a list of positions.
void expect_counts(const HexDiff& d, const std::vector<HexPosition>& positions) {
    // A position differs when one side is missing or the two bytes are unequal. Rows group 16
    // positions, so position 20 falls in row 1; because p only rises, comparing with the last row
    // stored is enough to keep each row once.
    std::uint64_t count = 0;
    Rows rows;
    for (std::size_t p = 0; p < positions.size(); ++p) {
        const auto& h = positions[p];
        if (h.left && h.right && d.left[*h.left] == d.right[*h.right]) continue;
        ++count;
        if (rows.empty() || rows.back() != p / 16) rows.push_back(p / 16);
    }
    EXPECT_EQ(d.diff_count, count);
    EXPECT_EQ(d.diff_rows, rows);
}

std::vector<HexPosition> by_position(const HexDiff& d) {
    // As long as the longer side. Past the end of the shorter one only the other index is set,
    // which makes those positions count as differences.
    std::vector<HexPosition> out(std::max(d.left.size(), d.right.size()));
    for (std::size_t p = 0; p < out.size(); ++p) {
        if (p < d.left.size()) out[p].left = static_cast<std::uint32_t>(p);
        if (p < d.right.size()) out[p].right = static_cast<std::uint32_t>(p);
    }
    return out;
}

// Every byte of each side once, ascending; never a position without bytes.
void expect_complete_alignment(const HexDiff& d) {
    ASSERT_TRUE(d.aligned.has_value());
    std::uint32_t nl = 0, nr = 0;
    for (const auto& h : *d.aligned) {
        ASSERT_TRUE(h.left || h.right);
        if (h.left) {
            // The counter moves only when that side has a byte here, so a skipped, repeated or
            // reordered index fails at once. The totals after the loop catch bytes missing at the
            // end.
            ASSERT_EQ(*h.left, nl++);
        }
        if (h.right) {
            ASSERT_EQ(*h.right, nr++);
        }
    }
    EXPECT_EQ(nl, d.left.size());
    EXPECT_EQ(nr, d.right.size());
}

TEST(HexDiff, EmptyArrays) {
    HexDiff p = hex_diff({}, {}, false);
    EXPECT_EQ(p.diff_count, 0u);
    EXPECT_TRUE(p.diff_rows.empty());
    EXPECT_FALSE(p.aligned.has_value());
    HexDiff a = hex_diff({}, {}, true);
    ASSERT_TRUE(a.aligned.has_value());
    EXPECT_TRUE(a.aligned->empty());
    EXPECT_EQ(a.diff_count, 0u);
}

TEST(HexDiff, InsertedByteAlignedAndPositional) {
    HexDiff a = hex_diff(bytes("ABC"), bytes("ABXC"), true);
    ASSERT_TRUE(a.aligned.has_value());
    // X stands alone on the right, which keeps C opposite C and leaves one difference.
    EXPECT_EQ(*a.aligned, (std::vector<HexPosition>{{0, 0}, {1, 1}, {none, 2}, {2, 3}}));
    EXPECT_EQ(a.diff_count, 1u);
    EXPECT_EQ(a.diff_rows, (Rows{0}));
    EXPECT_EQ(a.left, bytes("ABC"));
    EXPECT_EQ(a.right, bytes("ABXC"));

    HexDiff p = hex_diff(bytes("ABC"), bytes("ABXC"), false);
    EXPECT_FALSE(p.aligned.has_value());
    // By offset, C meets X at 2 and the right's C at 3 has no partner, so the same insertion costs
    // two.
    EXPECT_EQ(p.diff_count, 2u);
    EXPECT_EQ(p.diff_rows, (Rows{0}));
}

TEST(HexDiff, ShorterSideIsAPrefix) {
    Bytes right(40);
    for (std::size_t i = 0; i < right.size(); ++i) right[i] = static_cast<std::uint8_t>(i * 7);
    Bytes left(right.begin(), right.begin() + 20);
    HexDiff d = hex_diff(left, right, false);
    EXPECT_EQ(d.diff_count, 20u);
    // Positions 20 to 39 exist on the right only: 20 / 16 is row 1 and 39 / 16 is row 2. Row 0 is
    // equal throughout and is not listed.
    EXPECT_EQ(d.diff_rows, (Rows{1, 2}));
}

TEST(HexDiff, ReplaceRunsStandSideBySide) {
    HexDiff d = hex_diff(bytes("aXYZb"), bytes("aPQRSTb"), true);
    EXPECT_EQ(*d.aligned,
              (std::vector<HexPosition>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {none, 4}, {none, 5}, {4, 6}}));
    // Three replaced pairs and two bytes left over on the right. Pairing the runs gives 5 where
    // listing them one after the other would give 8.
    EXPECT_EQ(d.diff_count, 5u);
}

TEST(HexDiff, AlignmentLimitIsOneMebibytePerSide) {
    Bytes left(kHexAlignMax, 0x11), right = left;
    // One changed byte gives both halves of the test a known difference, in row 1000 / 16 = 62.
    right[1000] = 0x22;
    HexDiff at_limit = hex_diff(left, right, true);
    ASSERT_TRUE(at_limit.aligned.has_value());
    EXPECT_EQ(at_limit.aligned->size(), kHexAlignMax);
    EXPECT_EQ(at_limit.diff_count, 1u);
    EXPECT_EQ(at_limit.diff_rows, (Rows{1000 / 16}));

    // One byte more on one side is enough to lose the alignment; the counts are still delivered,
    // by offset. The added byte has no partner and lies at position kHexAlignMax, hence the second
    // row.
    right.push_back(0x11);
    HexDiff over = hex_diff(left, right, true);
    EXPECT_FALSE(over.aligned.has_value());
    EXPECT_EQ(over.diff_count, 2u);
    EXPECT_EQ(over.diff_rows, (Rows{1000 / 16, kHexAlignMax / 16}));
}

TEST(HexDiff, PropertyCountsFollowThePositions) {
    std::mt19937 rng(31);
    // Gives 0 to n - 1, so n has to be at least 1; that is why the insertion point below is drawn
    // from size + 1.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int round = 0; round < 300; ++round) {
        Bytes left(static_cast<std::size_t>(pick(120)));
        // Odd rounds use three byte values, so repeats give many possible alignments; even rounds
        // use the full range.
        for (auto& b : left) b = static_cast<std::uint8_t>(pick(round % 2 ? 3 : 256));
        Bytes right = left;
        for (int e = pick(8); e > 0; --e) {
            const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(right.size()) + 1));
            // Overwrites or inserts. When at is the end there is nothing to overwrite, so the byte
            // is appended whichever way the draw falls.
            if (pick(2) && at < right.size()) right[at] = static_cast<std::uint8_t>(pick(256));
            else right.insert(right.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(pick(256)));
        }
        // Cuts the tail off or pads it with zero bytes, so lengths can also differ by a long
        // stretch.
        if (round % 5 == 0) right.resize(static_cast<std::size_t>(pick(130)));
        SCOPED_TRACE(testing::Message() << "round " << round);

        HexDiff p = hex_diff(left, right, false);
        expect_counts(p, by_position(p));

        // Half the alignments run out of time before they start.
        HexDiff a = round % 2 ? hex_diff(left, right, true) : hex_diff(left, right, true, DiffClock::now());
        expect_complete_alignment(a);
        expect_counts(a, *a.aligned);
    }
}

TEST(HexDiff, PositionalCountOnLongerArrays) {
    // Long enough for equal stretches to be skipped in bulk.
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        Bytes left(5000 + rng() % 20000);
        for (auto& b : left) b = static_cast<std::uint8_t>(rng());
        Bytes right = left;
        // The mask is 1 to 255 and thus not zero, so each step changes its byte. Two hits on one
        // index may cancel out, which does no harm because the expected count is taken from the
        // final arrays.
        for (int e = static_cast<int>(rng() % 40); e > 0; --e) right[rng() % right.size()] ^= 1 + rng() % 255;
        // At most 2999 bytes go and there are at least 5000, so the subtraction cannot wrap. The
        // remaining rounds lengthen the right side or keep the sizes equal.
        if (round % 3 == 0) right.resize(right.size() - rng() % 3000);
        if (round % 3 == 1) right.insert(right.end(), 1 + rng() % 3000, 7);
        HexDiff d = hex_diff(left, right, false);
        SCOPED_TRACE(testing::Message() << "round " << round);
        expect_counts(d, by_position(d));
    }
}

}  // namespace
}  // namespace miravel

namespace miravel {
namespace {

TEST(HexDiffFiles, MapsBothFilesAndReportsWhatCannotBeRead) {
    test::TempDir dir;
    test::write_file(dir.file("a"), "ABC");
    test::write_file(dir.file("b"), "ABXC");
    auto d = hex_diff_files(dir.file("a"), dir.file("b"), true);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->left.mapped());
    EXPECT_TRUE(d->left == bytes("ABC"));
    EXPECT_EQ(d->diff_count, 1u);
    ASSERT_TRUE(d->aligned);
    EXPECT_EQ(d->aligned->size(), 4u);

    // An empty path is an empty side.
    auto one_side = hex_diff_files("", dir.file("b"), false);
    ASSERT_TRUE(one_side);
    EXPECT_TRUE(one_side->left.empty());
    // With nothing on the left, each of the four bytes on the right is a difference.
    EXPECT_EQ(one_side->diff_count, 4u);

    // Errors read as the plain read gives them.
    for (const std::string& bad : {dir.file("missing"), dir.path()}) {
        auto r = hex_diff_files(dir.file("a"), bad, false);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), read_file_limited(bad, kBinaryCap).error());
    }
}

}  // namespace
}  // namespace miravel
