#pragma once
// Pictures as 8-bit RGBA pixels and their pixel-by-pixel comparison.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"

namespace miravel {

struct PictureData {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // row by row from the top, 4 bytes each: R, G, B, A
};

enum class PictureMode : std::uint8_t { Tolerance, Interval, Blend };

// What the picture view passes to compare_pictures (the view calls it its
// picture settings). The defaults are those a new view starts with.
struct PictureDiffOptions {
    std::int32_t offset_x = 0;  // of the right picture's top-left pixel on the left picture
    std::int32_t offset_y = 0;
    std::uint8_t tolerance = 25;    // largest channel difference still tolerated
    std::uint8_t blend_left = 50;   // weight of the left picture in percent; above 100 counts as 100
    PictureMode mode = PictureMode::Tolerance;
    bool ignore_tolerated = false;  // paint tolerated pixels like equal ones

    bool operator==(const PictureDiffOptions&) const = default;
};
using PictureSettings = PictureDiffOptions;

struct PictureDiff {
    PictureData image;            // the difference picture
    std::uint64_t equal = 0;      // identical pixels
    std::uint64_t tolerated = 0;  // largest channel difference from 1 to the tolerance
    std::uint64_t differing = 0;  // over the tolerance, or a pixel on one side only
};

inline constexpr std::uint32_t kMaxPictureSide = 12000;
inline constexpr std::uint64_t kMaxPictureBytes = 512ull * 1024 * 1024;

// Decodes PNG, JPEG, BMP, GIF (first frame), WebP, TIFF or ICO; the message
// is finished: "Não foi possível abrir a imagem {}: {}".
Result<PictureData> load_picture(const std::string& path);

// Never fails; the output is at most 12000 x 12000 pixels.
PictureDiff compare_pictures(const PictureData& left, const PictureData& right, const PictureDiffOptions& options);

}  // namespace miravel
