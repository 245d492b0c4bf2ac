#include "engine/unicode.h"

#include <gtest/gtest.h>

namespace miravel {
namespace {

TEST(ToLowerUnicode, FullMapping) {
    EXPECT_EQ(to_lower_unicode("ABC xyz"), "abc xyz");
    EXPECT_EQ(to_lower_unicode("ÁGATA Ção"), "ágata ção");
    // U+0130 lower-cases to i followed by a combining dot in the full mapping.
    EXPECT_EQ(to_lower_unicode("\xC4\xB0"), "i\xCC\x87");
    EXPECT_EQ(to_lower_unicode("ΣΑΣ"), "σας");
}

TEST(IsWhiteSpace, Property) {
    EXPECT_TRUE(is_white_space(U' '));
    EXPECT_TRUE(is_white_space(U'\t'));
    EXPECT_TRUE(is_white_space(0x00A0));
    EXPECT_TRUE(is_white_space(0x3000));
    EXPECT_FALSE(is_white_space(U'a'));
    EXPECT_FALSE(is_white_space(0x200B));  // zero width space is not White_Space
}

}  // namespace
}  // namespace miravel
