/*
 * Checks the colour tables, the style they are turned into and the fonts baked for a zoom factor.
 * Palette tests work on plain values, while the theme and font tests need a live ImGui context,
 * which the fixture creates and destroys around each of them. The last test manages its own
 * context, since it must start with none, bake the fonts on another thread and hand them over
 * afterwards. Throughout, fonts are baked at size times zoom and the global scale is the inverse,
 * so text keeps its layout size.
 */
#include "ui/core/theme.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "ui/core/fonts.h"

namespace miravel {
namespace {

// Takes 0xRRGGBB and makes it opaque. The casts keep the low byte of each shift: for 0xf3f6f7, v
// >> 8 is 0xf3f6 and becomes 0xf6.
Color rgb(std::uint32_t v) {
    return Color{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v),
                 255};
}

TEST(Palette, LightAndDarkTables) {
    const Palette light = palette_for(false);
    const Palette dark = palette_for(true);
    EXPECT_FALSE(light.dark);
    EXPECT_TRUE(dark.dark);
    // Slots are plain positions in the palette, so reordering its entries breaks these cases even
    // if no colour changes.
    struct Case {
        std::size_t slot;
        std::uint32_t light, dark;
    } cases[] = {
        {0, 0xf3f6f7, 0x151b1f}, {1, 0xffffff, 0x1c2328}, {3, 0xd2dce1, 0x0e1316}, {5, 0x92a4ad, 0x52636e},
        {7, 0x18242b, 0xe2e8ec}, {9, 0x0d7c74, 0x2dd4bf}, {10, 0xcfeee9, 0x174242}, {14, 0xfac4c4, 0x7a3036},
        {20, 0x08808c, 0x2dd4bf}, {24, 0xa56400, 0xfbbf24}, {25, 0xfff2cc, 0x4a3a14}, {26, 0x1e803e, 0x6ed282},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(light[c.slot], rgb(c.light)) << c.slot;
        EXPECT_EQ(dark[c.slot], rgb(c.dark)) << c.slot;
    }
    // The cases above sample the slots; opacity is checked over the whole palette.
    for (std::size_t i = 0; i < kPaletteSize; ++i) {
        EXPECT_EQ(light[i].a, 255);
        EXPECT_EQ(dark[i].a, 255);
    }
}

// A fresh context per test keeps style and fonts from leaking into the next one. Destroying it
// also leaves no current context, which the test outside this fixture asserts.
class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini left in the folder the tests run from
    }
    void TearDown() override { ImGui::DestroyContext(ctx_); }
    ImGuiContext* ctx_ = nullptr;
};

TEST_F(ThemeTest, SwitchingBackRestoresTheLookExactly) {
    apply_theme(false);
    // This has to be a copy. GetStyle returns a reference to the live style, so a reference would
    // change along with it and the comparisons below would prove nothing.
    const ImGuiStyle first = ImGui::GetStyle();
    apply_theme(true);
    const ImGuiStyle& now = ImGui::GetStyle();
    EXPECT_NE(std::memcmp(first.Colors, now.Colors, sizeof first.Colors), 0);
    // Dark hovered buttons.
    const ImVec4 hovered = now.Colors[ImGuiCol_ButtonHovered];
    // Compared as packed 8-bit colours, since the style stores floats. The expected values are the
    // dark entries of palette slots 10 and 7.
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(hovered), rgb(0x174242).u32());
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(now.Colors[ImGuiCol_Text]), rgb(0xe2e8ec).u32());
    apply_theme(false);
    // The whole struct is compared, not just the colours, so a field that the dark theme sets and
    // the light one fails to reset shows up here.
    EXPECT_EQ(std::memcmp(&first, &ImGui::GetStyle(), sizeof first), 0);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().FrameRounding, 6.0f);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().ItemSpacing.x, 6.0f);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().ItemSpacing.y, 5.0f);
}

TEST_F(ThemeTest, FontsAreBakedAtTheZoom) {
    install_fonts(1.0f);
    // Both families must come from system fonts, so the machine running the tests has to provide
    // them.
    EXPECT_TRUE(system_font_loaded(FontFamily::Proportional));
    EXPECT_TRUE(system_font_loaded(FontFamily::Monospace));
    ImFont* body = font_for(TextStyle::Body);
    ImFont* mono = font_for(TextStyle::Monospace);
    EXPECT_NE(body, mono);
    EXPECT_FLOAT_EQ(body->FontSize, 14.0f);
    EXPECT_FLOAT_EQ(mono->FontSize, 13.5f);
    EXPECT_FLOAT_EQ(font_for(TextStyle::Heading)->FontSize, 21.0f);
    EXPECT_EQ(ImGui::GetIO().FontDefault, body);
    // The glyphs the interface writes beyond ASCII.
    for (ImWchar c : {ImWchar(0x00E7), ImWchar(0x2194), ImWchar(0x2026), ImWchar(0x2022), ImWchar(0x2260),
                      ImWchar(0x25CF), ImWchar(0x20AC), ImWchar(0xFFFD)})
        EXPECT_NE(body->FindGlyphNoFallback(c), nullptr) << std::hex << c;

    // At zoom 2 the body font is baked at 14 * 2 = 28 pixels and the global scale of 0.5 brings it
    // back to 14 when drawn. Fonts are looked up again because body and mono date from before the
    // rebuild.
    rebuild_fonts(2.0f);
    EXPECT_FLOAT_EQ(font_for(TextStyle::Body)->FontSize, 28.0f);
    EXPECT_FLOAT_EQ(font_of(FontFamily::Monospace, 12.0f)->FontSize, 24.0f);
    EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 0.5f);
    EXPECT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
}

