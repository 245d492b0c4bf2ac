/*
 * Tests how a pair of files gets its status. compare_pair fills in a CompareNode from the listing
 * data of both sides and, when content comparison is on, from the files behind the optional paths.
 * The first tests use invented sizes and times without touching the disk; the ContentPair fixture
 * writes real files to check checksums, byte comparison, text rules and read errors. The remaining
 * tests cover links, which are judged by their stored target text, and the two file-reading
 * helpers on their own.
 */
#include "engine/pair_status.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

using test::TempDir;
using test::write_file;

// Ten million ticks make a second, so one FileTime tick is 100 nanoseconds.
constexpr FileTime kSecond = 10000000;
// A whole second well after 1970, so tests can add or subtract seconds and fractions without
// rounding surprises.
constexpr FileTime kT0 = kUnixEpochTicks + 1700000000LL * kSecond;

// Builds a pair present on both sides, under one name, with neither side marked as a link.
CompareNode pair_node(std::string lname, std::uint64_t lsize, FileTime ltime, std::uint64_t rsize, FileTime rtime) {
    CompareNode n;
    n.name = lname;
    n.rel_path = lname;
    n.left = ListingEntry{lsize, ltime, false, false};
    n.right = ListingEntry{rsize, rtime, false, false};
    return n;
}

// The node is taken by value, so the caller's copy keeps its old status. No paths are passed,
// which leaves the listing data as the only evidence.
EntryStatus status_of(CompareNode n, const Options& o) {
    compare_pair(n, std::nullopt, std::nullopt, o);
    return n.status;
}

// The tolerance is inclusive, and a negative one acts as zero. The daylight saving switch forgives
// a gap of one hour in either direction, the time zone switch whole hours up to 23, so 82800
// seconds pass and 86400 do not. The tolerance applies around those hours: 5399 is 1799 past one
// hour and passes with 1800, while 5401 is 1799 short of two hours and fails with 1798.
TEST(ComparePair, TimeRules) {
    struct Case {
        std::int64_t apart;  // left newer by this many seconds
        std::int64_t tolerance;
        bool dst;
        bool timezone;
        EntryStatus expected;
    } cases[] = {
        {0, 2, false, false, EntryStatus::Same},
        {1, 2, false, false, EntryStatus::Same},
        {2, 2, false, false, EntryStatus::Same},
        {3, 2, false, false, EntryStatus::LeftNewer},
        {-3, 2, false, false, EntryStatus::RightNewer},
        {1, -5, false, false, EntryStatus::LeftNewer},
        {0, -5, false, false, EntryStatus::Same},
        {3600, 0, true, false, EntryStatus::Same},
        {-3600, 0, true, false, EntryStatus::Same},
        {3601, 0, true, false, EntryStatus::LeftNewer},
        {3601, 1, true, false, EntryStatus::Same},
        {3599, 1, true, false, EntryStatus::Same},
        {3600, 0, false, false, EntryStatus::LeftNewer},
        {7200, 0, false, true, EntryStatus::Same},
        {10800, 0, false, true, EntryStatus::Same},
        {-10800, 0, false, true, EntryStatus::Same},
        {86400, 0, false, true, EntryStatus::LeftNewer},
        {82800, 0, false, true, EntryStatus::Same},
        {7201, 0, false, true, EntryStatus::LeftNewer},
        {7201, 1, false, true, EntryStatus::Same},
        {5399, 1800, false, true, EntryStatus::Same},   // 1799 past the hour
        {5401, 1798, false, true, EntryStatus::LeftNewer},  // 1799 short of two hours
        {7200, 0, true, false, EntryStatus::LeftNewer},
    };
    for (const auto& c : cases) {
        Options o;
        o.tolerance_secs = c.tolerance;
        o.ignore_dst = c.dst;
        o.ignore_timezone = c.timezone;
        // Both sizes are 1, so the time rule alone decides the outcome.
        auto n = pair_node("a", 1, kT0 + c.apart * kSecond, 1, kT0);
        EXPECT_EQ(status_of(n, o), c.expected) << c.apart << " tol " << c.tolerance;
    }
}

