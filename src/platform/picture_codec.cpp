/*
 * Recognises picture files, reads their size from the header, decodes them to RGBA and writes PNG.
 * The input is seen through a ByteSource, in memory or on disk, and a Window that limits reads to
 * one part of it. decode_source picks a format, lets the matching plan function parse the header
 * into a Plan, checks the limits and then runs a decoder: picture_io for PNG, JPEG, TIFF and GIF,
 * SDL_image over a custom stream for the others. probe_picture stops after the plan. encode_png
 * uses the same stream wrapper with callbacks that write to a vector.
 */
#include "platform/picture_codec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/fs.h"
#include "platform/picture_decoder.h"

namespace miravel {

namespace {

// ---- Byte access ----------------------------------------------------------

using picture_io::ByteSource;
using picture_io::damaged;
using picture_io::Window;

// Borrows the bytes without copying them, so they must outlive the source and whatever Window or
// stream points to it.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    IoResult<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t n) const override {
        // Reading at or past the end gives zero bytes and no error. The test also keeps the
        // subtraction below from wrapping around.
        if (offset >= bytes_.size()) return std::size_t{0};
        std::size_t count = std::min<std::uint64_t>(n, bytes_.size() - offset);
        std::memcpy(buffer, bytes_.data() + offset, count);
        return count;
    }

private:
    std::string_view bytes_;
};

// Holds a reference to the open file, which has to stay open and in place for as long as the
// source is used.
class FileSource final : public ByteSource {
public:
    explicit FileSource(const InputFile& file) : file_(file) {}
    std::uint64_t size() const override { return file_.meta().size; }
    IoResult<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t n) const override {
        return file_.read_at(offset, buffer, n);
    }

private:
    const InputFile& file_;
};

// These readers build values byte by byte, so they work at any alignment and on any host byte
// order. The bytes 34 12 give 0x1234 through le16 and 0x3412 through be16.
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t le24(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16); }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (static_cast<std::uint32_t>(le16(p + 2)) << 16); }
std::uint32_t be32(const std::uint8_t* p) { return (static_cast<std::uint32_t>(be16(p)) << 16) | be16(p + 2); }
std::uint64_t le64(const std::uint8_t* p) { return le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32); }
std::uint64_t be64(const std::uint8_t* p) { return (static_cast<std::uint64_t>(be32(p)) << 32) | be32(p + 4); }

// The middle field, an I/O error, stays empty here; failures that come from reading the source
// fill it in themselves.
Err<PictureError> failure(PictureErrorKind kind, std::string detail) {
    return Err<PictureError>{PictureError{kind, {}, std::move(detail)}};
}

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool starts_with(std::string_view head, const void* prefix, std::size_t n) {
    return head.size() >= n && std::memcmp(head.data(), prefix, n) == 0;
}

// ---- Headers ----------------------------------------------------------------

enum class Decoder : std::uint8_t { Png, Jpeg, Bmp, Gif, Webp, Tiff, IcoDib };

// What to hand to the decoder, and the size it will produce.
struct Plan {
    // Width and height are a promise about the decoder's output: limits are checked against them
    // before decoding, and to_rgba refuses a surface of another size.
    PictureHeader header;
    Decoder decoder = Decoder::Png;
    Window window;
    std::array<std::uint8_t, 16> ico_entry{};  // for IcoDib
};

using PlanResult = Result<Plan, PictureError>;

Plan make_plan(PictureFormat format, Decoder decoder, const Window& w, std::uint64_t width, std::uint64_t height) {
    Plan plan;
    plan.header.format = format;
    // Wider values than 32 bits are over every limit anyway.
    plan.header.width = static_cast<std::uint32_t>(std::min<std::uint64_t>(width, UINT32_MAX));
    plan.header.height = static_cast<std::uint32_t>(std::min<std::uint64_t>(height, UINT32_MAX));
    plan.decoder = decoder;
    plan.window = w;
    return plan;
}

// The 24 bytes are the 8-byte signature, the first chunk's length (13) and name, then width and
// height, both big-endian. `format` is a parameter because plan_ico also comes here for icon
// entries that hold a PNG.
PlanResult plan_png(const Window& w, PictureFormat format) {
    std::uint8_t h[24];
    if (!w.read(0, h, sizeof h)) return damaged("PNG curto demais");
    if (std::memcmp(h, kPngSignature, 8) != 0 || be32(h + 8) != 13 || std::memcmp(h + 12, "IHDR", 4) != 0) {
        return damaged("PNG sem IHDR");
    }
    return make_plan(format, Decoder::Png, w, be32(h + 16), be32(h + 20));
}