// Every size the views draw at has a font of its own, not a neighbour.
TEST_F(ThemeTest, EverySizeInUseIsBaked) {
    // The zoom makes near sizes easy to tell apart: 12 is baked at 15 and 12.5 at 15.625, so
    // falling back to a neighbour fails the size check.
    install_fonts(1.25f);
    struct Case {
        FontFamily family;
        float size;
    } cases[] = {
        {FontFamily::Proportional, 11.0f}, {FontFamily::Proportional, 11.5f}, {FontFamily::Proportional, 12.0f},
        {FontFamily::Proportional, 12.5f}, {FontFamily::Proportional, 13.0f}, {FontFamily::Proportional, 13.5f},
        {FontFamily::Proportional, 14.0f}, {FontFamily::Proportional, 15.0f}, {FontFamily::Proportional, 21.0f},
        {FontFamily::Proportional, 24.0f}, {FontFamily::Monospace, 11.5f},    {FontFamily::Monospace, 12.0f},
        {FontFamily::Monospace, 13.0f},    {FontFamily::Monospace, kLineTextSize},
        {FontFamily::Monospace, kLineNumberSize},
    };
    for (const auto& c : cases) {
        ImFont* f = font_of(c.family, c.size);
        EXPECT_FLOAT_EQ(f->FontSize, c.size * 1.25f) << c.size;
        // The text pane's control-character dot, the dash of hidden rows,
        // the side marks of the merge list and a Windows-1252 extra.
        for (ImWchar ch : {ImWchar(0x00B7), ImWchar(0x2014), ImWchar(0x25CF), ImWchar(0x0153), ImWchar(0x2192)})
            EXPECT_NE(f->FindGlyphNoFallback(ch), nullptr) << c.size << " " << std::hex << ch;
    }
    EXPECT_NE(font_of(FontFamily::Monospace, 13.0f), font_of(FontFamily::Monospace, 13.5f));
    EXPECT_NE(font_of(FontFamily::Proportional, 12.5f), font_of(FontFamily::Proportional, 12.0f));
    // Walks the list of baked sizes itself, so a size added there is covered even when the table
    // above does not name it.
    for (FontFamily family : {FontFamily::Proportional, FontFamily::Monospace})
        for (float s : baked_font_sizes(family)) EXPECT_FLOAT_EQ(font_of(family, s)->FontSize, s * 1.25f);
}

// The start-up bakes the atlas on a worker before any toolkit context exists
// and hands it to the context afterwards.
TEST(Fonts, BakedOnAnotherThreadThenInstalled) {
    // A context left over from another test would defeat the point of baking without one, so the
    // test stops here.
    ASSERT_EQ(ImGui::GetCurrentContext(), nullptr);
    PreparedFonts prepared;
    // The join must come before prepared is read: it guarantees that the worker's write is
    // finished and visible to this thread.
    std::thread([&] { prepared = prepare_fonts(1.25f); }).join();
    ImGuiContext* ctx = ImGui::CreateContext();
    install_fonts(std::move(prepared));
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    EXPECT_TRUE(io.Fonts->IsBuilt());
    ImFont* body = font_for(TextStyle::Body);
    EXPECT_FLOAT_EQ(body->FontSize, 14.0f * 1.25f);
    EXPECT_FLOAT_EQ(font_for(TextStyle::Monospace)->FontSize, 13.5f * 1.25f);
    EXPECT_FLOAT_EQ(io.FontGlobalScale, 0.8f);
    EXPECT_EQ(io.FontDefault, body);
    rebuild_fonts(1.25f);  // the zoom it already has
    // The same pointer means that asking for the current zoom rebuilds nothing, so fonts already
    // fetched stay valid.
    EXPECT_EQ(font_for(TextStyle::Body), body);

    // No backend fills these in here, and NewFrame needs a display size and a positive time step.
    io.DisplaySize = ImVec2(200, 100);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    // From here on GetFont and CalcTextSize work with the heading font, so this shows that the
    // handed-over atlas serves a real frame. The push needs its matching pop before Render.
    ImGui::PushFont(font_for(TextStyle::Heading));
    EXPECT_NE(ImGui::GetFont()->FindGlyphNoFallback(0x2260), nullptr);
    EXPECT_GT(ImGui::CalcTextSize("Comparação ≠ cópia").x, 0.0f);
    ImGui::PopFont();
    ImGui::Render();
    ImGui::DestroyContext(ctx);
}

}  // namespace
}  // namespace miravel
