/*
 * Turns decoded pictures into textures that fit the display's limit and ties each texture's life
 * to a movable handle. An upload works out the target size, averages the picture down when it is
 * too large, and wraps the created texture in a handle. The handle keeps a pointer to the
 * GuiContext to release its texture, so the context must outlive it. A null id marks a handle that
 * was moved from and has nothing to release.
 */
#include "ui/picture/picture_texture.h"

#include <algorithm>
#include <vector>

namespace miravel {

PictureTexture& PictureTexture::operator=(PictureTexture&& other) noexcept {
    if (this != &other) {
        // The texture held so far is released before the other's is taken over, or it would leak.
        if (id_) gui_->destroy_texture(id_);
        gui_ = other.gui_;
        id_ = other.id_;
        width_ = other.width_;
        height_ = other.height_;
        // Leaves the other handle empty, so its destructor does not release the texture now owned
        // here.
        other.id_ = nullptr;
    }
    return *this;
}

PictureTexture::~PictureTexture() {
    if (id_) gui_->destroy_texture(id_);
}

PictureSize texture_size_for(std::uint32_t width, std::uint32_t height, std::uint32_t limit) {
    if (width <= limit && height <= limit) return {width, height};
    // With a limit of 8192, a 16384x4096 picture gives a scale of 0.5 and becomes 8192x2048.
    const float s = static_cast<float>(limit) / static_cast<float>(std::max(width, height));
    auto side = [&](std::uint32_t v) {
        // A 16384x1 picture would otherwise lose its short side, as 0.5 is cut to 0.
        return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(s * static_cast<float>(v)));
    };
    // The scale is a float, so the product may round to just over the limit; this holds it down.
    return {std::min(side(width), limit), std::min(side(height), limit)};
}

PictureData reduce_by_area(const PictureData& picture, PictureSize size) {
    PictureData out;
    out.width = size.width;
    out.height = size.height;
    out.pixels.resize(std::size_t{size.width} * size.height * 4);
    const std::uint64_t W = picture.width, H = picture.height;
    // The source columns of each output column, found once.
    std::vector<std::uint32_t> x0(size.width + 1);
    // One entry more than there are columns, so block ox runs from x0[ox] to x0[ox + 1]. Five
    // source columns into two give 0, 2, 5: blocks of two and three columns.
    for (std::uint32_t ox = 0; ox <= size.width; ++ox) x0[ox] = static_cast<std::uint32_t>(ox * W / size.width);
    std::vector<std::uint64_t> sums(std::size_t{size.width} * 4);
    for (std::uint32_t oy = 0; oy < size.height; ++oy) {
        const auto y_begin = static_cast<std::uint32_t>(oy * H / size.height);
        // At least one row is taken, so the divisor n below cannot be zero; the columns are
        // treated alike.
        const auto y_end = std::max(y_begin + 1, static_cast<std::uint32_t>((oy + 1) * H / size.height));
        std::fill(sums.begin(), sums.end(), 0);
        for (std::uint32_t y = y_begin; y < y_end; ++y) {
            const std::uint8_t* row = picture.pixels.data() + std::size_t{y} * W * 4;
            for (std::uint32_t ox = 0; ox < size.width; ++ox) {
                const std::uint32_t end = std::max(x0[ox] + 1, x0[ox + 1]);
                std::uint64_t* s = sums.data() + std::size_t{ox} * 4;
                for (std::uint32_t x = x0[ox]; x < end; ++x) {
                    const std::uint8_t* p = row + std::size_t{x} * 4;
                    s[0] += p[0];
                    s[1] += p[1];
                    s[2] += p[2];
                    s[3] += p[3];
                }
            }
        }
        for (std::uint32_t ox = 0; ox < size.width; ++ox) {
            const std::uint64_t n =
                std::uint64_t{std::max(x0[ox] + 1, x0[ox + 1]) - x0[ox]} * (y_end - y_begin);
            std::uint8_t* o = out.pixels.data() + (std::size_t{oy} * size.width + ox) * 4;
            // Adding half the divisor rounds to nearest: a sum of 7 over 4 pixels gives (7 + 2) /
            // 4 = 2, not 1.
            for (int c = 0; c < 4; ++c) o[c] = static_cast<std::uint8_t>((sums[std::size_t{ox} * 4 + c] + n / 2) / n);
        }
    }
    return out;
}

std::uint32_t texture_limit(const GuiContext& gui) {
    const int side = gui.max_texture_side();
    // A display that reports no positive side counts as 1, so the scaling never gets a limit of
    // zero.
    return std::min<std::uint32_t>(kMaxTextureSide, side > 0 ? static_cast<std::uint32_t>(side) : 1);
}

std::optional<PictureTexture> upload_picture_texture(GuiContext& gui, const char* /*name*/,
                                                     const PictureData& picture) {
    if (picture.width == 0 || picture.height == 0) return std::nullopt;
    const PictureSize size = texture_size_for(picture.width, picture.height, texture_limit(gui));
    // A picture that fits is uploaded straight from its own pixels, without a reduced copy.
    if (size == PictureSize{picture.width, picture.height}) {
        TextureId id = gui.create_texture(static_cast<int>(size.width), static_cast<int>(size.height),
                                          picture.pixels.data(), false);
        if (!id) return std::nullopt;
        return PictureTexture(gui, id, size.width, size.height);
    }
    const PictureData reduced = reduce_by_area(picture, size);
    TextureId id = gui.create_texture(static_cast<int>(size.width), static_cast<int>(size.height),
                                      reduced.pixels.data(), false);
    if (!id) return std::nullopt;
    return PictureTexture(gui, id, size.width, size.height);
}

}  // namespace miravel
