#include "ui/widgets/icon.h"

#include <gtest/gtest.h>

#include <array>

namespace miravel {
namespace {

using Px = std::array<int, 4>;

Px pixel(const std::vector<std::uint8_t>& img, std::uint32_t n, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &img[(std::size_t{y} * n + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(Icon, CornersInteriorCardsAndEdges) {
    const std::uint32_t n = 128;
    const auto img = draw_icon(n);
    ASSERT_EQ(img.size(), std::size_t{n} * n * 4);

    const Px none{0, 0, 0, 0};
    for (auto [x, y] : {std::pair{0u, 0u}, {127u, 0u}, {0u, 127u}, {127u, 127u}, {1u, 64u}, {64u, 126u}})
        EXPECT_EQ(pixel(img, n, x, y), none) << x << "," << y;

    const Px dark{17, 59, 68, 255};
    EXPECT_EQ(pixel(img, n, 64, 20), dark);   // above the cards
    EXPECT_EQ(pixel(img, n, 64, 64), dark);   // between the cards
    EXPECT_EQ(pixel(img, n, 64, 110), dark);  // below the cards

    EXPECT_EQ(pixel(img, n, 38, 48), (Px{45, 212, 191, 255}));   // teal card
    EXPECT_EQ(pixel(img, n, 89, 48), (Px{251, 191, 36, 255}));   // amber card
    EXPECT_EQ(pixel(img, n, 38, 69), (Px{255, 255, 255, 255}));  // the thick white line
    EXPECT_EQ(pixel(img, n, 30, 41), dark);                      // line 1 of the left card

    // Half of the samples inside the square: its colour at half alpha.
    EXPECT_EQ(pixel(img, n, 64, 2), (Px{17, 59, 68, 128}));
    // One column of samples in the dark square, three in the teal card.
    EXPECT_EQ(pixel(img, n, 19, 48), (Px{38, 174, 160, 255}));

    EXPECT_TRUE(draw_icon(0).empty());
}

TEST(Icon, PremultipliedAndBack) {
    const auto straight = draw_icon(128);
    const auto pre = window_icon(128);
    ASSERT_EQ(pre.size(), straight.size());
    // Opaque and transparent pixels pass unchanged both ways.
    EXPECT_EQ(pixel(pre, 128, 64, 64), pixel(straight, 128, 64, 64));
    EXPECT_EQ(pixel(straight_alpha(pre), 128, 0, 0), (Px{0, 0, 0, 0}));
    // (17,59,68) at alpha 128 premultiplies to (9,30,34) and comes back close.
    EXPECT_EQ(pixel(pre, 128, 64, 2), (Px{9, 30, 34, 128}));
    EXPECT_EQ(pixel(straight_alpha(pre), 128, 64, 2), (Px{18, 60, 68, 128}));

    // c * 255 / a + 0.5, limited to 255 and cut.
    std::vector<std::uint8_t> px = {64, 200, 0, 128, 7, 8, 9, 0, 1, 2, 3, 255};
    EXPECT_EQ(straight_alpha(px), (std::vector<std::uint8_t>{128, 255, 0, 128, 7, 8, 9, 0, 1, 2, 3, 255}));
}

}  // namespace
}  // namespace miravel