// Markers C0 to CF start a frame, apart from C4 (Huffman tables), C8 (reserved) and CC (arithmetic
// coding conditions).
bool is_jpeg_sof(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// Walks from segment to segment until a frame header gives the size. Stepping by the stored
// lengths matters, since an embedded thumbnail may contain a frame header of its own, which a
// plain byte search would find first.
PlanResult plan_jpeg(const Window& w) {
    std::uint8_t soi[2];
    if (!w.read(0, soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8) return damaged("JPEG sem SOI");
    std::uint64_t pos = 2;
    for (;;) {
        std::uint8_t b;
        if (!w.read(pos, &b, 1)) return damaged("JPEG sem SOF");
        if (b != 0xFF) return damaged("JPEG com marcador inválido");
        // Any number of fill bytes may precede a marker.
        std::uint8_t m = 0xFF;
        // Starting from 0xFF makes the loop step over the marker's first byte. For FF FF C0 it
        // reads FF, then C0, and stops on C0; the increment after it moves to the length field.
        while (m == 0xFF) {
            ++pos;
            if (!w.read(pos, &m, 1)) return damaged("JPEG sem SOF");
        }
        ++pos;
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // markers without a length
        if (m == 0xD9 || m == 0xDA || m == 0x00) return damaged("JPEG sem SOF antes dos dados");
        std::uint8_t len[2];
        if (!w.read(pos, len, 2)) return damaged("JPEG sem SOF");
        std::uint16_t length = be16(len);
        // The length counts its own two bytes. A value below 2 would leave pos inside the length
        // field, and 0 would not move it at all.
        if (length < 2) return damaged("JPEG com segmento inválido");
        if (is_jpeg_sof(m)) {
            std::uint8_t sof[5];
            // Eight bytes are the least a frame header can hold: length (2), precision (1), height
            // (2), width (2) and component count (1). Height is stored before width, hence sof + 3
            // for the width.
            if (length < 8 || !w.read(pos + 2, sof, 5)) return damaged("JPEG com SOF curto");
            return make_plan(PictureFormat::Jpeg, Decoder::Jpeg, w, be16(sof + 3), be16(sof + 1));
        }
        pos += length;
    }
}

PlanResult plan_bmp(const Window& w) {
    std::uint8_t h[26];
    // Read in steps, because the smallest header ends before byte 26 and its size field at byte 14
    // decides how much more is needed.
    if (!w.read(0, h, 18) || h[0] != 'B' || h[1] != 'M') return damaged("BMP curto demais");
    std::uint32_t dib = le32(h + 14);
    // The 12-byte header stores width and height as unsigned 16-bit values; the longer ones use
    // signed 32-bit values.
    if (dib == 12) {
        if (!w.read(18, h + 18, 4)) return damaged("BMP curto demais");
        return make_plan(PictureFormat::Bmp, Decoder::Bmp, w, le16(h + 18), le16(h + 20));
    }
    if (dib < 16 || !w.read(18, h + 18, 8)) return damaged("BMP com cabeçalho desconhecido");
    auto width = static_cast<std::int32_t>(le32(h + 18));
    auto height = static_cast<std::int32_t>(le32(h + 22));
    // A negative height means rows from the top.
    if (width <= 0 || height == 0 || height == INT32_MIN) return damaged("BMP com tamanho inválido");
    // Height is widened before the sign is dropped, so -480 becomes 480 rows.
    return make_plan(PictureFormat::Bmp, Decoder::Bmp, w, static_cast<std::uint64_t>(width),
                     static_cast<std::uint64_t>(height < 0 ? -static_cast<std::int64_t>(height) : height));
}

// The decoder gives the first frame at the frame's own size, whatever the
// logical screen says.
PlanResult plan_gif(const Window& w) {
    std::uint8_t h[13];
    if (!w.read(0, h, sizeof h)) return damaged("GIF curto demais");
    std::uint64_t pos = 13;
    // Skips the global colour table, whose size is packed in the low three bits: 7 gives 3 << 8 =
    // 768 bytes, which is 256 colours of 3 bytes.
    if (h[10] & 0x80) pos += 3u << ((h[10] & 7) + 1);
    for (;;) {
        std::uint8_t b;
        if (!w.read(pos, &b, 1)) return damaged("GIF sem imagem");
        ++pos;
        if (b == 0x21) {
            ++pos;  // extension label
            // An extension is a chain of blocks, each led by its length, and a zero length ends
            // it. Adding 1 + n steps over the length byte and the data together.
            for (;;) {
                std::uint8_t n;
                if (!w.read(pos, &n, 1)) return damaged("GIF sem imagem");
                pos += 1 + n;
                if (n == 0) break;
            }
        } else if (b == 0x2C) {
            std::uint8_t d[9];
            // The image descriptor holds left, top, width and height as 16-bit values, so the size
            // starts at byte 4.
            if (!w.read(pos, d, sizeof d)) return damaged("GIF sem imagem");
            return make_plan(PictureFormat::Gif, Decoder::Gif, w, le16(d + 4), le16(d + 6));
        } else {
            return damaged("GIF sem imagem");
        }
    }
}

PlanResult plan_webp(const Window& w) {
    std::uint8_t h[30];
    // Twenty bytes cover the RIFF header and the first chunk's name and size. The chunk's own
    // fields are read afterwards, as the three kinds differ in length.
    if (!w.read(0, h, 20) || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WEBP", 4) != 0) {
        return damaged("WebP sem cabeçalho RIFF");
    }
    if (std::memcmp(h + 12, "VP8 ", 4) == 0) {
        if (!w.read(20, h + 20, 10) || h[23] != 0x9D || h[24] != 0x01 || h[25] != 0x2A) {
            return damaged("WebP VP8 inválido");
        }
        // The dimensions take the low 14 bits; the two bits above them are a scaling hint and must
        // be masked off.
        return make_plan(PictureFormat::Webp, Decoder::Webp, w, le16(h + 26) & 0x3FFF, le16(h + 28) & 0x3FFF);
    }
    if (std::memcmp(h + 12, "VP8L", 4) == 0) {
        if (!w.read(20, h + 20, 5) || h[20] != 0x2F) return damaged("WebP VP8L inválido");
        // Width and height are packed as 14-bit values, each one less than the real size: 640 by
        // 480 is stored as 639 + (479 << 14).
        std::uint32_t bits = le32(h + 21);
        return make_plan(PictureFormat::Webp, Decoder::Webp, w, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (std::memcmp(h + 12, "VP8X", 4) == 0) {
        if (!w.read(20, h + 20, 10)) return damaged("WebP VP8X inválido");
        // The extended header stores the canvas size in 24 bits per side, again less one, so the
        // smallest possible side is 1.
        return make_plan(PictureFormat::Webp, Decoder::Webp, w, le24(h + 24) + 1ull, le24(h + 27) + 1ull);
    }
    return damaged("WebP com bloco desconhecido");
}

PlanResult plan_tiff(const Window& w) {
    std::uint8_t h[16];
    if (!w.read(0, h, 8)) return damaged("TIFF curto demais");
    // Both order bytes must agree, "II" for little-endian or "MM" for big-endian; the readers
    // below follow this flag for the rest of the file.
    bool little = h[0] == 'I';
    if (h[0] != h[1] || (h[0] != 'I' && h[0] != 'M')) return damaged("TIFF sem ordem de bytes");
    auto u16 = [&](const std::uint8_t* p) { return little ? le16(p) : be16(p); };
    auto u32 = [&](const std::uint8_t* p) { return little ? le32(p) : be32(p); };
    auto u64 = [&](const std::uint8_t* p) { return little ? le64(p) : be64(p); };
    std::uint16_t magic = u16(h + 2);
    bool big = magic == 43;
    std::uint64_t ifd = 0;
    if (magic == 42) {
        ifd = u32(h + 4);
    } else if (big) {
        // BigTIFF states the width of its offsets, which has to be 8, followed by a zero field,
        // and then gives a 64-bit directory offset.
        if (!w.read(8, h + 8, 8) || u16(h + 4) != 8 || u16(h + 6) != 0) return damaged("BigTIFF inválido");
        ifd = u64(h + 8);
    } else {
        return damaged("TIFF com número mágico errado");
    }
    std::uint8_t c[8];
    std::uint64_t count = 0;
    if (big) {
        if (!w.read(ifd, c, 8)) return damaged("TIFF sem diretório");
        count = u64(c);
    } else {
        if (!w.read(ifd, c, 2)) return damaged("TIFF sem diretório");
        count = u16(c);
    }
    // An entry is tag (2), type (2), count and value; the last two take 4 bytes each in classic
    // TIFF and 8 in BigTIFF. With a classic directory at offset 8, entry 3 starts at 8 + 2 + 3 *
    // 12 = 46.
    const std::uint64_t entry_size = big ? 20 : 12;
    const std::uint64_t first = ifd + (big ? 8 : 2);
    // As the decoder does, the first of a repeated tag counts and later ones
    // are ignored.
    std::optional<std::uint64_t> width, height;
    // Stops as soon as both sizes are known. A count larger than the real directory does no harm
    // beyond a failed read, which ends the search with an error.
    for (std::uint64_t i = 0; i < count && (!width || !height); ++i) {
        std::uint8_t e[20];
        if (!w.read(first + i * entry_size, e, entry_size)) return damaged("TIFF com diretório curto");
        std::uint16_t tag = u16(e);
        // Passes only tag 256 (width) or 257 (height), and only while that value is still unset.
        if ((tag != 256 || width) && (tag != 257 || height)) continue;
        std::uint16_t type = u16(e + 2);
        const std::uint8_t* value = e + (big ? 12 : 8);
        std::uint64_t v = 0;
        // Short values sit at the start of the value field in either byte order, so reading from
        // its first byte is right for each type accepted here.
        if (type == 1) v = value[0];                 // BYTE
        else if (type == 3) v = u16(value);          // SHORT
        else if (type == 4) v = u32(value);          // LONG
        else if (type == 16 && big) v = u64(value);  // LONG8
        else return damaged("TIFF com tamanho de tipo inválido");
        (tag == 256 ? width : height) = v;
    }
    if (!width || !height) return damaged("TIFF sem tamanho");
    return make_plan(PictureFormat::Tiff, Decoder::Tiff, w, *width, *height);
}

// Of the icon's entries, the largest (then the deepest) is decoded; one that
// holds a PNG goes to the PNG decoder, which the icon decoder lacks.
PlanResult plan_ico(const Window& w) {
    std::uint8_t h[6];
    if (!w.read(0, h, 6) || le16(h) != 0 || le16(h + 2) != 1 || le16(h + 4) == 0) return damaged("ICO sem diretório");
    std::uint16_t count = le16(h + 4);
    std::array<std::uint8_t, 16> best{};
    std::uint64_t best_area = 0;
    std::uint16_t best_bits = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::array<std::uint8_t, 16> e;
        if (!w.read(6 + 16ull * i, e.data(), 16)) return damaged("ICO com diretório curto");
        // A side is stored in one byte, where 0 stands for 256.
        std::uint64_t ew = e[0] ? e[0] : 256, eh = e[1] ? e[1] : 256;
        std::uint16_t bits = le16(e.data() + 6);
        // Areas are at least 1 and best_area starts at 0, so the first entry is taken and `best`
        // is filled. Among 16x16 at 32 bits, 32x32 at 8 bits and 32x32 at 32 bits, the last one
        // wins.
        if (ew * eh > best_area || (ew * eh == best_area && bits > best_bits)) {
            best = e;
            best_area = ew * eh;
            best_bits = bits;
        }
    }
    std::uint64_t offset = le32(best.data() + 12);
    std::uint64_t length = le32(best.data() + 8);
    // Tested before the subtraction below, which would wrap around for an offset past the end. An
    // entry whose length runs too far is cut to what the file holds.
    if (offset >= w.length) return damaged("ICO com entrada fora do arquivo");
    length = std::min(length, w.length - offset);
    // The new window starts at the entry, so from here on offset 0 is the first byte of the entry
    // and not of the icon file.
    Window entry{w.source, w.base + offset, length};
    std::uint8_t sig[8];
    // The format stays Ico even though the PNG decoder does the work, so callers see the type of
    // the file they gave.
    if (entry.read(0, sig, 8) && std::memcmp(sig, kPngSignature, 8) == 0) return plan_png(entry, PictureFormat::Ico);
    std::uint8_t dib[12];
    // 40 is the size of the common bitmap header; its width, height, depth and compression fields
    // are the ones used here and in apply_icon_alpha.
    if (!entry.read(0, dib, 12) || le32(dib) < 40) return damaged("ICO com bitmap desconhecido");
    auto width = static_cast<std::int32_t>(le32(dib + 4));
    auto height = static_cast<std::int32_t>(le32(dib + 8));
    // The bitmap's height counts the colour rows and the mask rows.
    if (width <= 0 || height < 2) return damaged("ICO com tamanho inválido");
    // Half the stored height is the picture's: a 32 by 64 bitmap is a 32 by 32 icon with its mask.
    Plan plan = make_plan(PictureFormat::Ico, Decoder::IcoDib, entry, static_cast<std::uint64_t>(width),
                          static_cast<std::uint64_t>(height / 2));
    plan.ico_entry = best;
    return plan;
}

PlanResult make_decode_plan(const Window& w, PictureFormat format) {
    switch (format) {
        case PictureFormat::Png: return plan_png(w, PictureFormat::Png);
        case PictureFormat::Jpeg: return plan_jpeg(w);
        case PictureFormat::Bmp: return plan_bmp(w);
        case PictureFormat::Gif: return plan_gif(w);
        case PictureFormat::Webp: return plan_webp(w);
        case PictureFormat::Tiff: return plan_tiff(w);
        case PictureFormat::Ico: return plan_ico(w);
    }
    return damaged("formato desconhecido");
}

// The side limits come first, so the byte count is worked out only for sides within them. At four
// bytes per pixel, 4000 by 3000 needs 48,000,000 bytes.
Result<void, PictureError> check_limits(const PictureHeader& h, const PictureLimits& limits) {
    if (h.width == 0 || h.height == 0) return damaged("imagem sem pixels");
    if (h.width > limits.max_width || h.height > limits.max_height ||
        std::uint64_t{h.width} * h.height * 4 > limits.max_bytes) {
        return failure(PictureErrorKind::TooLarge, "imagem grande demais");
    }
    return {};
}

// ---- SDL streams --------------------------------------------------------------

struct StreamState {
    // The position counts from the start of the window, so SDL_image sees the window as a whole
    // file. The stream keeps a bare pointer to this state, which must therefore outlive it.
    Window window;
    std::uint64_t pos = 0;
};

Sint64 stream_size(SDL_RWops* rw) {
    return static_cast<Sint64>(static_cast<StreamState*>(rw->hidden.unknown.data1)->window.length);
}

Sint64 stream_seek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* s = static_cast<StreamState*>(rw->hidden.unknown.data1);
    Sint64 origin = whence == RW_SEEK_SET   ? 0
                    : whence == RW_SEEK_CUR ? static_cast<Sint64>(s->pos)
                                            : static_cast<Sint64>(s->window.length);
    // Checked before adding, as signed overflow is undefined. A target past the end is accepted,
    // and stream_read then returns 0 there.
    if (offset > 0 && origin > std::numeric_limits<Sint64>::max() - offset) return SDL_SetError("seek overflow");
    Sint64 target = origin + offset;
    if (target < 0) return SDL_SetError("seek before the start");
    s->pos = static_cast<std::uint64_t>(target);
    return target;
}

size_t stream_read(SDL_RWops* rw, void* ptr, size_t size, size_t maxnum) {
    auto* s = static_cast<StreamState*>(rw->hidden.unknown.data1);
    if (size == 0 || maxnum == 0 || s->pos >= s->window.length) return 0;
    // The product is capped instead of wrapping, then cut to what is left of the window; the test
    // above guarantees that something is left.
    size_t want = maxnum > std::numeric_limits<size_t>::max() / size ? std::numeric_limits<size_t>::max() : size * maxnum;
    want = std::min<std::uint64_t>(want, s->window.length - s->pos);
    auto got = s->window.source->read_at(s->window.base + s->pos, ptr, want);
    if (!got) {
        // A return of 0 also means the end of the data, so the error text is what tells the two
        // apart.
        SDL_SetError("read error");
        return 0;
    }
    s->pos += *got;
    // SDL expects a count of whole items. After 10 bytes for items of 4 it returns 2, though the
    // position has moved by 10.
    return *got / size;
}

size_t stream_write(SDL_RWops*, const void*, size_t, size_t) { return 0; }

int stream_close(SDL_RWops* rw) {
    // Frees the SDL object alone; the state behind data1 belongs to whoever opened the stream.
    if (rw) SDL_FreeRW(rw);
    return 0;
}

struct RwCloser {
    // SDL_RWclose calls the stream's own close callback, here stream_close, which frees it.
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RwPtr = std::unique_ptr<SDL_RWops, RwCloser>;

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// An SDL stream over our own callbacks and state.
template <class Size, class Seek, class Read, class Write>
RwPtr make_stream(void* state, Size size, Seek seek, Read read, Write write) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->size = size;
    rw->seek = seek;
    rw->read = read;
    rw->write = write;
    rw->close = stream_close;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = state;
    // Wrapped last, because the deleter goes through rw->close and that must be set by then.
    return RwPtr(rw);
}

RwPtr open_stream(StreamState& state) {
    return make_stream(&state, stream_size, stream_seek, stream_read, stream_write);
}

// An icon file holding only the chosen bitmap entry, for the icon decoder.
std::vector<std::uint8_t> single_entry_icon(const Plan& plan) {
    // The result is a 6-byte icon header with a count of 1, one 16-byte directory entry, and the
    // bitmap from byte 22 on.
    const std::uint64_t width = plan.header.width, height = plan.header.height;
    // Header, palette, colour rows at up to 32 bits and the 1-bit mask rows.
    const std::uint64_t most = 124 + 256 * 4 + width * height * 4 + ((width + 31) / 32 * 4) * height;
    // Limits the copy by what such a picture can need, whatever length the entry claims. For 16 by
    // 16 that is 124 + 1024 + 1024 + 64 = 2236 bytes.
    const std::uint64_t length = std::min(plan.window.length, most);
    std::vector<std::uint8_t> out(22 + length);
    const std::uint8_t dir[6] = {0, 0, 1, 0, 1, 0};
    std::memcpy(out.data(), dir, 6);
    std::memcpy(out.data() + 6, plan.ico_entry.data(), 16);
    // The copied entry still has the length and offset of the original file. Both are rewritten in
    // little-endian order, at bytes 8 and 12 of the entry.
    const std::uint32_t len32 = static_cast<std::uint32_t>(length), off32 = 22;
    for (int i = 0; i < 4; ++i) {
        out[6 + 8 + i] = static_cast<std::uint8_t>(len32 >> (8 * i));
        out[6 + 12 + i] = static_cast<std::uint8_t>(off32 >> (8 * i));
    }
    // A short read leaves a shorter entry, which the decoder then refuses.
    auto got = plan.window.source->read_at(plan.window.base, out.data() + 22, length);
    out.resize(22 + (got ? *got : 0));
    return out;
}

// Returns a surface the caller must free, or null on failure. The formats that picture_io handles
// have already returned from decode_source before this is called.
SDL_Surface* run_decoder(const Plan& plan, SDL_RWops* rw) {
    switch (plan.decoder) {
        case Decoder::Bmp: return IMG_LoadBMP_RW(rw);
        case Decoder::Webp: return IMG_LoadWEBP_RW(rw);
        case Decoder::IcoDib: return IMG_LoadICO_RW(rw);
        case Decoder::Png:
        case Decoder::Jpeg:
        case Decoder::Gif:
        case Decoder::Tiff: break;  // decoded by picture_io
    }
    return nullptr;
}

Result<RgbaImage, PictureError> to_rgba(SDL_Surface* surface, const PictureHeader& expected) {
    // The limits were checked against the header's size and the pixel buffer is sized from it, so
    // a surface of any other size is refused.
    if (surface->w <= 0 || surface->h <= 0 || static_cast<std::uint32_t>(surface->w) != expected.width ||
        static_cast<std::uint32_t>(surface->h) != expected.height) {
        return damaged("o decodificador deu outro tamanho");
    }
    RgbaImage img;
    img.width = expected.width;
    img.height = expected.height;
    img.pixels.assign(std::size_t{img.width} * img.height * 4, 0);
    // The surface is laid over img.pixels, so the blit writes straight into the result. Freeing it
    // leaves the pixels alone, since SDL does not own memory passed in this way.
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormatFrom(img.pixels.data(), surface->w, surface->h, 32,
                                                         surface->w * 4, SDL_PIXELFORMAT_RGBA32));
    if (!target) return damaged(SDL_GetError());
    // A plain copy: keyed-out pixels stay transparent black, alpha is kept,
    // and a picture without alpha comes out opaque.
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
    if (SDL_BlitSurface(surface, nullptr, target.get(), nullptr) != 0) return damaged(SDL_GetError());
    return img;
}

// The icon decoder takes a 32-bit entry's transparency from its 1-bit mask
// alone and shows the alpha channel's transparent parts opaque. Where the
// entry has any alpha, it decides, as the icon format intends; the colours
// are checked against the decoder's first, so a layout read differently is
// left alone.
void apply_icon_alpha(const std::vector<std::uint8_t>& icon, RgbaImage& img) {
    // 22 bytes of icon header and directory plus a 40-byte bitmap header are needed before any
    // field can be read.
    if (icon.size() < 22 + 40) return;
    const std::uint8_t* dib = icon.data() + 22;
    const std::uint64_t available = icon.size() - 22;
    const std::uint32_t header = le32(dib);
    // Goes on only for 32 bits per pixel without compression; other layouts have no alpha byte at
    // this place.
    if (le16(dib + 14) != 32 || le32(dib + 16) != 0) return;
    const std::uint64_t row = std::uint64_t{img.width} * 4;
    // The header size is compared first so that the subtraction cannot wrap. A 32 by 32 icon needs
    // 32 rows of 128 bytes, 4096 in all, after the header.
    if (header > available || available - header < row * img.height) return;
    const std::uint8_t* colours = dib + header;
    bool any_alpha = false;
    for (std::uint32_t y = 0; y < img.height; ++y) {
        // Bitmap rows run from the bottom up: in a 32-row icon, image row 0 is stored row 31.
        const std::uint8_t* src = colours + (img.height - 1 - y) * row;
        const std::uint8_t* dst = img.pixels.data() + y * row;
        for (std::uint32_t x = 0; x < img.width; ++x) {
            const std::uint8_t* s = src + x * 4;
            const std::uint8_t* d = dst + x * 4;
            // The file stores blue, green, red, alpha, hence the crossed indexes. Pixels the
            // decoder left transparent are not compared, as their colour was dropped. Returning
            // here leaves the image untouched, because writing starts only after the whole check
            // has passed.
            if (d[3] != 0 && (s[2] != d[0] || s[1] != d[1] || s[0] != d[2])) return;
            any_alpha |= s[3] != 0;
        }
    }
    // Alpha that is zero throughout means the channel is unused; applying it would make the icon
    // vanish, so the mask's result stays.
    if (!any_alpha) return;
    for (std::uint32_t y = 0; y < img.height; ++y) {
        const std::uint8_t* src = colours + (img.height - 1 - y) * row;
        std::uint8_t* dst = img.pixels.data() + y * row;
        for (std::uint32_t x = 0; x < img.width; ++x) {
            dst[x * 4 + 0] = src[x * 4 + 2];
            dst[x * 4 + 1] = src[x * 4 + 1];
            dst[x * 4 + 2] = src[x * 4 + 0];
            dst[x * 4 + 3] = src[x * 4 + 3];
        }
    }
}

Result<RgbaImage, PictureError> decode_source(const ByteSource& source, std::string_view extension,
                                              const PictureLimits& limits) {
    // 32 bytes are more than the longest signature needs. A shorter file gives a shorter view, and
    // the signature tests check its length.
    char head_buf[32];
    auto got = source.read_at(0, head_buf, sizeof head_buf);
    if (!got) return Err<PictureError>{PictureError{PictureErrorKind::Io, got.error(), "leitura do início"}};
    std::string_view head(head_buf, *got);
    auto format = picture_format_from_signature(head);
    // The content decides; the extension is a fallback, so a PNG named "a.jpg" is still decoded as
    // PNG.
    if (!format) format = picture_format_from_extension(extension);
    if (!format) return failure(PictureErrorKind::Unrecognized, "formato não reconhecido");

    auto plan = make_decode_plan(Window{&source, 0, source.size()}, *format);
    if (!plan) return Err<PictureError>{std::move(plan).error()};
    // Done before a decoder runs, so an oversized picture is turned away on its header alone.
    if (auto ok = check_limits(plan->header, limits); !ok) return Err<PictureError>{ok.error()};

    switch (plan->decoder) {
        case Decoder::Png: return picture_io::decode_png(plan->window, plan->header);
        case Decoder::Jpeg: return picture_io::decode_jpeg(plan->window, plan->header);
        case Decoder::Tiff: return picture_io::decode_tiff(plan->window, plan->header, limits);
        case Decoder::Gif: return picture_io::decode_gif(plan->window, plan->header);
        case Decoder::Bmp:
        case Decoder::Webp:
        case Decoder::IcoDib: break;
    }

    // The stream points to `state`, that to icon_source, and that to `icon`. They are declared
    // before `rw` so that they are destroyed after it.
    std::vector<std::uint8_t> icon;
    MemorySource icon_source({});
    StreamState state{plan->window, 0};
    if (plan->decoder == Decoder::IcoDib) {
        icon = single_entry_icon(*plan);
        icon_source = MemorySource(std::string_view(reinterpret_cast<const char*>(icon.data()), icon.size()));
        // The plan's window refers to the entry inside the original file, while the icon decoder
        // needs the rebuilt one-entry file, read from its start.
        state.window = Window{&icon_source, 0, icon.size()};
    }
    RwPtr rw = open_stream(state);
    if (!rw) return damaged(SDL_GetError());
    SurfacePtr surface(run_decoder(*plan, rw.get()));
    if (!surface) return damaged(IMG_GetError());
    auto image = to_rgba(surface.get(), plan->header);
    if (image && plan->decoder == Decoder::IcoDib) apply_icon_alpha(icon, *image);
    return image;
}

// ---- PNG writing ---------------------------------------------------------------

struct SinkState {
    // The output vector belongs to encode_png and grows as the encoder writes.
    std::vector<std::uint8_t>* out;
    std::uint64_t pos = 0;
};

Sint64 sink_size(SDL_RWops* rw) {
    return static_cast<Sint64>(static_cast<SinkState*>(rw->hidden.unknown.data1)->out->size());
}

Sint64 sink_seek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* s = static_cast<SinkState*>(rw->hidden.unknown.data1);
    Sint64 origin = whence == RW_SEEK_SET   ? 0
                    : whence == RW_SEEK_CUR ? static_cast<Sint64>(s->pos)
                                            : static_cast<Sint64>(s->out->size());
    Sint64 target = origin + offset;
    if (target < 0) return SDL_SetError("seek before the start");
    // A position past the end is allowed; the next write fills the gap with zeros when it enlarges
    // the vector.
    s->pos = static_cast<std::uint64_t>(target);
    return target;
}

