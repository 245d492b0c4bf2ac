#pragma once
// Picture files: format recognition, header probing, decoding to 8-bit RGBA
// under size limits, and PNG encoding.
//
// The width and height are read from the file's own header and checked
// against the limits before the decoder is asked for anything, so an
// oversized picture is never decoded or allocated.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io_error.h"
#include "platform/result.h"

namespace miravel {

enum class PictureFormat : std::uint8_t { Png, Jpeg, Bmp, Gif, Webp, Tiff, Ico };

struct PictureLimits {
    std::uint32_t max_width = 12000;
    std::uint32_t max_height = 12000;
    std::uint64_t max_bytes = 512ull * 1024 * 1024;  // of decoded RGBA, 4 bytes a pixel
};

// Pixels row by row from the top, 4 bytes each: R, G, B, A (straight alpha).
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

enum class PictureErrorKind : std::uint8_t {
    Io,            // the file could not be opened or its first bytes read
    Unrecognized,  // no known signature, no known extension
    Damaged,       // the header or the data could not be read as that format
    TooLarge,      // over one of the limits
};

struct PictureError {
    PictureErrorKind kind = PictureErrorKind::Damaged;
    IoError io;          // for Io
    std::string detail;  // the decoder's own words, for logs and tests
};

// The format named by the first bytes of a file, if any.
std::optional<PictureFormat> picture_format_from_signature(std::string_view head);
// The format usually stored under a file extension (any letter case).
std::optional<PictureFormat> picture_format_from_extension(std::string_view extension);

// Size of the picture that decoding a file's bytes would produce, read from
// its header alone (for ICO, of the entry that would be decoded).
struct PictureHeader {
    PictureFormat format = PictureFormat::Png;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Reads the header of a picture held in memory.
Result<PictureHeader, PictureError> probe_picture(std::string_view bytes, std::optional<PictureFormat> hint = {});

// Opens a regular file, recognises its format from the first bytes (else
// from the extension of `path`), checks the header against the limits and
// only then decodes it.
Result<RgbaImage, PictureError> decode_picture_file(const std::string& path, const PictureLimits& limits = {});
// The same for bytes in memory.
Result<RgbaImage, PictureError> decode_picture_bytes(std::string_view bytes, std::string_view extension,
                                                     const PictureLimits& limits = {});

// PNG bytes of an RGBA picture; on failure the encoder's message.
Result<std::vector<std::uint8_t>> encode_png(std::uint32_t width, std::uint32_t height,
                                             const std::uint8_t* rgba);

}  // namespace miravel
