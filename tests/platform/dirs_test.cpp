/*
 * Runs create_directories in a fresh temporary folder and checks both its result and what
 * std::filesystem then finds on disk.
 */
#include "platform/dirs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

TEST(CreateDirectories, MakesEveryMissingFolder) {
    test::TempDir tmp;
    const std::string deep = tmp.file("a/b/c/d");
    ASSERT_TRUE(create_directories(deep).ok());
    EXPECT_TRUE(fs::is_directory(deep));
    // Existing folders, also reached through "." and "..", are fine.
    EXPECT_TRUE(create_directories(deep).ok());
    EXPECT_TRUE(create_directories(tmp.file("a/b/../b/./c/")).ok());
    // a/x does not exist here, yet the call must succeed and a/y must appear; whether a/x is made
    // on the way is left open.
    EXPECT_TRUE(create_directories(tmp.file("a/x/../y")).ok());
    EXPECT_TRUE(fs::is_directory(tmp.file("a/y")));
    // A link to a folder counts as the folder.
    fs::create_directory_symlink(tmp.file("a"), tmp.file("link"));
    EXPECT_TRUE(create_directories(tmp.file("link/b/e")).ok());
    EXPECT_TRUE(fs::is_directory(tmp.file("a/b/e")));
}

TEST(CreateDirectories, AFileInTheWayIsAnError) {
    test::TempDir tmp;
    test::write_file(tmp.file("f"), "x");
    // The file blocks as the last name, as the parent and two levels up, and the error kind must
    // be the same each time.
    for (const std::string& path : {tmp.file("f"), tmp.file("f/sub"), tmp.file("f/sub/deeper")}) {
        auto r = create_directories(path);
        ASSERT_FALSE(r.ok()) << path;
        EXPECT_EQ(r.error().kind, IoErrorKind::NotADirectory) << path;
    }
    EXPECT_TRUE(fs::is_regular_file(tmp.file("f")));
}

}  // namespace
}  // namespace miravel
