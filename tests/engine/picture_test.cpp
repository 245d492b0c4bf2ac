/*
 * Pins down the image and the counts that compare_pictures returns, and the pixels and messages of
 * load_picture. One-colour pictures are compared under chosen modes, tolerances and offsets, and
 * the result is checked against colours worked out by hand. A slow second implementation of the
 * same rules then processes random pictures, and both results must agree byte for byte. The last
 * test loads files written to a temporary folder.
 */
#include "engine/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/picture_codec.h"
#include "support/test_support.h"

namespace miravel {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

// The width is widened to size_t before multiplying, so the byte count is not computed in 32 bits.
PictureData filled(std::uint32_t w, std::uint32_t h, Pixel c) {
    PictureData p{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = c[i % 4];
    return p;
}

// Rows follow one another without padding: in a picture 4 wide, (3, 2) is pixel 2 * 4 + 3 = 11, at
// byte 44. Nothing checks x and y, so callers must know the size.
Pixel at(const PictureData& p, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* q = &p.pixels[(std::size_t{y} * p.width + x) * 4];
    return {q[0], q[1], q[2], q[3]};
}

PictureDiffOptions with_mode(PictureMode mode, std::uint8_t tolerance = 25) {
    PictureDiffOptions o;
    o.mode = mode;
    o.tolerance = tolerance;
    return o;
}

constexpr Pixel kClear{0, 0, 0, 0};

// Blend mode returns equal inputs unchanged whatever the weight, since (v * w + v * (100 - w)) /
// 100 = v, so the default weight does not matter here.
TEST(ComparePictures, IdenticalPicturesAreGreyOrBlack) {
    PictureData a = filled(4, 3, {100, 150, 200, 255});
    // luma = (30*100 + 59*150 + 11*200) / 100 = 140; grey = 140 / 3 + 40 = 86.
    struct Case {
        PictureMode mode;
        Pixel colour;
    } cases[] = {{PictureMode::Tolerance, {86, 86, 86, 255}},
                 {PictureMode::Interval, {0, 0, 0, 255}},
                 {PictureMode::Blend, {100, 150, 200, 255}}};
    for (const auto& c : cases) {
        PictureDiff d = compare_pictures(a, a, with_mode(c.mode));
        EXPECT_EQ(d.equal, 12u);
        EXPECT_EQ(d.tolerated, 0u);
        EXPECT_EQ(d.differing, 0u);
        // A fatal check, because at() would index outside the buffer of a smaller image.
        ASSERT_EQ(d.image.width, 4u);
        ASSERT_EQ(d.image.height, 3u);
        for (std::uint32_t y = 0; y < 3; ++y)
            for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(at(d.image, x, y), c.colour);
    }
}

// Alpha counts like the colour channels: 252 against 255 is a difference of 3, tolerated at 5 and
// differing at 2. The limit is inclusive, as 255 at tolerance 255 shows. With luma 140 the strong
// channel is 140 / 2 + 120 = 190. Interval colours depend on the difference alone, not on whether
// it is tolerated.
TEST(ComparePictures, ToleranceClassifiesByLargestChannelDifference) {
    const Pixel base{100, 150, 200, 255};
    struct Case {
        Pixel right;
        std::uint8_t tolerance;
        bool ignore;
        PictureMode mode;
        const char* expect;  // "equal", "tolerated" or "differing"
        Pixel colour;
    } cases[] = {
        {{100, 150, 200, 252}, 5, false, PictureMode::Tolerance, "tolerated", {40, 80, 190, 255}},
        {{100, 150, 200, 252}, 5, true, PictureMode::Tolerance, "tolerated", {86, 86, 86, 255}},
        {{100, 150, 200, 252}, 2, false, PictureMode::Tolerance, "differing", {190, 30, 30, 255}},
        {{100, 150, 200, 252}, 2, true, PictureMode::Tolerance, "differing", {190, 30, 30, 255}},
        {{0, 0, 0, 0}, 255, false, PictureMode::Tolerance, "tolerated", {40, 80, 190, 255}},
        {{101, 150, 200, 255}, 0, false, PictureMode::Interval, "differing", {60, 60, 0, 255}},
        {{101, 150, 200, 255}, 25, false, PictureMode::Interval, "tolerated", {60, 60, 0, 255}},
        // d = 200: 60 + 200 * 195 / 255 = 212.
        {{100, 150, 0, 255}, 25, false, PictureMode::Interval, "differing", {212, 212, 0, 255}},
        {{100, 150, 200, 0}, 25, false, PictureMode::Interval, "differing", {255, 255, 0, 255}},
    };
    for (const auto& c : cases) {
        PictureDiffOptions o = with_mode(c.mode, c.tolerance);
        o.ignore_tolerated = c.ignore;
        PictureDiff d = compare_pictures(filled(1, 1, base), filled(1, 1, c.right), o);
        // Picking the first non-zero count is enough because the next check requires the three
        // counts to add up to 1.
        std::string got = d.equal ? "equal" : d.tolerated ? "tolerated" : "differing";
        EXPECT_EQ(got, c.expect) << int(c.tolerance);
        EXPECT_EQ(d.equal + d.tolerated + d.differing, 1u);
        EXPECT_EQ(at(d.image, 0, 0), c.colour) << int(c.tolerance) << " " << c.expect;
    }
}

// The right picture sits at (10, -5), so the canvas starts at row -5: width 10 + 100 = 110, height
// 100 + 5 = 105. The overlap is 90 x 95 = 8550 positions, which leaves 1450 one-sided pixels per
// picture. They count as differing even at tolerance 255.
TEST(ComparePictures, OffsetBuildsTheCanvasOfBothPlacements) {
    PictureData a = filled(100, 100, {10, 20, 30, 255});
    PictureDiffOptions o = with_mode(PictureMode::Tolerance, 255);
    o.offset_x = 10;
    o.offset_y = -5;
    PictureDiff d = compare_pictures(a, a, o);
    ASSERT_EQ(d.image.width, 110u);
    ASSERT_EQ(d.image.height, 105u);
    EXPECT_EQ(d.equal, 90u * 95u);
    EXPECT_EQ(d.tolerated, 0u);
    EXPECT_EQ(d.differing, 2u * (10000u - 90u * 95u));
    // luma 18: one-sided red is (129, 30, 30); equal grey is 46.
    const Pixel red{129, 30, 30, 255}, grey{46, 46, 46, 255};
    EXPECT_EQ(at(d.image, 0, 4), kClear);      // top-left corner: neither
    EXPECT_EQ(at(d.image, 9, 0), kClear);
    EXPECT_EQ(at(d.image, 0, 5), red);         // the left picture starts at row 5
    EXPECT_EQ(at(d.image, 10, 0), red);        // the right picture starts at column 10
    EXPECT_EQ(at(d.image, 10, 5), grey);
    EXPECT_EQ(at(d.image, 109, 99), red);
    EXPECT_EQ(at(d.image, 100, 100), kClear);  // bottom-right corner: neither
    EXPECT_EQ(at(d.image, 109, 104), kClear);
    EXPECT_EQ(at(d.image, 99, 104), red);
}

// An offset of 20000 is reduced to 12000. The canvas would then need 12001 columns but gets 12000,
// so the right pixel at column 12000 falls outside.
TEST(ComparePictures, CanvasIsClampedAndCutPositionsAreNotCounted) {
    PictureData dot = filled(1, 1, {1, 2, 3, 255});
    PictureDiffOptions far = with_mode(PictureMode::Interval);
    far.offset_x = 20000;
    PictureDiffOptions edge = far;
    edge.offset_x = 12000;
    PictureDiff a = compare_pictures(dot, dot, far), b = compare_pictures(dot, dot, edge);
    EXPECT_EQ(a.image.width, 12000u);
    EXPECT_EQ(a.image.pixels, b.image.pixels);
    EXPECT_EQ(a.differing, 1u);  // the right pixel lies past the cut
    EXPECT_EQ(a.equal + a.tolerated, 0u);

    PictureDiffOptions up = far;
    up.offset_x = 0;
    // -30000 becomes -12000, and the right picture now sets the top edge: its pixel lands in row
    // 0, the left one in row 12000, just past the last row. One-sided pixels have difference 255,
    // hence 60 + 255 * 195 / 255 = 255.
    up.offset_y = -30000;
    PictureDiff c = compare_pictures(dot, dot, up);
    EXPECT_EQ(c.image.height, 12000u);
    EXPECT_EQ(at(c.image, 0, 0), (Pixel{255, 255, 0, 255}));  // the right pixel at the top
    EXPECT_EQ(c.differing, 1u);                                 // the left one is cut off

    PictureData wide = filled(8000, 2, {5, 5, 5, 255});
    PictureDiffOptions side = with_mode(PictureMode::Tolerance);
    // Side by side the pictures need 16000 columns and get 12000: 8000 from the left and 4000 from
    // the right, in two rows.
    side.offset_x = 8000;
    PictureDiff w = compare_pictures(wide, wide, side);
    EXPECT_EQ(w.image.width, 12000u);
    EXPECT_EQ(w.differing, 2u * 12000u);
    EXPECT_EQ(at(w.image, 11999, 1)[3], 255);
}

// The canvas is at least 1 x 1 even with nothing to draw. Its pixel belongs to neither picture, so
// it stays transparent and is not counted.
TEST(ComparePictures, EmptyPicturesGiveOneTransparentPixel) {
    PictureData none;
    for (PictureMode m : {PictureMode::Tolerance, PictureMode::Interval, PictureMode::Blend}) {
        PictureDiff d = compare_pictures(none, none, with_mode(m));
        EXPECT_EQ(d.image.width, 1u);
        EXPECT_EQ(d.image.height, 1u);
        EXPECT_EQ(at(d.image, 0, 0), kClear);
        EXPECT_EQ(d.equal + d.tolerated + d.differing, 0u);
    }
    // Against an empty side every pixel is one-sided.
    PictureDiff d = compare_pictures(filled(3, 2, {9, 9, 9, 255}), none, with_mode(PictureMode::Tolerance, 255));
    EXPECT_EQ(d.differing, 6u);
}

// Shifted by one, the columns are left only, overlap and right only. A missing side counts as zero
// in each channel, alpha included: at weight 25 the right-only alpha is 255 * 75 / 100 = 191. A
// weight of 150 acts as 100.
TEST(ComparePictures, BlendWeighsTheLeftPicture) {
    PictureData left = filled(2, 1, {200, 100, 0, 255});
    PictureData right = filled(2, 1, {0, 100, 200, 255});
    struct Case {
        std::uint8_t weight;
        Pixel overlap, right_only;
    } cases[] = {
        {100, {200, 100, 0, 255}, kClear},
        {150, {200, 100, 0, 255}, kClear},
        {0, {0, 100, 200, 255}, {0, 100, 200, 255}},
        {25, {50, 100, 150, 255}, {0, 75, 150, 191}},
    };
    for (const auto& c : cases) {
        PictureDiffOptions o = with_mode(PictureMode::Blend);
        o.blend_left = c.weight;
        o.offset_x = 1;
        PictureDiff d = compare_pictures(left, right, o);
        ASSERT_EQ(d.image.width, 3u);
        EXPECT_EQ(at(d.image, 1, 0), c.overlap) << int(c.weight);
        EXPECT_EQ(at(d.image, 2, 0), c.right_only) << int(c.weight);
        EXPECT_EQ(d.differing, 3u);  // counts do not depend on the mode
    }
}

// The stated size needs 64 bytes but the buffer has 32. The canvas keeps the stated size, while
// rows 2 and 3 are treated as covered by neither picture.
TEST(ComparePictures, ShortPixelBufferIsNotReadPastItsEnd) {
    PictureData broken{4, 4, std::vector<std::uint8_t>(4 * 4 * 2, 7)};  // two rows of four
    PictureDiff d = compare_pictures(broken, broken, with_mode(PictureMode::Tolerance));
    EXPECT_EQ(d.image.width, 4u);
    EXPECT_EQ(d.image.height, 4u);
    EXPECT_EQ(d.equal, 8u);
    EXPECT_EQ(at(d.image, 0, 3), kClear);
}

// The rules written out pixel by pixel, checked against the fast paths on
// pictures of odd widths with random pixels, offsets and settings.
struct Reference {
    PictureData image;
    std::uint64_t equal = 0, tolerated = 0, differing = 0;
};

// Decides each canvas position from the two source pixels found there, independent of its
// neighbours. It trusts width and height, so both buffers must have their full size.
Reference reference(const PictureData& L, const PictureData& R, const PictureDiffOptions& o) {
    const long dx = std::clamp<long>(o.offset_x, -12000, 12000), dy = std::clamp<long>(o.offset_y, -12000, 12000);
    // The canvas origin in the left picture's coordinates, zero or negative: with dy = -5, canvas
    // row 0 is row -5 of the left picture.
    const long ox = std::min(0L, dx), oy = std::min(0L, dy);
    const long W = std::clamp<long>(std::max<long>(L.width, dx + R.width) - ox, 1, 12000);
    const long H = std::clamp<long>(std::max<long>(L.height, dy + R.height) - oy, 1, 12000);
    Reference out;
    out.image = PictureData{std::uint32_t(W), std::uint32_t(H), std::vector<std::uint8_t>(W * H * 4, 0)};
    const int w = std::min<int>(o.blend_left, 100);
    for (long y = 0; y < H; ++y) {
        for (long x = 0; x < W; ++x) {
            const long cx = x + ox, cy = y + oy;
            const std::uint8_t* l = (cx >= 0 && cx < long(L.width) && cy >= 0 && cy < long(L.height))
                                        ? &L.pixels[(cy * L.width + cx) * 4]
                                        : nullptr;
            const long rx = cx - dx, ry = cy - dy;
            const std::uint8_t* r = (rx >= 0 && rx < long(R.width) && ry >= 0 && ry < long(R.height))
                                        ? &R.pixels[(ry * R.width + rx) * 4]
                                        : nullptr;
            if (!l && !r) continue;
            int d = 255;
            if (l && r) {
                d = 0;
                for (int k = 0; k < 4; ++k) d = std::max(d, std::abs(l[k] - r[k]));
            }
            const bool two = l && r;
            // Both sides must be present before the tolerance applies; otherwise the 255 of a
            // one-sided pixel would pass at tolerance 255.
            const std::string kind = two && d == 0 ? "eq" : two && d <= o.tolerance ? "tol" : "diff";
            (kind == "eq" ? out.equal : kind == "tol" ? out.tolerated : out.differing)++;
            const std::uint8_t* s = l ? l : r;
            // The weights add up to 100, so luma stays within 0 to 255 and the strongest colour
            // derived from it is 255 / 2 + 120 = 247.
            const int luma = (30 * s[0] + 59 * s[1] + 11 * s[2]) / 100;
            std::array<int, 4> px{};
            if (o.mode == PictureMode::Tolerance) {
                const int g = luma / 3 + 40;
                if (kind == "eq" || (kind == "tol" && o.ignore_tolerated)) px = {g, g, g, 255};
                else if (kind == "tol") px = {40, 80, luma / 2 + 120, 255};
                else px = {luma / 2 + 120, 30, 30, 255};
            } else if (o.mode == PictureMode::Interval) {
                const int v = kind == "eq" ? 0 : 60 + d * 195 / 255;
                px = {v, v, 0, 255};
            } else {
                for (int k = 0; k < 4; ++k) px[k] = ((l ? l[k] : 0) * w + (r ? r[k] : 0) * (100 - w)) / 100;
            }
            for (int k = 0; k < 4; ++k) out.image.pixels[(y * W + x) * 4 + k] = std::uint8_t(px[k]);
        }
    }
    return out;
}

TEST(ComparePictures, MatchesThePixelRulesOnRandomPictures) {
    std::uint32_t seed = 12345;
    auto next = [&] {
        // Unsigned arithmetic wraps by definition. The low eight bits are dropped because they
        // repeat quickly in this kind of generator.
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    auto random_picture = [&](std::uint32_t w, std::uint32_t h) {
        PictureData p{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
        for (auto& b : p.pixels) b = std::uint8_t(next());
        return p;
    };
    bool seen_equal = false, seen_tolerated = false;
    // The round number selects the kind of pair (round % 3), the mode (round / 3 % 3) and the use
    // of offsets (round % 2): 18 combinations, each run twice.
    for (int round = 0; round < 36; ++round) {
        PictureData a = random_picture(5 + next() % 40, 1 + next() % 20);
        PictureData b = round % 3 == 0 ? a : random_picture(5 + next() % 40, 1 + next() % 20);
        if (round % 3 == 1) {
            b = a;  // small changes keep some pixels equal and some tolerated
            // Moves on by 1 to 7 bytes and adds 0 to 8. The byte wraps, so 250 + 8 becomes 2, a
            // difference far above the tolerances used here.
            for (std::size_t i = 0; i < b.pixels.size(); i += 1 + next() % 7) b.pixels[i] += std::uint8_t(next() % 9);
        }
        PictureDiffOptions o;
        o.mode = PictureMode(round / 3 % 3);
        o.tolerance = std::uint8_t(next() % 12);
        o.blend_left = std::uint8_t(next() % 130);
        o.ignore_tolerated = next() % 2;
        if (round % 2) {
            o.offset_x = int(next() % 21) - 10;
            o.offset_y = int(next() % 11) - 5;
        }
        PictureDiff got = compare_pictures(a, b, o);
        Reference want = reference(a, b, o);
        ASSERT_EQ(got.image.width, want.image.width) << round;
        ASSERT_EQ(got.image.height, want.image.height) << round;
        EXPECT_EQ(got.image.pixels, want.image.pixels) << round;
        EXPECT_EQ(got.equal, want.equal) << round;
        EXPECT_EQ(got.tolerated, want.tolerated) << round;
        EXPECT_EQ(got.differing, want.differing) << round;
        seen_equal |= got.equal > 0;
        seen_tolerated |= got.tolerated > 0;
    }
    // Without this the test could pass while the equal or tolerated branch was never reached.
    EXPECT_TRUE(seen_equal && seen_tolerated);
}

// The whole message is compared, path included. Unreadable content and an oversized picture share
// one reason; a missing file and a folder each have their own.
TEST(LoadPicture, MessagesNameThePathAndTheReason) {
    test::TempDir dir;
    // Alpha is 0x80 too, so colours multiplied by alpha while loading would come back as other
    // bytes.
    std::vector<std::uint8_t> rgba(3 * 2 * 4, 0x80);
    auto png = encode_png(3, 2, rgba.data());
    ASSERT_TRUE(png.ok());
    test::write_file(dir.file("ok.png"), std::string(png->begin(), png->end()));
    auto ok = load_picture(dir.file("ok.png"));
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(ok->width, 3u);
    EXPECT_EQ(ok->height, 2u);
    EXPECT_EQ(ok->pixels, rgba);

    std::vector<std::uint8_t> wide(12001 * 10 * 4, 0xFF);
    auto big = encode_png(12001, 10, wide.data());
    ASSERT_TRUE(big.ok());
    test::write_file(dir.file("wide.png"), std::string(big->begin(), big->end()));
    test::write_file(dir.file("text.png"), "não sou uma imagem\n");

    const std::string content = "formato não reconhecido, arquivo danificado ou imagem grande demais";
    struct Case {
        std::string path, reason;
    } cases[] = {
        {dir.file("text.png"), content},
        {dir.file("wide.png"), content},
        {dir.file("missing.png"), "arquivo ou pasta não encontrado"},
        {dir.path(), "o caminho é uma pasta, não um arquivo"},
    };
    for (const auto& c : cases) {
        auto r = load_picture(c.path);
        ASSERT_FALSE(r.ok()) << c.path;
        EXPECT_EQ(r.error(), "Não foi possível abrir a imagem " + c.path + ": " + c.reason);
    }
}

}  // namespace
}  // namespace miravel
