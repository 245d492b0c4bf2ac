#pragma once
// The picture comparison tab: both pictures side by side over their
// difference picture, with an offset, a tolerance and three ways to paint
// the difference.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/picture.h"
#include "ui/picture/picture_texture.h"
#include "ui/core/tab.h"

namespace miravel {

struct PictureZoom {
    enum class Kind : std::uint8_t { Fit, Fixed };
    Kind kind = Kind::Fit;
    float factor = 1.0f;  // for Fixed
    bool operator==(const PictureZoom&) const = default;
};

// What the tab keeps of the last comparison; its counts and difference
// texture belong to its own copy of the settings.
struct PictureDisplay {
    std::optional<PictureTexture> left;
    std::optional<PictureTexture> right;
    std::optional<PictureTexture> difference;
    std::uint64_t equal = 0;
    std::uint64_t tolerated = 0;
    std::uint64_t differing = 0;
    PictureSettings settings;
};

class PictureView final : public Tab {
public:
    explicit PictureView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;

    std::optional<PictureDisplay> display;
    Session opened;                    // the session the tab was opened with
    std::array<std::string, 2> paths;  // left, right
    std::optional<std::pair<PictureData, PictureData>> pictures;
    std::optional<std::string> load_error;
    PictureZoom zoom;
    PictureSettings settings;
    bool difference_focused = false;  // the difference pane had the keyboard focus when last drawn
    int difference_refreshes = 0;     // how many times the difference was made
};

// Reads and decodes both pictures; an empty path is an empty picture.
void picture_load(PictureView& tab);
// Makes the difference again when the settings changed since the last one
// (and the side textures when there is no display yet).
void picture_refresh_difference(PictureView& tab, GuiContext& gui);
// Moves the right picture by a step, saturating at the ends of the range.
void picture_nudge(PictureSettings& settings, std::int64_t dx, std::int64_t dy);

// "{} · {}×{} e {}×{} · pixels: …", or empty without a display.
std::string picture_verdict_line(const PictureView& tab);

// The body's three panes (picture_panes.cpp).
void picture_panes(PictureView& tab, const ViewContext& ctx, GuiContext& gui, float width, float height);

}  // namespace miravel