size_t sink_read(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t sink_write(SDL_RWops* rw, const void* ptr, size_t size, size_t num) {
    auto* s = static_cast<SinkState*>(rw->hidden.unknown.data1);
    if (size == 0 || num == 0) return 0;
    // Refuses a byte count that would not fit in size_t; 0 tells SDL that nothing was written.
    if (num > std::numeric_limits<size_t>::max() / size) return 0;
    std::size_t n = size * num;
    // Grows only when the write reaches past the end, so going back overwrites in place: 4 bytes
    // at position 8 of a 100-byte output leave it at 100.
    if (s->out->size() < s->pos + n) s->out->resize(s->pos + n);
    std::memcpy(s->out->data() + s->pos, ptr, n);
    s->pos += n;
    return num;
}

}  // namespace

// Needs just the first bytes of a file. The lengths are given explicitly because several
// signatures contain zero bytes, where a C string would end.
std::optional<PictureFormat> picture_format_from_signature(std::string_view head) {
    if (starts_with(head, kPngSignature, 8)) return PictureFormat::Png;
    if (starts_with(head, "\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
    if (starts_with(head, "GIF87a", 6) || starts_with(head, "GIF89a", 6)) return PictureFormat::Gif;
    // The length is tested first, as substr throws when it starts past the end. Bytes 4 to 7 hold
    // the RIFF size and are skipped.
    if (head.size() >= 12 && starts_with(head, "RIFF", 4) && head.substr(8, 4) == "WEBP") return PictureFormat::Webp;
    // The characters "*" and "+" are 42 and 43, the two version numbers that plan_tiff accepts, in
    // either byte order.
    if (starts_with(head, "II*\0", 4) || starts_with(head, "MM\0*", 4) || starts_with(head, "II+\0", 4) ||
        starts_with(head, "MM\0+", 4)) {
        return PictureFormat::Tiff;
    }
    // The signature is weak, mostly zeros, so an image count other than zero is required too, as
    // plan_ico does.
    if (starts_with(head, "\0\0\1\0", 4) && head.size() >= 6 && (head[4] != 0 || head[5] != 0)) {
        return PictureFormat::Ico;
    }
    if (starts_with(head, "BM", 2)) return PictureFormat::Bmp;
    return std::nullopt;
}

std::optional<PictureFormat> picture_format_from_extension(std::string_view extension) {
    std::string e(extension);
    // Lowers ASCII letters by hand, so the result does not depend on the locale. The extension is
    // expected without its dot.
    for (char& c : e) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (e == "png") return PictureFormat::Png;
    if (e == "jpg" || e == "jpeg" || e == "jpe" || e == "jfif") return PictureFormat::Jpeg;
    if (e == "bmp" || e == "dib") return PictureFormat::Bmp;
    if (e == "gif") return PictureFormat::Gif;
    if (e == "webp") return PictureFormat::Webp;
    if (e == "tif" || e == "tiff") return PictureFormat::Tiff;
    if (e == "ico") return PictureFormat::Ico;
    return std::nullopt;
}

// Reads the header only and applies no limits, so the size returned may be one that decoding would
// refuse. The hint is used when the signature says nothing.
Result<PictureHeader, PictureError> probe_picture(std::string_view bytes, std::optional<PictureFormat> hint) {
    MemorySource source(bytes);
    auto format = picture_format_from_signature(bytes.substr(0, 32));
    if (!format) format = hint;
    if (!format) return failure(PictureErrorKind::Unrecognized, "formato não reconhecido");
    auto plan = make_decode_plan(Window{&source, 0, source.size()}, *format);
    if (!plan) return Err<PictureError>{std::move(plan).error()};
    return plan->header;
}

Result<RgbaImage, PictureError> decode_picture_file(const std::string& path, const PictureLimits& limits) {
    auto file = InputFile::open(path);
    if (!file) return Err<PictureError>{PictureError{PictureErrorKind::Io, file.error(), "abertura"}};
    std::string_view name(path);
    if (auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::string_view extension;
    // A dot in first place does not start an extension, as in path_extension; both views point
    // into `path`, which outlasts the call.
    if (auto dot = name.rfind('.'); dot != std::string_view::npos && dot != 0) extension = name.substr(dot + 1);
    FileSource source(*file);
    return decode_source(source, extension, limits);
}

// The bytes are read in place and need to stay valid only until the call returns.
Result<RgbaImage, PictureError> decode_picture_bytes(std::string_view bytes, std::string_view extension,
                                                     const PictureLimits& limits) {
    MemorySource source(bytes);
    return decode_source(source, extension, limits);
}

// Expects width * height * 4 bytes at `rgba`, rows packed without padding.
Result<std::vector<std::uint8_t>> encode_png(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba) {
    // Width is limited to a quarter of the int range because the row length in bytes, width * 4,
    // is passed as an int.
    if (width == 0 || height == 0 || width > INT32_MAX / 4 || height > INT32_MAX) {
        return make_err("tamanho de imagem inválido");
    }
    // SDL wants a non-const pointer, but saving only reads the pixels.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), static_cast<int>(width),
                                                          static_cast<int>(height), 32, static_cast<int>(width * 4),
                                                          SDL_PIXELFORMAT_RGBA32));
    if (!surface) return make_err(std::string(SDL_GetError()));
    std::vector<std::uint8_t> out;
    SinkState state{&out, 0};
    RwPtr rw = make_stream(&state, sink_size, sink_seek, sink_read, sink_write);
    if (!rw) return make_err(std::string(SDL_GetError()));
    // The 0 tells SDL_image to leave the stream open; RwPtr closes it, and a 1 would have it
    // closed twice.
    if (IMG_SavePNG_RW(surface.get(), rw.get(), 0) != 0) return make_err(std::string(IMG_GetError()));
    return out;
}

}  // namespace miravel
