/*
 * Sets the look of the Dear ImGui interface: a light or dark palette copied into the style, and
 * two font families baked at fixed point sizes. apply_theme works on its own, while install_fonts
 * reads the font files and hands over to rebuild_fonts to fill the atlas. The file bytes stay in
 * globals, so a new zoom needs only rebuild_fonts and no disk access. That function also refills a
 * registry of fonts by size, tied to the current ImGui context, from which font_of picks the
 * closest.
 */
#include "ui/shell/theme.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/fs.h"

namespace miravel {

namespace {

// Narrowing keeps the low byte of each shift: 0x0d7c74 shifted by 8 is 0x0d7c, which leaves 0x7c
// as the green. Alpha is always opaque.
constexpr Color hex(std::uint32_t rgb) {
    return Color{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                 static_cast<std::uint8_t>(rgb), 255};
}

// The position in the table is the slot number, so both tables must keep the same order: slot 12
// is 0xbe1a26 here and 0xff8080 in the dark one.
constexpr std::array<Color, kPaletteSize> kLight = {
    hex(0xf3f6f7), hex(0xffffff), hex(0xe9eff1), hex(0xd2dce1), hex(0xdee6e9), hex(0x92a4ad), hex(0xcdd8dd),
    hex(0x18242b), hex(0x60707a), hex(0x0d7c74), hex(0xcfeee9), hex(0xc4e3f0), hex(0xbe1a26), hex(0xfde8e8),
    hex(0xfac4c4), hex(0x2355be), hex(0xe7eefd), hex(0x6d34c4), hex(0xf1eafd), hex(0xecf0f2), hex(0x08808c),
    hex(0xdcf4f5), hex(0xaa248c), hex(0xfae4f5), hex(0xa56400), hex(0xfff2cc), hex(0x1e803e),
};

constexpr std::array<Color, kPaletteSize> kDark = {
    hex(0x151b1f), hex(0x1c2328), hex(0x222b31), hex(0x0e1316), hex(0x171e22), hex(0x52636e), hex(0x3a464e),
    hex(0xe2e8ec), hex(0x92a0aa), hex(0x2dd4bf), hex(0x174242), hex(0x244e5c), hex(0xff8080), hex(0x482428),
    hex(0x7a3036), hex(0x82afff), hex(0x222e4a), hex(0xbea0ff), hex(0x34284e), hex(0x283036), hex(0x2dd4bf),
    hex(0x143e3c), hex(0xf08cdc), hex(0x462242), hex(0xfbbf24), hex(0x4a3a14), hex(0x6ed282),
};

// Sizes in points that the interface draws text at.
constexpr float kProportionalSizes[] = {11.5f, 12.0f, 13.0f, 14.0f, 15.0f, 21.0f, 24.0f};
constexpr float kMonospaceSizes[] = {11.5f, 13.5f};

// Latin-1, Latin Extended-A, the windows-1252 extras, General Punctuation,
// Arrows, Mathematical Operators, Geometric Shapes and U+FFFD.
const ImWchar kGlyphRanges[] = {
    0x0020, 0x00FF, 0x0100, 0x017F, 0x0192, 0x0192, 0x02C6, 0x02C6, 0x02DC, 0x02DC,
    0x2000, 0x206F, 0x20AC, 0x20AC, 0x2122, 0x2122, 0x2190, 0x21FF, 0x2200, 0x22FF,
    0x25A0, 0x25FF, 0xFFFD, 0xFFFD, 0,
};

struct FontFile {
    bool tried = false;
    std::vector<std::uint8_t> bytes;  // empty when the font could not be read
};

// Sizes are kept in points, while the fonts are baked at that size times the zoom. The pointers
// belong to the atlas and die when it is cleared.
struct FontRegistry {
    ImGuiContext* context = nullptr;
    std::vector<std::pair<float, ImFont*>> proportional;
    std::vector<std::pair<float, ImFont*>> monospace;
};

FontFile g_proportional_file;
FontFile g_monospace_file;
FontRegistry g_fonts;

void read_font(FontFile& file, const char* family) {
    if (file.tried) return;
    // Set before the search, so that a missing font is not looked for again at the next call.
    file.tried = true;
    auto path = find_font_file(family);
    if (!path) return;
    auto content = read_regular_file(*path, 64ull * 1024 * 1024);
    // A file above the cap of 64 MiB counts as unread; bytes then stays empty and add_font takes
    // the built-in font.
    if (content.ok() && !content->over_cap) file.bytes = std::move(content->bytes);
}

ImFont* add_font(ImFontAtlas& atlas, FontFile& file, float pixels, const char* name) {
    ImFontConfig cfg;
    cfg.SizePixels = pixels;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    std::snprintf(cfg.Name, sizeof cfg.Name, "%s %.1f", name, pixels);
    if (!file.bytes.empty()) {
        cfg.FontDataOwnedByAtlas = false;  // the bytes are kept for the next rebuild
        if (ImFont* f = atlas.AddFontFromMemoryTTF(file.bytes.data(), static_cast<int>(file.bytes.size()), pixels,
                                                   &cfg, kGlyphRanges))
            return f;
    }
    // Covers both an unread file and one the atlas could not load, so no size is left without a
    // font.
    return atlas.AddFontDefault(&cfg);
}

ImFont* nearest(const std::vector<std::pair<float, ImFont*>>& fonts, float size) {
    ImFont* best = nullptr;
    float best_delta = 0;
    for (const auto& [s, f] : fonts) {
        float delta = std::fabs(s - size);
        // A tie keeps the earlier entry: 18 lies 3 from both 15 and 21 and takes 15. Testing best
        // lets the first font in, whatever its distance.
        if (!best || delta < best_delta) {
            best = f;
            best_delta = delta;
        }
    }
    return best;
}

}  // namespace

Palette palette_for(bool dark) {
    Palette p;
    p.colors = dark ? kDark : kLight;
    p.dark = dark;
    return p;
}

void apply_theme(bool dark) {
    const Palette p = palette_for(dark);
    // Starting from a fresh style rather than the current one makes repeated calls give the same
    // result.
    ImGuiStyle style;  // the toolkit's default shapes and spacing
    // The base scheme supplies the colour entries that the assignments below leave alone.
    if (dark)
        ImGui::StyleColorsDark(&style);
    else
        ImGui::StyleColorsLight(&style);

    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = p[7].vec4();
    c[ImGuiCol_TextDisabled] = p[8].vec4();
    c[ImGuiCol_WindowBg] = p[1].vec4();  // dialogs; the panels set slot 0 themselves
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = p[1].vec4();
    c[ImGuiCol_Border] = p[6].vec4();
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_FrameBg] = p[1].vec4();
    c[ImGuiCol_FrameBgHovered] = p[10].vec4();
    c[ImGuiCol_FrameBgActive] = p[10].vec4();
    c[ImGuiCol_TitleBg] = p[2].vec4();
    c[ImGuiCol_TitleBgActive] = p[2].vec4();
    c[ImGuiCol_TitleBgCollapsed] = p[2].vec4();
    c[ImGuiCol_MenuBarBg] = p[1].vec4();
    c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ScrollbarGrab] = p[6].vec4();
    c[ImGuiCol_ScrollbarGrabHovered] = p[5].vec4();
    c[ImGuiCol_ScrollbarGrabActive] = p[9].vec4();
    c[ImGuiCol_CheckMark] = p[9].vec4();
    c[ImGuiCol_SliderGrab] = p[9].vec4();
    c[ImGuiCol_SliderGrabActive] = p[9].vec4();
    c[ImGuiCol_Button] = p[1].vec4();
    c[ImGuiCol_ButtonHovered] = p[10].vec4();
    c[ImGuiCol_ButtonActive] = p[10].vec4();
    c[ImGuiCol_Header] = p[11].vec4();
    c[ImGuiCol_HeaderHovered] = p[10].vec4();
    c[ImGuiCol_HeaderActive] = p[11].vec4();
    c[ImGuiCol_Separator] = p[6].vec4();
    c[ImGuiCol_SeparatorHovered] = p[9].vec4();
    c[ImGuiCol_SeparatorActive] = p[9].vec4();
    c[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ResizeGripHovered] = p[9].vec4();
    c[ImGuiCol_ResizeGripActive] = p[9].vec4();
    c[ImGuiCol_Tab] = p[4].vec4();
    c[ImGuiCol_TabHovered] = p[1].vec4();
    c[ImGuiCol_TabActive] = p[2].vec4();
    c[ImGuiCol_TableHeaderBg] = p[2].vec4();
    c[ImGuiCol_TableBorderStrong] = p[6].vec4();
    c[ImGuiCol_TableBorderLight] = p[6].vec4();
    c[ImGuiCol_TableRowBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_TableRowBgAlt] = p[2].vec4();
    c[ImGuiCol_TextSelectedBg] = p[11].vec4();
    c[ImGuiCol_NavHighlight] = p[9].vec4();
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 100.0f / 255.0f);

    // Dialogs, fields and buttons all fill with slot 1, so this border is what marks a field or
    // button inside a dialog.
    style.FrameBorderSize = 1.0f;
    style.WindowBorderSize = 1.0f;
    style.PopupBorderSize = 1.0f;
    style.FrameRounding = 6.0f;
    style.GrabRounding = 6.0f;
    style.PopupRounding = 6.0f;
    style.WindowRounding = 6.0f;
    style.ItemSpacing = ImVec2(6.0f, 5.0f);
    // Frame height = 14-point text + 2 x 6 = the 26-point interaction height.
    style.FramePadding = ImVec2(10.0f, 6.0f);
    style.ItemInnerSpacing = ImVec2(6.0f, 5.0f);

    // Replaces the whole style at once; sizes or colours set before this call are lost.
    ImGui::GetStyle() = style;
}

