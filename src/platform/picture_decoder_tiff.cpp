// TIFF through libtiff's RGBA reader, which knows every photometric
// interpretation and compression, with the alpha kept straight.

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <memory>

#include "platform/picture_decoder.h"

namespace miravel::picture_io {

namespace {

// The cursor lives here because libtiff seeks and then reads, while the window takes a position
// with each read. A later error overwrites the message of an earlier one.
struct TiffState {
    const Window* window = nullptr;
    std::uint64_t pos = 0;
    char message[200] = "";
};

tmsize_t tiff_read(thandle_t h, void* buffer, tmsize_t n) {
    auto* s = static_cast<TiffState*>(h);
    if (n <= 0) return 0;
    std::int64_t got = s->window->read_some(s->pos, buffer, static_cast<std::size_t>(n));
    if (got < 0) return -1;
    s->pos += static_cast<std::uint64_t>(got);
    return static_cast<tmsize_t>(got);
}

// libtiff refuses to open without a write callback, even for reading.
tmsize_t tiff_write(thandle_t, void*, tmsize_t) { return -1; }

toff_t tiff_seek(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<TiffState*>(h);
    const std::uint64_t origin = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->window->length : 0;
    // Compared by subtraction so that the test itself cannot wrap: from origin 100, an offset
    // above 2^64 - 101 is refused. A position past the end is accepted.
    if (offset > std::numeric_limits<std::uint64_t>::max() - origin) return static_cast<toff_t>(-1);
    s->pos = origin + offset;
    return s->pos;
}

// The window belongs to the caller, so there is nothing to close.
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<TiffState*>(h)->window->length; }
// Zero says that the data cannot be mapped, which sends libtiff through tiff_read.
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}

// Returning 1 marks the error as handled, so libtiff does not pass it on to its global handler.
// Longer texts are cut to fit.
int tiff_error(TIFF*, void* user, const char* module, const char* format, va_list ap) {
    auto* s = static_cast<TiffState*>(user);
    char text[160];
    std::vsnprintf(text, sizeof text, format, ap);
    std::snprintf(s->message, sizeof s->message, "TIFF: %s: %s", module ? module : "", text);
    return 1;
}

int tiff_quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

// What the file's first extra sample means. Only Premultiplied changes what unpack does to the
// colours.
enum class Alpha : std::uint8_t { None, Straight, Premultiplied };

// The RGBA reader premultiplies unassociated alpha. Told that the alpha is
// associated, it hands the samples through as stored, which for such a file
// are the straight values.
Alpha take_alpha_as_stored(TIFF* tif) {
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count == 0 || !kinds) return Alpha::None;
    if (kinds[0] == EXTRASAMPLE_ASSOCALPHA) return Alpha::Premultiplied;
    if (kinds[0] != EXTRASAMPLE_UNASSALPHA) return Alpha::None;
    // kinds points into libtiff's own storage, which setting the tag replaces, so the change is
    // made on a copy.
    std::vector<std::uint16_t> changed(kinds, kinds + count);
    changed[0] = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, count, changed.data());
    return Alpha::Straight;
}

// The reader drops the alpha of 16-bit grey; this takes its place, the
// high byte of each sample as the reader does for the grey.
void put_grey_alpha16(TIFFRGBAImage* img, std::uint32_t* cp, std::uint32_t, std::uint32_t, std::uint32_t w,
                      std::uint32_t h, std::int32_t fromskew, std::int32_t toskew, unsigned char* pp) {
    const int spp = img->samplesperpixel;
    for (; h > 0; --h) {
        auto* wp = reinterpret_cast<std::uint16_t*>(pp);
        // The high byte of the grey sample picks the BWmap entry, and the high byte of the second
        // sample becomes the top byte of the pixel: alpha 0x80FF gives 0x80.
        for (std::uint32_t x = w; x > 0; --x) {
            *cp++ = (img->BWmap[wp[0] >> 8][0] & 0x00FFFFFFu) | (static_cast<std::uint32_t>(wp[1] >> 8) << 24);
            wp += spp;
        }
        // fromskew counts pixels, hence the factor of spp samples of 2 bytes: a skew of 3 with 2
        // samples skips 12 bytes. toskew counts output pixels and may be negative.
        pp = reinterpret_cast<unsigned char*>(wp) + static_cast<std::ptrdiff_t>(fromskew) * spp * 2;
        cp += toskew;
    }
}