TEST(ComparePair, SecondsAreTruncatedEachOnItsOwn) {
    // 0.9 s and 3.1 s after a whole second: 3 whole seconds apart.
    Options o;
    // Truncating first gives seconds 0 and 3, which exceeds the tolerance of 2. Subtracting first
    // would give 2.2 seconds, truncated to 2, and the pair would count as the same.
    auto n = pair_node("a", 1, kT0 + 9 * kSecond / 10, 1, kT0 + 3 * kSecond + kSecond / 10);
    o.tolerance_secs = 2;
    EXPECT_EQ(status_of(n, o), EntryStatus::RightNewer);
    // Before 1970 truncation goes toward zero as well: -0.5 s counts as 0.
    auto early = pair_node("a", 1, kUnixEpochTicks - kSecond / 2, 1, kUnixEpochTicks);
    // Rounding down instead would put the left time at second -1, one second away from the right,
    // and zero tolerance would report RightNewer.
    o.tolerance_secs = 0;
    EXPECT_EQ(status_of(early, o), EntryStatus::Same);
}

// With equal times a size difference gives Different, and each switch removes its own criterion:
// 10 against 12 bytes is Same once sizes are ignored.
TEST(ComparePair, SizeCaseAndSwitches) {
    Options o;
    EXPECT_EQ(status_of(pair_node("a", 10, kT0, 12, kT0), o), EntryStatus::Different);
    o.compare_size = false;
    EXPECT_EQ(status_of(pair_node("a", 10, kT0, 12, kT0), o), EntryStatus::Same);

    Options t;
    t.compare_time = false;
    EXPECT_EQ(status_of(pair_node("a", 1, kT0 + 100 * kSecond, 1, kT0), t), EntryStatus::Same);
    // Newer wins over a size difference.
    Options both;
    EXPECT_EQ(status_of(pair_node("a", 1, kT0, 5, kT0 + 100 * kSecond), both), EntryStatus::RightNewer);
}

// A side without a listing entry settles the status by itself; the path given for the present side
// does not exist, yet no read error results.
TEST(ComparePair, Presence) {
    CompareNode l;
    l.left = ListingEntry{1, kT0, false, false};
    compare_pair(l, std::string("/nonexistent/x"), std::nullopt, Options{});
    EXPECT_EQ(l.status, EntryStatus::LeftOnly);
    CompareNode r;
    r.right = ListingEntry{1, kT0, false, false};
    compare_pair(r, std::nullopt, std::string("/nonexistent/x"), Options{});
    EXPECT_EQ(r.status, EntryStatus::RightOnly);
    EXPECT_EQ(r.content, ContentResult::NotCompared);
}

class ContentPair : public ::testing::Test {
protected:
    // Must stay declared before the two paths, because members are initialized in declaration
    // order and both paths are built from it.
    TempDir dir;
    std::string lp = dir.file("l.txt");
    std::string rp = dir.file("r.txt");

    // Compares the two fixture files as the scan would, with listing data
    // taken from the files themselves.
    CompareNode run(const Options& o, std::string name = "f.txt", FileTime lt = kT0, FileTime rt = kT0) {
        CompareNode n;
        n.name = name;
        n.left = ListingEntry{fs::file_size(lp), lt, false, false};
        n.right = ListingEntry{fs::file_size(rp), rt, false, false};
        compare_pair(n, lp, rp, o);
        return n;
    }
};

// Sizes and times agree, so only reading the files can reveal the difference. The run with default
// options confirms this by reporting Same with content NotCompared.
TEST_F(ContentPair, DifferentBytesOfEqualSize) {
    write_file(lp, "abcd");
    write_file(rp, "abce");
    for (ContentMode mode : {ContentMode::Crc, ContentMode::Binary}) {
        Options o;
        o.compare_content = true;
        o.content_mode = mode;
        CompareNode n = run(o);
        EXPECT_EQ(n.status, EntryStatus::Different);
        EXPECT_EQ(n.content, ContentResult::Differ);
        Options off;
        EXPECT_EQ(run(off).status, EntryStatus::Same);
        EXPECT_EQ(run(off).content, ContentResult::NotCompared);
    }
}

