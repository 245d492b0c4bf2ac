#include "ui/picture/picture_texture.h"

#include <algorithm>
#include <vector>

namespace miravel {

PictureTexture& PictureTexture::operator=(PictureTexture&& other) noexcept {
    if (this != &other) {
        if (id_) gui_->destroy_texture(id_);
        gui_ = other.gui_;
        id_ = other.id_;
        width_ = other.width_;
        height_ = other.height_;
        other.id_ = nullptr;
    }
    return *this;
}

PictureTexture::~PictureTexture() {
    if (id_) gui_->destroy_texture(id_);
}

PictureSize texture_size_for(std::uint32_t width, std::uint32_t height, std::uint32_t limit) {
    if (width <= limit && height <= limit) return {width, height};
    const float s = static_cast<float>(limit) / static_cast<float>(std::max(width, height));
    auto side = [&](std::uint32_t v) {
        return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(s * static_cast<float>(v)));
    };
    return {std::min(side(width), limit), std::min(side(height), limit)};
}

AreaReducer::AreaReducer(const PictureData& picture, PictureSize size)
    : picture_(&picture), size_(size), x0_(std::size_t{size.width} + 1), sums_(std::size_t{size.width} * 4) {
    // The source columns of each output column, found once.
    const std::uint64_t W = picture.width;
    for (std::uint32_t ox = 0; ox <= size.width; ++ox) x0_[ox] = static_cast<std::uint32_t>(ox * W / size.width);
}

void AreaReducer::rows(std::uint32_t first_row, std::uint32_t row_count, std::uint8_t* out) {
    const std::uint64_t W = picture_->width, H = picture_->height;
    const std::uint32_t width = size_.width;
    for (std::uint32_t oy = first_row; oy < first_row + row_count; ++oy) {
        const auto y_begin = static_cast<std::uint32_t>(oy * H / size_.height);
        const auto y_end = std::max(y_begin + 1, static_cast<std::uint32_t>((oy + 1) * H / size_.height));
        std::fill(sums_.begin(), sums_.end(), 0);
        for (std::uint32_t y = y_begin; y < y_end; ++y) {
            const std::uint8_t* row = picture_->pixels.data() + std::size_t{y} * W * 4;
            for (std::uint32_t ox = 0; ox < width; ++ox) {
                const std::uint32_t end = std::max(x0_[ox] + 1, x0_[ox + 1]);
                std::uint64_t* s = sums_.data() + std::size_t{ox} * 4;
                for (std::uint32_t x = x0_[ox]; x < end; ++x) {
                    const std::uint8_t* p = row + std::size_t{x} * 4;
                    s[0] += p[0];
                    s[1] += p[1];
                    s[2] += p[2];
                    s[3] += p[3];
                }
            }
        }
        std::uint8_t* line = out + std::size_t{oy - first_row} * width * 4;
        for (std::uint32_t ox = 0; ox < width; ++ox) {
            const std::uint64_t n =
                std::uint64_t{std::max(x0_[ox] + 1, x0_[ox + 1]) - x0_[ox]} * (y_end - y_begin);
            std::uint8_t* o = line + std::size_t{ox} * 4;
            for (int c = 0; c < 4; ++c) o[c] = static_cast<std::uint8_t>((sums_[std::size_t{ox} * 4 + c] + n / 2) / n);
        }
    }
}

PictureData reduce_by_area(const PictureData& picture, PictureSize size) {
    PictureData out;
    out.width = size.width;
    out.height = size.height;
    out.pixels.resize(std::size_t{size.width} * size.height * 4);
    AreaReducer(picture, size).rows(0, size.height, out.pixels.data());
    return out;
}

std::uint32_t texture_limit(const GuiContext& gui) {
    const int side = gui.max_texture_side();
    return std::min<std::uint32_t>(kMaxTextureSide, side > 0 ? static_cast<std::uint32_t>(side) : 1);
}

std::optional<PictureTexture> upload_picture_texture(GuiContext& gui, const char* /*name*/,
                                                     const PictureData& picture) {
    if (picture.width == 0 || picture.height == 0) return std::nullopt;
    const PictureSize size = texture_size_for(picture.width, picture.height, texture_limit(gui));
    if (size == PictureSize{picture.width, picture.height}) {
        TextureId id = gui.create_texture(static_cast<int>(size.width), static_cast<int>(size.height),
                                          picture.pixels.data(), false);
        if (!id) return std::nullopt;
        return PictureTexture(gui, id, size.width, size.height);
    }
    // Filled a strip of reduced rows at a time, so no reduced copy of the
    // whole picture is ever held beside it.
    TextureId id = gui.create_texture(static_cast<int>(size.width), static_cast<int>(size.height), nullptr, false);
    if (!id) return std::nullopt;
    PictureTexture texture(gui, id, size.width, size.height);
    AreaReducer reducer(picture, size);
    std::vector<std::uint8_t> strip(std::size_t{size.width} * std::min(kTextureStripRows, size.height) * 4);
    for (std::uint32_t row = 0; row < size.height; row += kTextureStripRows) {
        const std::uint32_t count = std::min(kTextureStripRows, size.height - row);
        reducer.rows(row, count, strip.data());
        gui.update_texture_rows(id, static_cast<int>(row), static_cast<int>(count), strip.data());
    }
    return texture;
}

}  // namespace miravel
