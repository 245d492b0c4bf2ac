#include "platform/mapped_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

using test::TempDir;
using test::write_file;

Bytes as_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(MapRegularFile, MapsWhatItCanAndReadsTheRest) {
    TempDir dir;
    const std::string text(100000, 'm');
    write_file(dir.file("big"), text);
    write_file(dir.file("empty"), "");

    auto big = map_regular_file(dir.file("big"), 1 << 20);
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->bytes.mapped());
    EXPECT_FALSE(big->over_cap);
    EXPECT_EQ(big->meta.size, text.size());
    EXPECT_TRUE(big->bytes == as_bytes(text));

    // Over the cap: the bytes stop at the cap and say so.
    auto capped = map_regular_file(dir.file("big"), 10);
    ASSERT_TRUE(capped);
    EXPECT_TRUE(capped->over_cap);
    EXPECT_EQ(capped->bytes.size(), 10u);

    auto empty = map_regular_file(dir.file("empty"), 1 << 20);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes.empty());

    // Folders, FIFOs and missing files are refused without blocking.
    fs::create_directory(dir.file("sub"));
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    EXPECT_EQ(map_regular_file(dir.file("sub"), 100).error().kind, IoErrorKind::IsADirectory);
    EXPECT_FALSE(map_regular_file(dir.file("pipe"), 100));
    EXPECT_FALSE(map_regular_file(dir.file("missing"), 100));
}

TEST(MapRegularFile, MovesKeepTheBytesAndAFileShortenedLaterReadsAsZeros) {
    TempDir dir;
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::string text(static_cast<std::size_t>(page) * 4, 'z');
    write_file(dir.file("f"), text);
    auto content = map_regular_file(dir.file("f"), 1 << 20);
    ASSERT_TRUE(content);
    ASSERT_TRUE(content->bytes.mapped());
    FileBytes moved = std::move(content->bytes);
    EXPECT_TRUE(content->bytes.empty());
    EXPECT_EQ(moved.size(), text.size());

    // Another program cuts the file to one page while it is mapped: the pages
    // past the new end read as zeros instead of ending the process.
    ASSERT_EQ(::truncate(dir.file("f").c_str(), page), 0);
    EXPECT_EQ(moved[0], 'z');
    std::size_t zeros = 0;
    for (std::size_t i = static_cast<std::size_t>(page); i < moved.size(); ++i) zeros += moved[i] == 0;
    EXPECT_EQ(zeros, moved.size() - static_cast<std::size_t>(page));

    // Bytes read into memory are file bytes too.
    FileBytes owned(as_bytes("abc"));
    EXPECT_FALSE(owned.mapped());
    EXPECT_TRUE(owned == as_bytes("abc"));
}

}  // namespace
}  // namespace miravel