TEST_F(ContentPair, EqualContentOverridesTimeUnlessNamesDiffer) {
    write_file(lp, "same");
    write_file(rp, "same");
    for (ContentMode mode : {ContentMode::Crc, ContentMode::Binary}) {
        Options o;
        o.compare_content = true;
        o.content_mode = mode;
        // Sixty seconds is far beyond the default tolerance, so Same can only come from the equal
        // content overruling the time. With content_overrides off, the same pair falls back to
        // LeftNewer although its bytes match.
        CompareNode newer = run(o, "f", kT0 + 60 * kSecond, kT0);
        EXPECT_EQ(newer.status, EntryStatus::Same);
        EXPECT_EQ(newer.content, ContentResult::Equal);
        o.content_overrides = false;
        EXPECT_EQ(run(o, "f", kT0 + 60 * kSecond, kT0).status, EntryStatus::LeftNewer);
    }
}

// Differing content does not replace a newer status with Different: the time difference still
// tells which side is ahead, just as it does over a size difference.
TEST_F(ContentPair, DifferingContentKeepsNewer) {
    write_file(lp, "xxxx");
    write_file(rp, "yyyy");
    Options o;
    o.compare_content = true;
    EXPECT_EQ(run(o, "f", kT0, kT0 + 60 * kSecond).status, EntryStatus::RightNewer);
}

TEST_F(ContentPair, UnreadableFileIsReadError) {
    write_file(lp, "abc");
    write_file(rp, "abc");
    Options o;
    o.compare_content = true;
    // Built by hand because run would ask for the size of the missing file and throw. Matching
    // sizes and times make the failed read the only thing left to report.
    CompareNode n;
    n.left = ListingEntry{3, kT0, false, false};
    n.right = ListingEntry{3, kT0, false, false};
    compare_pair(n, lp, dir.file("gone.txt"), o);
    EXPECT_EQ(n.status, EntryStatus::ReadError);
    EXPECT_EQ(n.error, "arquivo ou pasta não encontrado");
    EXPECT_EQ(n.content, ContentResult::NotCompared);

    // Without content comparison the listing data alone decide.
    CompareNode m = n;
    compare_pair(m, lp, dir.file("gone.txt"), Options{});
    EXPECT_EQ(m.status, EntryStatus::Same);
    EXPECT_FALSE(m.error);
}

// Equal zero sizes and times would let the pair pass as two empty files, so the result must be an
// error with a message in both modes.
TEST_F(ContentPair, FifoIsNeverOpened) {
    write_file(lp, "");
    std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (ContentMode mode : {ContentMode::Crc, ContentMode::Binary}) {
        Options o;
        o.compare_content = true;
        o.content_mode = mode;
        CompareNode n;
        n.left = ListingEntry{0, kT0, false, false};
        n.right = ListingEntry{0, kT0, false, false};
        compare_pair(n, lp, fifo, o);  // would hang if the FIFO were opened for reading
        EXPECT_EQ(n.status, EntryStatus::ReadError);
        ASSERT_TRUE(n.error);
        EXPECT_FALSE(n.error->empty());
    }
}

TEST_F(ContentPair, UnreadableWithoutPermission) {
    // The permission bits do not stop root from reading, so the expected error would not appear.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    write_file(lp, "abc");
    write_file(rp, "abc");
    ::chmod(rp.c_str(), 0);
    Options o;
    o.compare_content = true;
    CompareNode n = run(o);
    EXPECT_EQ(n.status, EntryStatus::ReadError);
    EXPECT_EQ(n.error, "acesso negado (verifique as permissões)");
}

