/*
 * Tests the picture comparison tab inside the application, using tiny PNG files whose pixel
 * differences can be worked out by hand, and then the texture upload by itself. open_pictures
 * opens a session as a new tab, and after a drawn frame the verdict, the counts and the textures
 * can be read. The harness's gui counts created and destroyed textures, and tests compare those
 * counts with a value taken beforehand. Settings are changed directly on the tab and take effect
 * in the next frame.
 */
#include <gtest/gtest.h>

#include "platform/picture_codec.h"
#include "support/test_support.h"
#include "ui/harness.h"
#include "ui/picture/picture.h"
#include "ui/core/sessions.h"
#include "ui/widgets/accessibility.h"

namespace miravel {
namespace {

using test::Headless;
using test::TempDir;
using test::write_file;

// Pixels are four bytes each, red, green, blue and alpha. Only a pointer reaches the encoder, so
// px must hold w * h * 4 bytes.
void write_png(const std::string& path, std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& px) {
    auto png = encode_png(w, h, px.data());
    ASSERT_TRUE(png.ok());
    write_file(path, std::string(png->begin(), png->end()));
}

// The new tab is the last in the list. The application owns it, so the reference must not be used
// after the tab is closed.
PictureView& open_pictures(Headless& h, const std::string& left, const std::string& right, bool start = true) {
    Session s = session_for_kind(SessionKind::Picture);
    s.paths = {left, right};
    h.app().open_session(s, start, h.gui());
    auto* view = dynamic_cast<PictureView*>(h.app().tabs().back().get());
    EXPECT_NE(view, nullptr);
    return *view;
}

TEST(PictureTab, DefaultsAndIdenticalFiles) {
    TempDir d;
    const std::vector<std::uint8_t> px = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 128};
    write_png(d.file("a.png"), 3, 1, px);
    write_png(d.file("b.png"), 3, 1, px);
    Headless h;
    h.start();
    // Opened without starting, so the settings are seen before any comparison has run.
    PictureView& fresh = open_pictures(h, "", "", false);
    EXPECT_EQ(fresh.settings.tolerance, 25);
    EXPECT_EQ(fresh.settings.blend_left, 50);
    EXPECT_EQ(fresh.settings.mode, PictureMode::Tolerance);
    EXPECT_EQ(fresh.settings.offset_x, 0);
    EXPECT_EQ(fresh.settings.offset_y, 0);
    EXPECT_FALSE(fresh.settings.ignore_tolerated);
    EXPECT_EQ(fresh.zoom.kind, PictureZoom::Kind::Fit);

    PictureView& same = open_pictures(h, d.file("a.png"), d.file("b.png"));
    h.frame();
    EXPECT_EQ(picture_verdict_line(same), "= Imagens idênticas · 3×1 e 3×1 · pixels: 3 iguais, 0 dentro da tolerância, 0 acima");

