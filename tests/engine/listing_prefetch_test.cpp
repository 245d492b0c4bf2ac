/*
 * Covers a prefetcher that is given folder paths through request and hands out their listings
 * through take. The first test compares each prefetched listing with a direct read_directory of
 * the same folder; the second destroys the prefetcher while requests are outstanding.
 */
#include "engine/listing_prefetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel {
namespace {

// Sorted because a directory yields its entries in no fixed order. The listing is dereferenced
// unchecked, so it must hold a value.
std::vector<std::string> names(const DirListing& l) {
    std::vector<std::string> out;
    for (const auto& e : *l) out.push_back(e.name);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ListingPrefetch, GivesEveryListingOnceWhateverTheOrder) {
    test::TempDir dir;
    std::vector<std::string> folders;
    for (int i = 0; i < 40; ++i) {
        std::string f = dir.file("f" + std::to_string(i));
        fs::create_directory(f);
        // Folder i gets i % 5 + 1 files: f7 holds x0, x1 and x2. Neighbouring folders differ in
        // count, which exposes a mixed-up listing.
        for (int j = 0; j <= i % 5; ++j) test::write_file(f + "/x" + std::to_string(j), "");
        folders.push_back(f);
    }
    ListingPrefetch prefetch(4);
    prefetch.request(folders);
    // Taken backwards, twice requested, and one never requested.
    prefetch.request({folders[3], folders[3]});
    for (int i = 39; i >= 0; --i) {
        DirListing l = prefetch.take(folders[static_cast<std::size_t>(i)]);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->size(), static_cast<std::size_t>(i % 5 + 1));
        EXPECT_EQ(names(l), names(read_directory(folders[static_cast<std::size_t>(i)])));
    }
    EXPECT_EQ(names(prefetch.take(dir.path())).size(), 40u);
    DirListing missing = prefetch.take(dir.file("none"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, IoErrorKind::NotFound);
}

TEST(ListingPrefetch, DroppedWithRequestsLeft) {
    test::TempDir dir;
    std::vector<std::string> many(200, dir.path());
    // Only index 150 becomes a real folder; the other 199 paths do not exist.
    for (int i = 0; i < 200; ++i) many[static_cast<std::size_t>(i)] += "/missing" + std::to_string(i);
    fs::create_directory(many[150]);
    ListingPrefetch prefetch(3);
    prefetch.request(many);
    DirListing one = prefetch.take(many[150]);
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->empty());
    // The rest is never taken: leaving scope must neither hang nor leak.
}

}  // namespace
}  // namespace miravel
