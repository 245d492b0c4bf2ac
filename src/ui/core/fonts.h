#pragma once
// The system fonts at every size the interface draws text at. The toolkit
// cannot size a font on the fly, so each size is baked into the atlas (at
// size × zoom pixels) and looked up here by family and size in points.

#include <imgui.h>

#include <memory>
#include <span>

namespace miravel {

// Font families registered with the toolkit.
enum class FontFamily { Proportional, Monospace };

// The text styles of the program, in points.
enum class TextStyle { Small, Body, Button, Heading, Monospace };
float text_style_size(TextStyle style);

// Line text and line numbers of the text panes, in the monospace family.
inline constexpr float kLineTextSize = 13.5f;
inline constexpr float kLineNumberSize = 11.5f;

// The sizes baked for a family, ascending.
std::span<const float> baked_font_sizes(FontFamily family);

struct AtlasDelete {
    void operator()(ImFontAtlas* atlas) const;
};

// An atlas baked ahead of the toolkit's context, with its fonts by size.
struct PreparedFonts {
    struct Baked;
    std::unique_ptr<ImFontAtlas, AtlasDelete> atlas;
    std::unique_ptr<Baked> baked;

    PreparedFonts();
    PreparedFonts(PreparedFonts&&) noexcept;
    PreparedFonts& operator=(PreparedFonts&&) noexcept;
    ~PreparedFonts();
};

// Reads the system fonts (once per process) and bakes an atlas of its own
// at `zoom`. It needs no toolkit context, so start-up runs it on a worker
// while the window opens; but the toolkit's allocation counters are not
// thread-safe, so it must not run on another thread once a context exists.
PreparedFonts prepare_fonts(float zoom);
// Makes the prepared atlas the current context's.
void install_fonts(PreparedFonts prepared);
// Both at once, on the UI thread.
void install_fonts(float zoom);
// Builds the atlas again for a new zoom (nothing to do at the zoom it has);
// the renderer uploads it afterwards.
void rebuild_fonts(float zoom);

// The font of `size` points in the family: the baked one of that size, else
// the nearest baked size. A font missing from the system is replaced by the
// toolkit's own at the same size. Draw with `size` as the font size (the
// font's own FontSize is in pixels at the zoom).
ImFont* font_of(FontFamily family, float size);
inline ImFont* font_for(TextStyle style) {
    return font_of(style == TextStyle::Monospace ? FontFamily::Monospace : FontFamily::Proportional,
                   text_style_size(style));
}
// Whether the family's system font could be read.
bool system_font_loaded(FontFamily family);

}  // namespace miravel