    // One path: the picture against an empty one, every pixel above.
    PictureView& alone = open_pictures(h, d.file("a.png"), "");
    h.frame();
    ASSERT_TRUE(alone.display);
    // A missing picture has no pixels to match, so all three on the left count as above the
    // tolerance and there is no right texture.
    EXPECT_EQ(alone.display->differing, 3u);
    EXPECT_FALSE(alone.display->right);
    EXPECT_TRUE(alone.display->left);
}

TEST(PictureTab, SettingsRemakeOnlyTheDifferenceAndClosingFreesTextures) {
    TempDir d;
    // The first pixel differs by 5 in red and the second is equal. Under the default tolerance of
    // 25 that is one tolerated pixel; at 2 it becomes one that differs.
    write_png(d.file("a.png"), 2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    write_png(d.file("b.png"), 2, 1, {250, 0, 0, 255, 0, 0, 255, 255});
    Headless h;
    h.start();
    const int before = h.gui().textures;
    PictureView& tab = open_pictures(h, d.file("a.png"), d.file("b.png"));
    h.frame();
    // One texture each for the left picture, the right picture and the difference.
    EXPECT_EQ(h.gui().textures - before, 3);
    EXPECT_EQ(tab.difference_refreshes, 1);
    EXPECT_EQ(tab.display->tolerated, 1u);

    // Zooming changes just how the textures are shown, so the difference is not computed again.
    tab.zoom = PictureZoom{PictureZoom::Kind::Fixed, 1.0f};
    h.frame();
    tab.zoom = PictureZoom{};
    h.frame();
    EXPECT_EQ(tab.difference_refreshes, 1);

    // Within the tolerance whether or not those pixels are painted as equal.
    tab.settings.ignore_tolerated = true;
    h.frame();
    EXPECT_EQ(tab.difference_refreshes, 2);
    EXPECT_EQ(tab.display->tolerated, 1u);
    tab.settings.tolerance = 2;
    h.frame();
    EXPECT_EQ(tab.display->differing, 1u);
    // The first three plus one new difference for each of the two setting changes; the side
    // pictures were not uploaded again.
    EXPECT_EQ(h.gui().textures - before, 5);
    EXPECT_EQ(picture_verdict_line(tab).rfind("≠ Há diferenças importantes · 2×1 e 2×1", 0), 0u);

    const int destroyed = h.gui().destroyed_textures;
    h.app().close_tab(h.app().active());
    h.frame();
    // Closing frees the three still in use. The two replaced differences were freed earlier, so
    // all five are accounted for.
    EXPECT_EQ(h.gui().destroyed_textures - destroyed, 3);
    EXPECT_EQ(h.gui().textures - before, h.gui().destroyed_textures);
}

TEST(PictureTab, ArrowKeysMoveTheRightPictureOnlyWithFocus) {
    TempDir d;
    write_png(d.file("a.png"), 1, 1, {1, 2, 3, 255});
    Headless h;
    h.start();
    PictureView& tab = open_pictures(h, d.file("a.png"), d.file("a.png"));
    h.frame();
    // The difference pane has not been clicked yet, so the key must leave the offset alone.
    h.press(Key::Right, Modifiers{.shift = true});
    h.frame();
    EXPECT_EQ(tab.settings.offset_x, 0);

    const char* caption = "Diferença (clique e use as setas para ajustar o deslocamento)";
    auto pane = described_item(ItemRole::Row, caption);
    ASSERT_TRUE(pane);
    h.click(pane->centre());
    EXPECT_TRUE(tab.difference_focused);
    // Shift makes a step of 10. Each press gets its own frame, so both count and the offset
    // reaches 20.
    for (int i = 0; i < 2; ++i) {
        h.press(Key::Right, Modifiers{.shift = true});
        h.frame();
    }
    EXPECT_EQ(tab.settings.offset_x, 20);
    // Two presses in one frame make one step.
    h.press(Key::Up);
    h.press(Key::Up);
    h.frame();
    EXPECT_EQ(tab.settings.offset_y, -1);
    auto left = described_item(ItemRole::Row, "Esquerda");
    ASSERT_TRUE(left);
    // Clicking another pane takes the focus away, and the following Down leaves the offset as it
    // was.
    h.click(left->centre());
    EXPECT_FALSE(tab.difference_focused);
    h.press(Key::Down);
    h.frame();
    EXPECT_EQ(tab.settings.offset_y, -1);

    // "Trocar" exchanges the paths and loads again, keeping the settings.
    auto swap = described_item(ItemRole::Button, "Trocar");
    ASSERT_TRUE(swap);
    // Emptying the right path before the swap makes the reload visible: the left picture then has
    // width 0.
    tab.paths[1] = "";
    h.click(swap->centre());
    EXPECT_EQ(tab.paths[0], "");
    ASSERT_TRUE(tab.pictures);
    EXPECT_EQ(tab.pictures->first.width, 0u);
    EXPECT_EQ(tab.settings.offset_x, 20);

    PictureSettings s;
    s.offset_x = 2147483640;
    s.offset_y = -2147483640;
    // The offset stops at the ends of the int range instead of overflowing: 2147483640 + 10 gives
    // 2147483647. The lowest value is written as a subtraction because 2147483648 does not fit an
    // int.
    picture_nudge(s, 10, -10);
    EXPECT_EQ(s.offset_x, 2147483647);
    EXPECT_EQ(s.offset_y, -2147483647 - 1);
}

TEST(PictureTab, TheDifferencePaneIsReachedWithTabAndKeepsTheArrows) {
    TempDir d;
    write_png(d.file("a.png"), 1, 1, {1, 2, 3, 255});
    Headless h;
    h.start();
    PictureView& tab = open_pictures(h, d.file("a.png"), d.file("a.png"));
    h.frame();
    // How many controls come before the pane is left open; the limit of 60 ends the search if Tab
    // does not reach it.
    for (int i = 0; i < 60 && !tab.difference_focused; ++i) {
        h.key(Key::Tab);
        h.frame();
    }
    ASSERT_TRUE(tab.difference_focused);
    h.key(Key::Right, Modifiers{.shift = true});
    h.frames(2);
    h.key(Key::Up);  // the side panes lie above
    h.frames(2);
    EXPECT_EQ(tab.settings.offset_x, 10);
    EXPECT_EQ(tab.settings.offset_y, -1);
    EXPECT_TRUE(tab.difference_focused);  // the arrows did not move the focus on
    h.key(Key::Tab);
    h.frames(2);
    EXPECT_FALSE(tab.difference_focused);
}

TEST(PictureTexture, LimitsAndAreaAveraging) {
    // Both sides shrink by one factor until the longer fits, and fractions are cut: for 30000 x
    // 10, 10 * 8192 / 30000 = 2.73 gives 2. A picture that just fits keeps its size.
    EXPECT_EQ(texture_size_for(16384, 8192, 8192), (PictureSize{8192, 4096}));
    EXPECT_EQ(texture_size_for(8192, 100, 8192), (PictureSize{8192, 100}));
    EXPECT_EQ(texture_size_for(30000, 10, 8192), (PictureSize{8192, 2}));

    // 4 x 2 into 2 x 1: each output pixel is the rounded mean of a 2 x 2 block.
    PictureData p;
    p.width = 4;
    p.height = 2;
    p.pixels = {0, 0, 0, 0,    1, 2, 3, 4,    10, 10, 10, 10, 20, 20, 20, 20,
                2, 2, 2, 2,    4, 4, 4, 255,  30, 30, 30, 30, 41, 40, 40, 40};
    const PictureData r = reduce_by_area(p, {2, 1});
    // First block: red is 7 / 4 = 1.75, rounded to 2, and alpha is 261 / 4 = 65.25, rounded to 65.
    // Alpha is averaged like the other channels and does not weight them.
    EXPECT_EQ(r.pixels, (std::vector<std::uint8_t>{2, 2, 2, 65, 25, 25, 25, 25}));

    // A fake display of 4 texels a side: 8 x 2 becomes 4 x 1.
    Headless h;
    h.start();
    h.gui().texture_limit = 4;
    PictureData wide;
    wide.width = 8;
    wide.height = 2;
    wide.pixels.assign(8 * 2 * 4, 200);
    auto t = upload_picture_texture(h.gui(), "imagem-esquerda", wide);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 4u);
    EXPECT_EQ(t->height(), 1u);
    // A picture without pixels yields no texture.
    EXPECT_FALSE(upload_picture_texture(h.gui(), "imagem-direita", PictureData{}));
}

// Large pictures reach the texture in strips of reduced rows; the texels must
// be exactly the whole-picture reduction, for integer and fractional factors
// and for more rows than one strip.
TEST(PictureTexture, StripsMatchTheWholeReduction) {
    struct Case {
        std::uint32_t width, height, limit;
        PictureSize reduced;
    };
    // The first case halves exactly; the others have fractional factors, such as 60 * 37 / 100 =
    // 22.2 giving 22 rows. In the last the height is the longer side, so it meets the limit and 7
    // * 150 / 500 = 2.1 gives 2 columns.
    const Case cases[] = {
        {100, 60, 50, {50, 30}},
        {100, 60, 37, {37, 22}},
        {300, 200, 130, {130, 86}},
        {7, 500, 150, {2, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " limit " << c.limit);
        PictureData p;
        p.width = c.width;
        p.height = c.height;
        p.pixels.resize(std::size_t{c.width} * c.height * 4);
        // A fixed seed gives the same noise in every run. The multiplication wraps, which is
        // defined for unsigned values, and the top byte is used because the low bits of such a
        // sequence repeat quickly.
        std::uint32_t seed = 12345;
        for (auto& b : p.pixels) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(seed >> 24);
        }
        Headless h;
        h.start();
        h.gui().texture_limit = static_cast<int>(c.limit);
        h.gui().keep_texels = true;
        const std::size_t before = h.gui().created.size();
        auto t = upload_picture_texture(h.gui(), "imagem-esquerda", p);
        ASSERT_TRUE(t);
        ASSERT_EQ(h.gui().created.size(), before + 1);
        const auto& made = h.gui().created.back();
        const PictureData whole = reduce_by_area(p, c.reduced);
        EXPECT_EQ(PictureSize(t->width(), t->height()), c.reduced);
        EXPECT_EQ(made.width, static_cast<int>(c.reduced.width));
        EXPECT_EQ(made.height, static_cast<int>(c.reduced.height));
        // Compared as a plain condition, so a mismatch does not print both buffers; 130 x 86
        // texels are 44720 bytes.
        EXPECT_TRUE(made.rgba == whole.pixels);
        // Strips in order, none over the strip size, covering every row once.
        int next = 0;
        // next is the first row not yet sent. A gap or an overlap fails where a strip starts, and
        // a missing tail fails at the check after the loop.
        for (const auto& [first, count] : made.row_updates) {
            EXPECT_EQ(first, next);
            EXPECT_GT(count, 0);
            EXPECT_LE(count, static_cast<int>(kTextureStripRows));
            next = first + count;
        }
        EXPECT_EQ(next, static_cast<int>(c.reduced.height));
    }

    // A picture that fits goes up whole, as it is.
    Headless h;
    h.start();
    h.gui().texture_limit = 64;
    h.gui().keep_texels = true;
    PictureData small;
    small.width = 3;
    small.height = 2;
    small.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    ASSERT_TRUE(upload_picture_texture(h.gui(), "imagem-esquerda", small));
    EXPECT_EQ(h.gui().created.back().rgba, small.pixels);
    // No row updates means that the pixels went in with the creation of the texture.
    EXPECT_TRUE(h.gui().created.back().row_updates.empty());
}

}  // namespace
}  // namespace miravel
