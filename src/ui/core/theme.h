#pragma once
// The two looks of the program: the palette every tab paints with and the
// toolkit style built from it.

#include <imgui.h>

#include <array>
#include <cstdint>

#include "ui/core/fonts.h"

namespace miravel {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    bool operator==(const Color&) const = default;
    ImU32 u32() const { return IM_COL32(r, g, b, a); }
    ImVec4 vec4() const { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
};

inline constexpr std::size_t kPaletteSize = 27;

// The palette's slots by use. The numbers are the slots' own: tabs that name
// a slot by number mean the same colour.
namespace slot {
inline constexpr std::size_t kPanel = 0;          // panels and the central panel
inline constexpr std::size_t kWindow = 1;         // dialogs, text fields, idle buttons, the menu bar
inline constexpr std::size_t kFaint = 2;          // striped rows, idle widgets
inline constexpr std::size_t kTabStrip = 3;       // the tab strip panel
inline constexpr std::size_t kIdleTab = 4;        // the toolkit's tab items
inline constexpr std::size_t kTabStripLine = 5;   // the line under the tab strip
inline constexpr std::size_t kBorder = 6;         // borders of widgets and frames
inline constexpr std::size_t kText = 7;
inline constexpr std::size_t kWeakText = 8;
inline constexpr std::size_t kAccent = 9;         // links, selection outline, hovered borders
inline constexpr std::size_t kHover = 10;         // hovered buttons
inline constexpr std::size_t kSelection = 11;     // the selection's background
inline constexpr std::size_t kRed = 12;
inline constexpr std::size_t kRedFaint = 13;
inline constexpr std::size_t kRedSoft = 14;
inline constexpr std::size_t kBlue = 15;
inline constexpr std::size_t kBlueFaint = 16;
inline constexpr std::size_t kViolet = 17;
inline constexpr std::size_t kVioletFaint = 18;
inline constexpr std::size_t kNeutral = 19;
inline constexpr std::size_t kTeal = 20;
inline constexpr std::size_t kTealFaint = 21;
inline constexpr std::size_t kMagenta = 22;
inline constexpr std::size_t kMagentaFaint = 23;
inline constexpr std::size_t kAmber = 24;
inline constexpr std::size_t kAmberFaint = 25;
inline constexpr std::size_t kGreen = 26;
}  // namespace slot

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
