#pragma once
// Internal to the picture codec: the bytes a decoder reads, and one decoder
// per format built on the system's image libraries.
//
// Every decoder is handed the size that the header check read and passed,
// and decodes only the picture of that size: a file whose decoder would see
// another size (a later frame, a repeated tag) is refused before any pixel
// memory is taken.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/io_error.h"
#include "platform/picture_codec.h"
#include "platform/result.h"

namespace miravel::picture_io {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Up to `n` bytes at `offset`; fewer only at the end.
    virtual IoResult<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t n) const = 0;
};

// A stretch of a source: the whole file, or one entry of an icon file.
// Header walks read a few bytes at a time, so small reads come from a block
// read ahead; a damaged file full of tiny segments costs no more than
// reading it once.
struct Window {
    const ByteSource* source = nullptr;
    std::uint64_t base = 0;
    std::uint64_t length = 0;

    // Exactly `n` bytes at `offset` of the window, or false.
    bool read(std::uint64_t offset, void* buffer, std::size_t n) const;
    // Up to `n` bytes at `offset`: 0 at the end, -1 on a read error.
    std::int64_t read_some(std::uint64_t offset, void* buffer, std::size_t n) const;

    static constexpr std::size_t kSmallRead = 256;
    static constexpr std::size_t kBlock = 64 * 1024;
    mutable std::vector<std::uint8_t> cache{};  // bytes from cache_start on
    mutable std::uint64_t cache_start = 0;
};

Err<PictureError> damaged(std::string detail);

// Room for the whole picture is reserved at once, but memory is touched only
// as rows arrive, so a file whose data ends early costs little.
class RgbaRows {
public:
    RgbaRows(std::uint32_t width, std::uint32_t height);
    // The next row from the top, 4 bytes a pixel; null once all are given.
    std::uint8_t* next_row();
    // Every row at once, for decoders that fill the picture out of order.
    std::uint8_t* all_rows();
    std::size_t rows_given() const { return image_.pixels.size() / row_bytes_; }
    RgbaImage finish() { return std::move(image_); }

private:
    RgbaImage image_;
    std::size_t row_bytes_;
};

Result<RgbaImage, PictureError> decode_png(const Window& w, const PictureHeader& expected);
Result<RgbaImage, PictureError> decode_jpeg(const Window& w, const PictureHeader& expected);
Result<RgbaImage, PictureError> decode_tiff(const Window& w, const PictureHeader& expected,
                                            const PictureLimits& limits);
Result<RgbaImage, PictureError> decode_gif(const Window& w, const PictureHeader& expected);

}  // namespace miravel::picture_io
