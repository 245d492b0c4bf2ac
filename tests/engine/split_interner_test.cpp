#include "engine/split_interner.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace miravel {
namespace {

// Whatever the number of parts, ids are equal exactly when keys are, stay
// below size(), are found again, and name the part the key's hash chose.
TEST(SplitInterner, IdsAreEqualExactlyWhenKeysAre) {
    std::vector<std::string> texts;
    for (int i = 0; i < 6000; ++i) texts.push_back(fmt::format("k{}", (i * 7) % 1700));
    for (std::size_t parts : {1u, 3u, 8u}) {
        SCOPED_TRACE(parts);
        SplitInterner<std::string_view, std::hash<std::string_view>> table(parts);
        std::map<std::string_view, std::uint32_t> id_of;
        std::set<std::uint32_t> ids;
        for (const std::string& t : texts) {
            const std::uint32_t id = table.intern(t);
            const auto [it, fresh] = id_of.emplace(t, id);
            if (fresh) {
                EXPECT_TRUE(ids.insert(id).second) << t << " took an id already given";
            } else {
                EXPECT_EQ(id, it->second) << t;
            }
        }
        EXPECT_EQ(ids.size(), 1700u);
        for (const auto& [key, id] : id_of) {
            EXPECT_LT(id, table.size());
            EXPECT_EQ(table.find(key), id);
            EXPECT_EQ(table.part_of_id(id), table.part_of(table.hash_of(key)));
            EXPECT_EQ(table.id(table.part_of_id(id), table.number_of_id(id)), id);
        }
        EXPECT_EQ(table.find("absent"), table.kNotFound);
        // Few gaps: the parts hold about as many keys each.
        EXPECT_LT(table.size(), 1700u + 1700u / 4);
    }
}

}  // namespace
}  // namespace miravel
