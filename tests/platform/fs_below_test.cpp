#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs.h"
#include "platform/link_target.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

using test::TempDir;
using test::write_file;

// root/a/b/f, with root itself reached through a link (which is allowed:
// the user chose it) and a link a/elo -> outside folder holding f.
class Below : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.file("real/a/b"));
        fs::create_directories(dir.file("fora"));
        write_file(dir.file("real/a/b/f"), "dentro");
        write_file(dir.file("fora/f"), "fora");
        fs::create_directory_symlink(dir.file("real"), dir.file("root"));
        fs::create_directory_symlink(dir.file("fora"), dir.file("real/a/elo"));
        fs::create_symlink("b/f", dir.file("real/a/ponte"));
    }
    TempDir dir;
    std::string root(const std::string& rel) const { return dir.file("root/" + rel); }
};

TEST_F(Below, LinksBelowTheRootAreNeverFollowed) {
    struct Case {
        std::string path;
        std::size_t levels;
        bool opens;
    } cases[] = {
        {root("a/b/f"), 2, true},
        {root("a/b/f") + "/", 2, true},  // a trailing slash is no extra level
        {root("a/elo/f"), 2, false},     // through a link to an outside folder
        {root("a/elo/f"), 0, true},      // the caller chose to follow that far
        {root("a/ponte"), 1, false},     // the item itself is a link
        {"/", 0, false},                 // no name to open
        {dir.file("real/a/b/f"), 9, false},  // more levels than the path has
    };
    for (const Case& c : cases) {
        auto f = InputFile::open_below(c.path, c.levels);
        EXPECT_EQ(bool(f), c.opens) << c.path << " " << c.levels;
    }
    auto f = InputFile::open_below(root("a/elo/f"), 2);
    ASSERT_FALSE(f);
    EXPECT_EQ(f.error().message, "o caminho passa por um link");

    auto meta = link_metadata_below(root("a/ponte"), 1);
    ASSERT_TRUE(meta);
    EXPECT_TRUE(meta->is_link);
    EXPECT_FALSE(link_metadata_below(root("a/elo/f"), 2));
    EXPECT_EQ(*read_link_target_below(root("a/ponte"), 1), "b/f");
    EXPECT_FALSE(read_link_target_below(root("a/elo/x"), 2));
}

TEST_F(Below, RelativePathsStartAtTheWorkingFolder) {
    const std::string here = fs::current_path();
    fs::current_path(dir.file("real"));
    auto inside = InputFile::open_below("a/b/f", 2);
    auto through = InputFile::open_below("a/elo/f", 2);
    fs::current_path(here);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(through);
}

}  // namespace
}  // namespace miravel