// The reader's packed pixels to bytes, premultiplied colours divided out.
void unpack(std::uint8_t* pixels, std::size_t count, Alpha alpha) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = pixels + i * 4;
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        // v is a copy, so the four bytes can be overwritten in place. The macros pick channels by
        // shifting, which gives R, G, B, A order whatever the machine's byte order.
        p[0] = static_cast<std::uint8_t>(TIFFGetR(v));
        p[1] = static_cast<std::uint8_t>(TIFFGetG(v));
        p[2] = static_cast<std::uint8_t>(TIFFGetB(v));
        p[3] = static_cast<std::uint8_t>(TIFFGetA(v));
        // Alpha 0 would divide by zero, and alpha 255 leaves the colours as they are.
        if (alpha == Alpha::Premultiplied && p[3] != 0 && p[3] != 255) {
            const unsigned a = p[3];
            // Rounds to the nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
            // colour above its alpha, such as 200 at 100, would give 510 and is held at 255.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
        }
    }
}

}  // namespace

Result<RgbaImage, PictureError> decode_tiff(const Window& w, const PictureHeader& expected,
                                            const PictureLimits& limits) {
    TiffState state{&w, 0, ""};
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return damaged("TIFF: sem memória");
    // No single buffer of the library's may outgrow the decoded picture's limit.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(limits.max_bytes));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiff_error, &state);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiff_quiet, &state);
    // Declared after state and options, so it is closed first, while the state its callbacks use
    // still exists.
    std::unique_ptr<TIFF, TiffClose> tif(TIFFClientOpenExt("picture", "rm", &state, tiff_read, tiff_write, tiff_seek,
                                                           tiff_close, tiff_size, tiff_map, tiff_unmap,
                                                           options.get()));
    if (!tif) return damaged(state.message[0] ? state.message : "TIFF ilegível");

    // Only the first directory is decoded, the one the header check read.
    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height)) {
        return damaged("TIFF sem tamanho");
    }
    if (width != expected.width || height != expected.height) return damaged("o decodificador deu outro tamanho");
    char why[1024] = "";
    if (!TIFFRGBAImageOK(tif.get(), why)) return damaged(std::string("TIFF: ") + why);

    // Must come before TIFFRGBAImageBegin, which reads the tag to decide how alpha is treated.
    const Alpha alpha = take_alpha_as_stored(tif.get());
    TIFFRGBAImage img{};
    // The 1 makes the reader stop at the first error instead of going on with the rest of the
    // picture.
    if (!TIFFRGBAImageBegin(&img, tif.get(), 1, why)) return damaged(std::string("TIFF: ") + why);
    const bool grey = img.photometric == PHOTOMETRIC_MINISBLACK || img.photometric == PHOTOMETRIC_MINISWHITE;
    // put_grey_alpha16 reads two 16-bit samples per pixel and looks the grey up in BWmap, so it
    // may replace the reader's routine only when all of this holds. Begin chooses that routine, so
    // the replacement has to follow it.
    if (grey && img.isContig && img.alpha && img.samplesperpixel == 2 && img.bitspersample == 16 && img.BWmap) {
        img.put.contig = put_grey_alpha16;
    }
    // Begin sets a bottom-left origin, so this has to come after it and before the rows are read.
    img.req_orientation = ORIENTATION_TOPLEFT;
    RgbaRows rows(width, height);
    std::uint8_t* pixels = rows.all_rows();
    // A packed pixel takes the same four bytes as a finished one, so the reader writes straight
    // into the rows and unpack converts them in place.
    const int got = TIFFRGBAImageGet(&img, reinterpret_cast<std::uint32_t*>(pixels), width, height);
    // Released before the result is looked at, so that failure frees it too.
    TIFFRGBAImageEnd(&img);
    if (!got) return damaged(state.message[0] ? state.message : "TIFF com dados danificados");
    unpack(pixels, std::size_t{width} * height, alpha);
    return rows.finish();
}

}  // namespace miravel::picture_io