// Each size here is also in the list baked for its family, so the search for the nearest font
// finds it exactly.
float text_style_size(TextStyle style) {
    switch (style) {
        case TextStyle::Small: return 11.5f;
        case TextStyle::Body:
        case TextStyle::Button: return 14.0f;
        case TextStyle::Heading: return 21.0f;
        case TextStyle::Monospace: return 13.5f;
    }
    return 14.0f;
}

void install_fonts(float zoom) {
    read_font(g_proportional_file, "DejaVu Sans");
    read_font(g_monospace_file, "DejaVu Sans Mono");
    rebuild_fonts(zoom);
}

void rebuild_fonts(float zoom) {
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas& atlas = *io.Fonts;
    // Frees the atlas's fonts, so earlier font pointers dangle and the registry is emptied right
    // after. Call this outside a frame, since ImGui locks the atlas between NewFrame and EndFrame.
    atlas.Clear();
    g_fonts = FontRegistry{};
    g_fonts.context = ImGui::GetCurrentContext();
    // Fonts are baked at their pixel size and drawn at 1/zoom in points; the
    // renderer scales points back to pixels, so glyphs stay sharp.
    for (float s : kProportionalSizes)
        g_fonts.proportional.emplace_back(s, add_font(atlas, g_proportional_file, s * zoom, "sistema"));
    for (float s : kMonospaceSizes)
        g_fonts.monospace.emplace_back(s, add_font(atlas, g_monospace_file, s * zoom, "sistema-mono"));
    // At zoom 1.5 the 14-point font is baked at 21 pixels, and 21 / 1.5 brings it back to 14
    // points. zoom must not be zero.
    io.FontGlobalScale = 1.0f / zoom;
    io.FontDefault = nearest(g_fonts.proportional, text_style_size(TextStyle::Body));
    atlas.Build();
}

ImFont* font_of(FontFamily family, float size) {
    // The registered fonts belong to one context's atlas, so any other context gets its own
    // current font instead.
    if (g_fonts.context != ImGui::GetCurrentContext()) return ImGui::GetFont();
    ImFont* f = nearest(family == FontFamily::Monospace ? g_fonts.monospace : g_fonts.proportional, size);
    return f ? f : ImGui::GetFont();
}

// Tells whether the file's bytes were read, not whether the atlas could load them; false before
// install_fonts.
bool system_font_loaded(FontFamily family) {
    return !(family == FontFamily::Monospace ? g_monospace_file : g_proportional_file).bytes.empty();
}

}  // namespace miravel
