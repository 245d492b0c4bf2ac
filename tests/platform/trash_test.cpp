/*
 * Moves items into a private trash and checks what arrives there, going through the real trash of
 * the platform. The fixture points the process at that trash before the first move, and
 * trashed_path then finds an item again through its .trashinfo record. The trash outlives a single
 * test, so a test that disturbs it has to put it back.
 */
#include "platform/trash.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/trash_home.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

class TrashTest : public ::testing::Test {
protected:
    // Runs before the body's first move_to_trash, so HOME and XDG_DATA_HOME are set by the time
    // GIO reads them.
    void SetUp() override { test_trash_dir = test::test_trash(); }
    std::string test_trash_dir;
    test::TempDir dir;
};

TEST_F(TrashTest, FileFolderAndLinkGoToTheTrashWithTheirInfo) {
    test::write_file(dir.file("a.txt"), "conteúdo");
    fs::create_directories(dir.file("pasta/sub"));
    test::write_file(dir.file("pasta/sub/b"), "b");
    test::write_file(dir.file("alvo"), "alvo");
    fs::create_symlink(dir.file("alvo"), dir.file("link"));

    for (const char* name : {"a.txt", "pasta", "link"}) {
        ASSERT_TRUE(move_to_trash(dir.file(name))) << name;
        // symlink_status looks at the entry itself; plain exists would follow the link to its
        // target.
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file(name)))) << name;
    }
    // The trash is the one this process was pointed at.
    const std::string a = test::trashed_path(dir.file("a.txt"));
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(fs::path(a).parent_path(), fs::path(test_trash_dir) / "files");
    EXPECT_EQ(test::read_file(a), "conteúdo");
    EXPECT_EQ(test::read_file(test::trashed_path(dir.file("pasta")) + "/sub/b"), "b");
    // A link is trashed as a link; its target stays.
    const std::string link = test::trashed_path(dir.file("link"));
    ASSERT_FALSE(link.empty());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::read_file(dir.file("alvo")), "alvo");
}

TEST_F(TrashTest, FailureLeavesTheItemAndGivesTheFacilitysText) {
    EXPECT_FALSE(move_to_trash(dir.file("nada")).ok());

    // A trash that cannot be created: the item stays where it was.
    test::write_file(dir.file("f"), "f");
    // When this test runs alone the trash may not exist yet, and the rename needs a source.
    fs::create_directories(test_trash_dir);
    fs::rename(test_trash_dir, test_trash_dir + ".off");
    test::write_file(test_trash_dir, "");
    auto r = move_to_trash(dir.file("f"));
    // Restored before the assertions, since a failing ASSERT returns at once and would leave later
    // tests without their trash.
    fs::remove(test_trash_dir);
    fs::rename(test_trash_dir + ".off", test_trash_dir);
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.error().empty());
    EXPECT_EQ(test::read_file(dir.file("f")), "f");
}

}  // namespace
}  // namespace miravel
