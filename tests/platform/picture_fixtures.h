#pragma once
// Small picture files written byte by byte, one encoder per format, so that
// the tests need no picture files in the repository.

#include <cstdint>
#include <string>
#include <vector>

namespace miravel::test {

struct Rgba {
    std::uint8_t r, g, b, a;
};

// Row by row from the top.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<Rgba> pixels;

    Rgba at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t{y} * width + x]; }
};

// Colour type 6 (RGBA), 8 bits.
std::string png_rgba(const Picture& p);
// Colour type 0 (grey), 8 bits, from the red channel.
std::string png_grey(const Picture& p);
// Colour type 2 (RGB), 16 bits a channel: each 8-bit value v written as v * 257.
std::string png_rgb16(const Picture& p);
// Colour type 6, 8 bits, interlaced (Adam7).
std::string png_rgba_interlaced(const Picture& p);
// Colour type 0 (grey) at 1, 2, 4, 8 or 16 bits, samples at that depth, with
// a tRNS chunk naming the transparent grey.
std::string png_grey_key(std::uint32_t width, std::uint32_t height, int depth,
                         const std::vector<std::uint16_t>& samples, std::uint16_t transparent);
// A PNG whose header says width x height, followed by no usable data.
std::string png_header_only(std::uint32_t width, std::uint32_t height);

// 24-bit, rows from the bottom.
std::string bmp24(const Picture& p);

// One frame at (left, top) on a logical screen; colours indexed into a
// palette built from the picture; the colour with alpha 0 becomes the
// transparent index. Interlaced rows come in the format's four passes.
std::string gif(const Picture& frame, std::uint16_t screen_width, std::uint16_t screen_height,
                std::uint16_t left = 0, std::uint16_t top = 0, bool interlaced = false);

// Uncompressed RGB or grey, with or without alpha, 8 or 16 bits a sample
// (each 8-bit value v written as v * 257), one strip, little-endian.
struct TiffLayout {
    bool alpha = false;
    std::uint16_t extra_sample = 2;    // of the alpha: 0 unspecified, 1 associated, 2 unassociated
    std::vector<std::uint32_t> widths;  // ImageWidth entries in order; empty: the picture's width once
    bool grey = false;                  // from the red channel
    std::uint16_t bits = 8;
};
std::string tiff(const Picture& p, const TiffLayout& layout);
std::string tiff_rgb(const Picture& p);

// Lossless WebP; each channel may take at most two values over the picture.
std::string webp_lossless(const Picture& p);

// Baseline JPEG made of flat 8 x 8 blocks: the colour of each block is the
// colour of its top-left pixel. Width and height must be multiples of 8.
// A progressive one has a scan of the DC coefficients, then AC scans.
std::string jpeg_flat(const Picture& p, bool grey, bool progressive = false);

// The same with four components, one CMYK value per block in rows from the
// top: stored as given without Adobe's segment (Plain), as given with it
// (AdobeCmyk, where Adobe's writers store inverted values), or as YCCK.
struct Cmyk {
    int c, m, y, k;
};
enum class CmykStore { Plain, AdobeCmyk, AdobeYcck };
std::string jpeg_flat_cmyk(std::uint32_t width, std::uint32_t height, const std::vector<Cmyk>& blocks,
                           CmykStore store);

// Icon files: one 32-bit bitmap entry, or one entry holding a PNG.
std::string ico_bitmap(const Picture& p);
std::string ico_png(const Picture& p);
// An icon with a small bitmap entry and a larger PNG entry.
std::string ico_two_entries(const Picture& small_bitmap, const Picture& large_png);

// A picture of the given size where every pixel differs from its neighbours.
Picture pattern(std::uint32_t width, std::uint32_t height);
Picture filled(std::uint32_t width, std::uint32_t height, Rgba colour);

}  // namespace miravel::test
