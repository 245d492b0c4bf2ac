/*
 * Checks folder listing and link reading against real entries made in a temporary folder. Each
 * listing is searched by name, so the order of its entries does not matter. Links are described as
 * links and never as what they point to, and failures are told apart by kind.
 */
#include "platform/dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/link_target.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

using test::TempDir;
using test::write_file;

// Returns null for an absent name. The pointer leads into the vector, so the listing must outlive
// it.
const DirEntry* find(const std::vector<DirEntry>& v, const std::string& name) {
    auto it = std::find_if(v.begin(), v.end(), [&](const DirEntry& e) { return e.name == name; });
    return it == v.end() ? nullptr : &*it;
}

TEST(ReadDirectory, EntriesWithTheirKindSizeAndTime) {
    TempDir dir;
    write_file(dir.file("file.txt"), "12345");
    fs::create_directory(dir.file("sub"));
    // The target "sub" is relative to the folder that holds the link, so this link does resolve,
    // while "dangling" does not.
    fs::create_directory_symlink("sub", dir.file("to_sub"));
    fs::create_symlink("missing", dir.file("dangling"));
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // The first entry is the access time and the second the modification time. They differ so that
    // reading the wrong one fails.
    struct timespec times[2] = {{1600000000, 500}, {1600000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("file.txt").c_str(), times, 0), 0);

    auto listing = read_directory(dir.path());
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->size(), 5u);
    EXPECT_FALSE(find(*listing, "."));
    EXPECT_FALSE(find(*listing, ".."));

    const DirEntry* f = find(*listing, "file.txt");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->is_regular);
    EXPECT_FALSE(f->is_dir);
    EXPECT_EQ(f->size, 5u);
    // Ticks are 100 ns, so a second is 10000000 of them. The 123456789 ns become 1234567 ticks,
    // with the remainder cut off.
    EXPECT_EQ(f->modified, kUnixEpochTicks + 1600000000LL * 10000000 + 1234567);

    const DirEntry* s = find(*listing, "sub");
    EXPECT_TRUE(s->is_dir);
    EXPECT_FALSE(s->is_link);

    const DirEntry* l = find(*listing, "to_sub");
    EXPECT_TRUE(l->is_link);
    // A link to a folder is not reported as a folder, so code that descends by is_dir does not
    // follow it.
    EXPECT_FALSE(l->is_dir);
    EXPECT_TRUE(find(*listing, "dangling")->is_link);

    const DirEntry* p = find(*listing, "pipe");
    // A FIFO is listed, but as neither a file nor a folder.
    EXPECT_FALSE(p->is_regular);
    EXPECT_FALSE(p->is_dir);
    EXPECT_EQ(p->size, 0u);
}

TEST(ReadDirectory, Failures) {
    TempDir dir;
    write_file(dir.file("f"), "x");
    auto missing = read_directory(dir.file("none"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, IoErrorKind::NotFound);
    auto file = read_directory(dir.file("f"));
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().kind, IoErrorKind::NotADirectory);
    EXPECT_TRUE(read_directory(dir.path())->size() == 1);
}

TEST(ReadLinkTarget, StoredTextNotResolved) {
    TempDir dir;
    // 300 characters are too many for one file name on common file systems but fine as link text,
    // so the target must come back whole without existing.
    std::string longname(300, 'n');
    fs::create_symlink("../a/./b", dir.file("l1"));
    fs::create_symlink(longname, dir.file("l2"));
    EXPECT_EQ(*read_link_target(dir.file("l1")), "../a/./b");
    EXPECT_EQ(*read_link_target(dir.file("l2")), longname);
    write_file(dir.file("plain"), "");
    // A plain file has no target, which is a failure and not an empty text.
    EXPECT_FALSE(read_link_target(dir.file("plain")));
}

}  // namespace
}  // namespace miravel
