#include "engine/crlf.h"

#include <gtest/gtest.h>

namespace miravel {
namespace {

TEST(NormalizeCrlf, OnlyPairsBecomeLineFeeds) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb", "a\rb"},           // a lone CR is a line ending of its own
        {"a\r\r\nb", "a\r\nb"},     // the first CR has no LF after it
        {"a\n\rb", "a\n\rb"},
        {"\r", "\r"},
        {"\r\n\r\n", "\n\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_crlf(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace miravel
