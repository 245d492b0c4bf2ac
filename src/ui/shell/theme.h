#pragma once
// The two looks of the program: the palette every tab paints with and the
// toolkit style built from it.

#include <imgui.h>

#include <array>
#include <cstdint>

#include "ui/shell/fonts.h"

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

}  // namespace miravel
