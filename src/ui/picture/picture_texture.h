#pragma once
// Pictures as textures of the toolkit: no side over min(the display's
// largest texture, 8192); larger pictures are first reduced by area
// averaging. A texture is released with its handle.

#include <cstdint>
#include <optional>

#include "engine/picture.h"
#include "platform/gui_context.h"

namespace miravel {

inline constexpr std::uint32_t kMaxTextureSide = 8192;

class PictureTexture {
public:
    PictureTexture(GuiContext& gui, TextureId id, std::uint32_t width, std::uint32_t height)
        : gui_(&gui), id_(id), width_(width), height_(height) {}
    PictureTexture(PictureTexture&& other) noexcept
        : gui_(other.gui_), id_(other.id_), width_(other.width_), height_(other.height_) {
        other.id_ = nullptr;
    }
    PictureTexture& operator=(PictureTexture&& other) noexcept;
    PictureTexture(const PictureTexture&) = delete;
    PictureTexture& operator=(const PictureTexture&) = delete;
    ~PictureTexture();

    TextureId id() const { return id_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

private:
    GuiContext* gui_;
    TextureId id_;
    std::uint32_t width_;
    std::uint32_t height_;
};

struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PictureSize&) const = default;
};

// The size a picture becomes under a texture limit: unchanged when it fits,
// else both sides scaled by limit / longer side (each at least 1).
PictureSize texture_size_for(std::uint32_t width, std::uint32_t height, std::uint32_t limit);

// Each output pixel takes the rounded mean of each channel over the source
// block it covers. Only ever shrinks.
PictureData reduce_by_area(const PictureData& picture, PictureSize size);

// The limit of the display in use: min(its largest texture side, 8192).
std::uint32_t texture_limit(const GuiContext& gui);

// Nothing for a picture with a zero side. `name` says what the texture is
// for, in traces.
std::optional<PictureTexture> upload_picture_texture(GuiContext& gui, const char* name, const PictureData& picture);

}  // namespace miravel
