/*
 * Tries the folder, file time and symlink operations on real files in a temporary folder, then
 * uses std::filesystem or file_metadata to confirm what changed and, after a refusal, what stayed.
 */
#include "platform/folder_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/file_times.h"
#include "platform/fs.h"
#include "platform/symlink.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

TEST(FolderOps, EmptinessAndRemoval) {
    test::TempDir dir;
    fs::create_directories(dir.file("vazia"));
    fs::create_directories(dir.file("cheia"));
    // The one entry is a dot-file, so hidden names must count as content.
    test::write_file(dir.file("cheia/.oculto"), "x");

    EXPECT_TRUE(*folder_is_empty(dir.file("vazia")));
    EXPECT_FALSE(*folder_is_empty(dir.file("cheia")));
    EXPECT_EQ(folder_is_empty(dir.file("nada")).error().kind, IoErrorKind::NotFound);
    EXPECT_EQ(folder_is_empty(dir.file("cheia/.oculto")).error().kind, IoErrorKind::NotADirectory);

    auto kept = remove_directory(dir.file("cheia"));
    ASSERT_FALSE(kept.ok());
    EXPECT_EQ(kept.error().kind, IoErrorKind::DirectoryNotEmpty);
    EXPECT_TRUE(fs::exists(dir.file("cheia/.oculto")));
    EXPECT_TRUE(remove_directory(dir.file("vazia")).ok());
    EXPECT_FALSE(fs::exists(dir.file("vazia")));
}

TEST(FolderOps, ModifiedTimeIsSetToTheTick) {
    test::TempDir dir;
    test::write_file(dir.file("f"), "x");
    // 2001-09-09 01:46:40.1234567 UTC, and one tick before 1970.
    for (FileTime t : {kUnixEpochTicks + FileTime{10000000000000000} + 1234567, kUnixEpochTicks - 1}) {
        // A second holds 10,000,000 ticks, so one tick before 1970 is second -1 plus 999,999,900
        // ns. Rounding the seconds toward zero would leave a negative nanosecond part, which a
        // timespec does not allow.
        ASSERT_TRUE(set_modified_time(dir.file("f"), t).ok());
        EXPECT_EQ(file_metadata(dir.file("f"))->modified, t);
    }
    EXPECT_FALSE(set_modified_time(dir.file("nada"), kUnixEpochTicks).ok());
}

TEST(FolderOps, SymlinkKeepsItsTargetTextAndNeverOverwrites) {
    test::TempDir dir;
    // The target does not exist: a link stores text, so it must be neither checked nor resolved.
    ASSERT_TRUE(create_symlink("../sem/alvo", dir.file("l")).ok());
    EXPECT_EQ(fs::read_symlink(dir.file("l")).string(), "../sem/alvo");
    test::write_file(dir.file("f"), "x");
    EXPECT_EQ(create_symlink("alvo", dir.file("f")).error().kind, IoErrorKind::AlreadyExists);
    EXPECT_EQ(test::read_file(dir.file("f")), "x");
}

}  // namespace
}  // namespace miravel