TEST_F(ContentPair, TextRules) {
    // Default rules, under which spacing and letter case count. The two variants below each relax
    // a single rule, so a row's outcome can be traced to that rule.
    Importance all_count;
    Importance loose_spaces;
    loose_spaces.embedded_ws = false;
    Importance any_case;
    any_case.case_ = false;
    // Rows containing a NUL byte pass an explicit length, because a string built from a plain
    // literal would end at the NUL.
    struct Case {
        std::string left, right;
        Importance rules;
        ContentResult content;
    } cases[] = {
        {"um  dois\ntrês\n", "um dois\ntrês\n", loose_spaces, ContentResult::Equal},
        {"um  dois\ntrês\n", "um dois\ntrês\n", all_count, ContentResult::Differ},
        {"um dois\n", "um dois\nquatro\n", loose_spaces, ContentResult::Differ},
        {"Caixa\n", "caixa\n", any_case, ContentResult::Equal},
        // Line endings do not count by default; a BOM and another encoding of
        // the same text are the same text.
        {"a\r\nb\r\n", "a\nb\n", all_count, ContentResult::Equal},
        {"\xEF\xBB\xBFol\xC3\xA1\n", "ol\xE1\n", all_count, ContentResult::Equal},
        // Binary content is never equal to a text, whatever the rules.
        {std::string("a\0b\n", 4), "a b\n", loose_spaces, ContentResult::Differ},
        // Identical bytes are equal without reading them as text.
        {std::string("\0\1\2", 3), std::string("\0\1\2", 3), all_count, ContentResult::Equal},
    };
    for (const auto& c : cases) {
        write_file(lp, c.left);
        write_file(rp, c.right);
        Options o;
        o.compare_content = true;
        o.content_mode = ContentMode::Rules;
        // Equal texts may differ in byte count: "a\r\nb\r\n" has 6 bytes and "a\nb\n" has 4. With
        // sizes ignored and times equal, the status follows the content result alone.
        o.compare_size = false;
        o.text_rules = c.rules;
        CompareNode n = run(o);
        EXPECT_EQ(n.content, c.content) << c.left << " | " << c.right;
        EXPECT_EQ(n.status, c.content == ContentResult::Equal ? EntryStatus::Same : EntryStatus::Different);
        EXPECT_FALSE(n.error);
    }
}

// A file that cannot be read must surface as an error in Rules mode too, and not as a text that
// differs.
TEST_F(ContentPair, TextRulesStillReportReadErrors) {
    write_file(lp, "a\n");
    Options o;
    o.compare_content = true;
    o.content_mode = ContentMode::Rules;
    CompareNode n;
    n.left = ListingEntry{2, kT0, false, false};
    n.right = ListingEntry{2, kT0, false, false};
    compare_pair(n, lp, dir.file("missing"), o);
    EXPECT_EQ(n.status, EntryStatus::ReadError);
    EXPECT_EQ(n.error, "arquivo ou pasta não encontrado");
}

TEST(Links, JudgedByTheirStoredTargets) {
    TempDir dir;
    write_file(dir.file("t1"), "one");
    write_file(dir.file("t2"), "one");
    fs::create_symlink("t1", dir.file("a"));
    fs::create_symlink("t1", dir.file("b"));
    fs::create_symlink("t2", dir.file("c"));
    // Leads to the same file as "t1" but is stored differently, so the pair a and d below counts
    // as different.
    fs::create_symlink("./t1", dir.file("d"));
    // Content comparison is switched on, yet each pair must come back as NotCompared: once a link
    // is involved, the files are not compared by content.
    auto link_pair = [&](const char* l, const char* r, bool l_link, bool r_link) {
        CompareNode n;
        n.left = ListingEntry{0, kT0, l_link, false};
        n.right = ListingEntry{0, kT0, r_link, false};
        Options o;
        o.compare_content = true;
        compare_pair(n, dir.file(l), dir.file(r), o);
        EXPECT_EQ(n.content, ContentResult::NotCompared);
        return n.status;
    };
    EXPECT_EQ(link_pair("a", "b", true, true), EntryStatus::Same);
    // Same content behind them does not matter: the stored targets differ.
    EXPECT_EQ(link_pair("a", "c", true, true), EntryStatus::Different);
    EXPECT_EQ(link_pair("a", "d", true, true), EntryStatus::Different);
    // A link against a plain file is different in either order, even though the link leads to that
    // very file.
    EXPECT_EQ(link_pair("a", "t1", true, false), EntryStatus::Different);
    EXPECT_EQ(link_pair("t1", "a", false, true), EntryStatus::Different);
    // Neither target readable counts as equal, one of them as different.
    EXPECT_EQ(link_pair("gone1", "gone2", true, true), EntryStatus::Same);
    EXPECT_EQ(link_pair("a", "gone2", true, true), EntryStatus::Different);
}

