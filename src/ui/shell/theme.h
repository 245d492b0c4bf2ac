#pragma once
// The two looks of the program: the palette every tab paints with, the
// toolkit style built from it, and the system fonts at every size in use.

#include <imgui.h>

#include <array>
#include <cstdint>

namespace miravel {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    bool operator==(const Color&) const = default;
    ImU32 u32() const { return IM_COL32(r, g, b, a); }
    ImVec4 vec4() const { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
};

inline constexpr std::size_t kPaletteSize = 27;

struct Palette {
    std::array<Color, kPaletteSize> colors{};
    bool dark = false;

    const Color& operator[](std::size_t slot) const { return colors[slot]; }
    ImU32 u32(std::size_t slot) const { return colors[slot].u32(); }
};

// The light or the dark table.
Palette palette_for(bool dark);

// Sets the toolkit's colours, shapes and spacing for a look. Every call starts
// from the toolkit's defaults, so switching back restores a look exactly.
void apply_theme(bool dark);

// Font families registered with the toolkit.
enum class FontFamily { Proportional, Monospace };

// The text styles of the program, in points.
enum class TextStyle { Small, Body, Button, Heading, Monospace };
float text_style_size(TextStyle style);

// Reads the system fonts (once per process) and builds the atlas at `zoom`.
void install_fonts(float zoom);
// Builds the atlas again for a new zoom; the renderer uploads it afterwards.
void rebuild_fonts(float zoom);

// The baked font nearest to `size` points in the family. A font missing from
// the system is replaced by the toolkit's own at the same size.
ImFont* font_of(FontFamily family, float size);
inline ImFont* font_for(TextStyle style) {
    return font_of(style == TextStyle::Monospace ? FontFamily::Monospace : FontFamily::Proportional,
                   text_style_size(style));
}
// Whether the family's system font could be read.
bool system_font_loaded(FontFamily family);

}  // namespace miravel
