#include "ui/core/fonts.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/fonts.h"
#include "platform/fs.h"

namespace miravel {

namespace {

// Sizes in points that the interface draws text at.
constexpr float kProportionalSizes[] = {11.0f, 11.5f, 12.0f, 12.5f, 13.0f, 13.5f, 14.0f, 15.0f, 21.0f, 24.0f};
constexpr float kMonospaceSizes[] = {11.5f, 12.0f, 13.0f, 13.5f};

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

struct FontRegistry {
    ImGuiContext* context = nullptr;
    float zoom = 0.0f;
    std::vector<std::pair<float, ImFont*>> proportional;
    std::vector<std::pair<float, ImFont*>> monospace;
};

FontFile g_proportional_file;
FontFile g_monospace_file;
FontRegistry g_fonts;

void read_font(FontFile& file, const char* family) {
    if (file.tried) return;
    file.tried = true;
    auto path = find_font_file(family);
    if (!path) return;
    auto content = read_regular_file(*path, 64ull * 1024 * 1024);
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
    return atlas.AddFontDefault(&cfg);
}

ImFont* nearest(const std::vector<std::pair<float, ImFont*>>& fonts, float size) {
    ImFont* best = nullptr;
    float best_delta = 0;
    for (const auto& [s, f] : fonts) {
        float delta = std::fabs(s - size);
        if (!best || delta < best_delta) {
            best = f;
            best_delta = delta;
        }
    }
    return best;
}

}  // namespace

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

std::span<const float> baked_font_sizes(FontFamily family) {
    if (family == FontFamily::Monospace) return kMonospaceSizes;
    return kProportionalSizes;
}

void AtlasDelete::operator()(ImFontAtlas* atlas) const { IM_DELETE(atlas); }

namespace {

// Clears the atlas and bakes every size at `zoom` into it.
FontRegistry bake(ImFontAtlas& atlas, float zoom) {
    atlas.Clear();
    FontRegistry fonts;
    fonts.zoom = zoom;
    for (float s : kProportionalSizes)
        fonts.proportional.emplace_back(s, add_font(atlas, g_proportional_file, s * zoom, "sistema"));
    for (float s : kMonospaceSizes)
        fonts.monospace.emplace_back(s, add_font(atlas, g_monospace_file, s * zoom, "sistema-mono"));
    // Only as tall as the glyphs need: a power of two would double the
    // texture that the first frame uploads.
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    atlas.Build();
    return fonts;
}

void use_fonts(FontRegistry fonts) {
    ImGuiIO& io = ImGui::GetIO();
    // Fonts are baked at their pixel size and drawn at 1/zoom in points; the
    // renderer scales points back to pixels, so glyphs stay sharp.
    io.FontGlobalScale = 1.0f / fonts.zoom;
    io.FontDefault = nearest(fonts.proportional, text_style_size(TextStyle::Body));
    g_fonts = std::move(fonts);
    g_fonts.context = ImGui::GetCurrentContext();
}

}  // namespace

struct PreparedFonts::Baked {
    FontRegistry fonts;
};

PreparedFonts::PreparedFonts() = default;
PreparedFonts::PreparedFonts(PreparedFonts&&) noexcept = default;
PreparedFonts& PreparedFonts::operator=(PreparedFonts&&) noexcept = default;
PreparedFonts::~PreparedFonts() = default;

PreparedFonts prepare_fonts(float zoom) {
    read_font(g_proportional_file, "DejaVu Sans");
    read_font(g_monospace_file, "DejaVu Sans Mono");
    PreparedFonts prepared;
    prepared.atlas.reset(IM_NEW(ImFontAtlas)());
    prepared.baked = std::make_unique<PreparedFonts::Baked>();
    prepared.baked->fonts = bake(*prepared.atlas, zoom);
    // The renderer uploads the atlas as RGBA; converting it here keeps that
    // off the first frame too.
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    prepared.atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
    return prepared;
}

void install_fonts(PreparedFonts prepared) {
    ImGuiIO& io = ImGui::GetIO();
    // The context owns the atlas it was created with and deletes whatever
    // atlas it holds when it is destroyed.
    IM_DELETE(io.Fonts);
    io.Fonts = prepared.atlas.release();
    use_fonts(std::move(prepared.baked->fonts));
}

void install_fonts(float zoom) { install_fonts(prepare_fonts(zoom)); }

void rebuild_fonts(float zoom) {
    if (g_fonts.context == ImGui::GetCurrentContext() && g_fonts.zoom == zoom && ImGui::GetIO().Fonts->IsBuilt())
        return;
    use_fonts(bake(*ImGui::GetIO().Fonts, zoom));
}

ImFont* font_of(FontFamily family, float size) {
    if (g_fonts.context != ImGui::GetCurrentContext()) return ImGui::GetFont();
    ImFont* f = nearest(family == FontFamily::Monospace ? g_fonts.monospace : g_fonts.proportional, size);
    return f ? f : ImGui::GetFont();
}

bool system_font_loaded(FontFamily family) {
    return !(family == FontFamily::Monospace ? g_monospace_file : g_proportional_file).bytes.empty();
}

}  // namespace miravel