// Repeated and trailing slashes add no component and are ignored, while a leading slash and letter
// case do matter.
TEST(Links, TargetsCompareByComponents) {
    EXPECT_TRUE(same_link_target("a/b", "a/b/"));
    EXPECT_TRUE(same_link_target("a//b", "a/b"));
    EXPECT_FALSE(same_link_target("/a/b", "a/b"));
    EXPECT_FALSE(same_link_target("a/B", "a/b"));
    // On Linux a backslash is part of a name.
    EXPECT_FALSE(same_link_target("a\\b", "a/b"));
}

TEST(FileCrc32, MatchesZlibOverBlocks) {
    TempDir dir;
    write_file(dir.file("empty"), "");
    auto empty = file_crc32(dir.file("empty"));
    ASSERT_TRUE(empty);
    // The CRC-32 of no data is 0, so an empty file gives a valid result and not an error.
    EXPECT_EQ(*empty, 0u);

    write_file(dir.file("check"), "123456789");
    // The standard check value of CRC-32 for the digits 1 to 9.
    EXPECT_EQ(*file_crc32(dir.file("check")), 0xCBF43926u);

    std::string big(200000, '\0');
    // The i / 300 term shifts the pattern as it goes, so the data do not simply repeat every 256
    // bytes and a skipped or reordered block would change the checksum.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 300);
    write_file(dir.file("big"), big);
    auto crc = file_crc32(dir.file("big"));
    ASSERT_TRUE(crc);
    // The reference runs zlib once over the whole buffer, so a file read piecewise has to carry
    // its checksum from one piece to the next.
    EXPECT_EQ(*crc, crc32(0, reinterpret_cast<const Bytef*>(big.data()), static_cast<uInt>(big.size())));

    auto missing = file_crc32(dir.file("none"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, IoErrorKind::NotFound);
}

TEST(FilesEqualBytes, SizesBlocksAndErrors) {
    TempDir dir;
    // Three stretches of 64 KiB plus 17 bytes, so the comparison must also handle a partial tail.
    std::string big(3 * 65536 + 17, 'x');
    write_file(dir.file("a"), big);
    write_file(dir.file("b"), big);
    std::string late = big;
    // Offset 131077 lies in the third 64 KiB stretch; a comparison that stopped early would call
    // the files equal.
    late[2 * 65536 + 5] = 'y';
    write_file(dir.file("c"), late);
    // One byte shorter but otherwise the same letters, so only the length tells it apart from a.
    write_file(dir.file("short"), big.substr(1));
    write_file(dir.file("e1"), "");
    write_file(dir.file("e2"), "");

    EXPECT_TRUE(*files_equal_bytes(dir.file("a"), dir.file("b")));
    EXPECT_FALSE(*files_equal_bytes(dir.file("a"), dir.file("c")));
    EXPECT_FALSE(*files_equal_bytes(dir.file("a"), dir.file("short")));
    EXPECT_TRUE(*files_equal_bytes(dir.file("e1"), dir.file("e2")));

    auto missing = files_equal_bytes(dir.file("none"), dir.file("a"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, IoErrorKind::NotFound);
    // The folder comes second, after a readable file, so errors on the right side must be reported
    // as well.
    auto folder = files_equal_bytes(dir.file("a"), dir.path());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().kind, IoErrorKind::IsADirectory);
}

}  // namespace
}  // namespace miravel
