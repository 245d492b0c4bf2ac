/*
 * Builds small image files in memory, as byte strings, from a Picture or from raw samples: PNG,
 * BMP, GIF, TIFF, WebP, JPEG and ICO. The put helpers append numbers in a fixed byte order, so the
 * order of the calls is the layout of the file. Bit streams go through LsbBits or JpegBits, which
 * must be flushed before their bytes are copied out. Compression is kept to its simplest valid
 * forms: stored deflate blocks, literal GIF codes, one-bit WebP symbols and JPEG blocks with a DC
 * value only. Sizes and offsets are worked out by hand, so a field added to a header also means
 * changing the sums that count it.
 */
#include "platform/picture_fixtures.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <stdexcept>

namespace miravel::test {

namespace {

// Writes the low byte first and drops anything above 16 bits, which lets callers pass wider values
// without masking them.
void put16le(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32le(std::string& s, std::uint32_t v) {
    put16le(s, v & 0xFFFF);
    put16le(s, v >> 16);
}
void put16be(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
    s.push_back(static_cast<char>(v & 0xFF));
}
void put32be(std::string& s, std::uint32_t v) {
    put16be(s, v >> 16);
    put16be(s, v & 0xFFFF);
}

// Bitwise CRC-32 in the reflected form that PNG uses. The term 0u - (crc & 1u) is all ones when
// the low bit is set and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t crc32_of(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the data alone, while the CRC covers the type and the data, which is why these
// two are joined in one string first. The type must have at least four characters, as exactly four
// are read.
void png_chunk(std::string& out, const char* type, const std::string& data) {
    put32be(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32be(out, crc32_of(body));
}

// Deflate with stored blocks only, wrapped as zlib data.
std::string zlib_stored(const std::string& raw) {
    std::string z("\x78\x01", 2);
    std::size_t pos = 0;
    // The loop runs at least once, so empty input still gives one final block of length zero,
    // which deflate needs to end the stream.
    do {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        // Bit 0 marks the last block and the two type bits stay zero for "stored". With 70000
        // bytes the first block holds 65535 with flag 0 and the second holds 4465 with flag 1.
        z.push_back(pos + n == raw.size() ? '\x01' : '\x00');
        put16le(z, static_cast<std::uint32_t>(n));
        // A stored block repeats its length as a one's complement, and decoders compare the two.
        put16le(z, static_cast<std::uint32_t>(~n & 0xFFFF));
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the uncompressed bytes, which closes zlib data. It is written high byte first,
    // unlike the block lengths.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32be(z, (b << 16) | a);
    return z;
}

// The rows in raw must already carry their leading filter byte and be packed to the given depth,
// since nothing here checks them against the header. A palette is never written, so colour type 3
// can't be made this way.
std::string png_from_rows(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colour_type,
                          const std::string& raw, const std::string& trns = {}) {
    std::string out("\x89PNG\r\n\x1A\n", 8);
    std::string ihdr;
    put32be(ihdr, w);
    put32be(ihdr, h);
    ihdr.push_back(static_cast<char>(depth));
    ihdr.push_back(static_cast<char>(colour_type));
    ihdr.append(3, '\0');
    png_chunk(out, "IHDR", ihdr);
    // tRNS has to stand before the first IDAT.
    if (!trns.empty()) png_chunk(out, "tRNS", trns);
    png_chunk(out, "IDAT", zlib_stored(raw));
    png_chunk(out, "IEND", "");
    return out;
}

// Takes the first `channels` values of r, g, b, a, so a grey picture is made from red alone. For
// 16 bits the byte is written twice, which scales 0x80 to 0x8080 and 255 to 65535.
std::string png_encode(const Picture& p, int channels, int bytes_per_sample, std::uint8_t colour_type) {
    std::string raw;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        raw.push_back('\0');  // filter: none
        for (std::uint32_t x = 0; x < p.width; ++x) {
            Rgba c = p.at(x, y);
            const std::uint8_t v[4] = {c.r, c.g, c.b, c.a};
            for (int i = 0; i < channels; ++i) {
                for (int k = 0; k < bytes_per_sample; ++k) raw.push_back(static_cast<char>(v[i]));
            }
        }
    }
    return png_from_rows(p.width, p.height, static_cast<std::uint8_t>(8 * bytes_per_sample), colour_type, raw);
}

// LSB-first bit writer (GIF, WebP).
struct LsbBits {
    std::string bytes;
    std::uint32_t acc = 0;
    int count = 0;
    void put(std::uint32_t value, int n) {
        for (int i = 0; i < n; ++i) {
            // The lowest bit of the value goes out first and fills the byte from its low end.
            // Putting 1 in 1 bit and then 2 in 2 bits leaves binary 101 in acc.
            acc |= ((value >> i) & 1u) << count;
            if (++count == 8) {
                bytes.push_back(static_cast<char>(acc));
                acc = 0;
                count = 0;
            }
        }
    }
    // Pads the last byte with zero bits. With no bits pending it adds nothing, so a second call is
    // harmless.
    void flush() {
        if (count > 0) bytes.push_back(static_cast<char>(acc));
        acc = 0;
        count = 0;
    }
};

// MSB-first bit writer with JPEG byte stuffing.
struct JpegBits {
    std::string bytes;
    std::uint32_t acc = 0;
    int count = 0;
    void put(std::uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = (acc << 1) | ((value >> i) & 1u);
            if (++count == 8) emit();
        }
    }
    void emit() {
        bytes.push_back(static_cast<char>(acc));
        // In JPEG entropy data an 0xFF byte would read as the start of a marker, so a zero byte
        // follows it. Bytes that flush completes pass through here too.
        if ((acc & 0xFF) == 0xFF) bytes.push_back('\0');
        acc = 0;
        count = 0;
    }
    // Pads with one bits, as JPEG asks. It ends because emit sets count back to zero at the eighth
    // bit.
    void flush() {
        while (count != 0) put(1, 1);
    }
};

// Adding 0.5 before the cast cuts off the fraction rounds to the nearest integer. The clamp must
// come before the cast, because converting a double outside the target's range is undefined.
std::uint8_t clamp8(double v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

}  // namespace

std::string png_rgba(const Picture& p) { return png_encode(p, 4, 1, 6); }
std::string png_grey(const Picture& p) { return png_encode(p, 1, 1, 0); }
std::string png_rgb16(const Picture& p) { return png_encode(p, 3, 2, 2); }

std::string png_rgba_interlaced(const Picture& p) {
    // Adam7: each pass a small picture of its own, empty ones left out.
    const std::uint32_t x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    const std::uint32_t dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    std::string raw;
    for (int pass = 0; pass < 7; ++pass) {
        // Without this test a pass that has rows but no columns would still write filter bytes. A
        // picture 4 pixels wide has no pixels in the second pass, which starts at x = 4.
        if (x0[pass] >= p.width || y0[pass] >= p.height) continue;
        for (std::uint32_t y = y0[pass]; y < p.height; y += dy[pass]) {
            raw.push_back('\0');
            for (std::uint32_t x = x0[pass]; x < p.width; x += dx[pass]) {
                Rgba c = p.at(x, y);
                raw += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b), static_cast<char>(c.a)};
            }
        }
    }
    std::string png = png_from_rows(p.width, p.height, 8, 6, raw);
    // The signature takes 8 bytes and the chunk's length and type another 8. The interlace method
    // is the last of the 13 data bytes, at index 12, so it lands at byte 28.
    png[8 + 8 + 12] = '\x01';  // the interlace method of IHDR
    // The CRC of IHDR covers that byte.
    std::string body = png.substr(12, 17);
    // The 17 bytes are the type and the 13 bytes of data, starting after the length field at byte
    // 12. The CRC follows them at byte 29, high byte first.
    const std::uint32_t crc = crc32_of(body);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

// Needs width * height samples in row order, each below 2^depth, since a larger one would spill
// into its neighbour's bits. Depth must be 1, 2, 4, 8 or 16: the packing relies on the bit count
// landing exactly on 8.
std::string png_grey_key(std::uint32_t width, std::uint32_t height, int depth,
                         const std::vector<std::uint16_t>& samples, std::uint16_t transparent) {
    std::string raw;
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back('\0');
        if (depth == 16) {
            for (std::uint32_t x = 0; x < width; ++x) put16be(raw, samples[std::size_t{y} * width + x]);
            continue;
        }
        // Samples packed from the high bits of each byte.
        std::uint32_t acc = 0;
        int bits = 0;
        for (std::uint32_t x = 0; x < width; ++x) {
            acc = (acc << depth) | samples[std::size_t{y} * width + x];
            bits += depth;
            if (bits == 8) {
                raw.push_back(static_cast<char>(acc));
                acc = 0;
                bits = 0;
            }
        }
        // Each row starts on a new byte, so a partly filled one is shifted up to the high bits.
        // Samples 1, 2, 3 at depth 2 give binary 011011, which becomes 01101100, or 0x6C.
        if (bits > 0) raw.push_back(static_cast<char>(acc << (8 - bits)));
    }
    std::string trns;
    // The key takes two bytes at every depth, even when the samples are packed smaller.
    put16be(trns, transparent);
    return png_from_rows(width, height, static_cast<std::uint8_t>(depth), 0, raw, trns);
}

// The header and its CRC are valid but there is no IDAT, so any dimensions can be declared without
// memory being spent on pixels.
std::string png_header_only(std::uint32_t width, std::uint32_t height) {
    std::string out("\x89PNG\r\n\x1A\n", 8);
    std::string ihdr;
    put32be(ihdr, width);
    put32be(ihdr, height);
    // The explicit length keeps the zero bytes, where a plain literal would end at the first of
    // them.
    ihdr += std::string("\x08\x06\0\0\0", 5);
    png_chunk(out, "IHDR", ihdr);
    png_chunk(out, "IEND", "");
    return out;
}

std::string bmp24(const Picture& p) {
    // BMP rows are padded to a multiple of 4 bytes: 3 pixels take 9 bytes and are stored as 12.
    const std::uint32_t row = (p.width * 3 + 3) / 4 * 4;
    const std::uint32_t data = row * p.height;
    std::string s = "BM";
    // The pixels start at 54, after the 14-byte file header and the 40-byte information header.
    // The same number is written below as their offset.
    put32le(s, 54 + data);
    put32le(s, 0);
    put32le(s, 54);
    put32le(s, 40);
    put32le(s, p.width);
    put32le(s, p.height);
    put16le(s, 1);
    put16le(s, 24);
    put32le(s, 0);
    put32le(s, data);
    put32le(s, 2835);
    put32le(s, 2835);
    put32le(s, 0);
    put32le(s, 0);
    // A positive height means that the bottom row comes first. Testing before the decrement lets
    // the unsigned counter stop after row 0 and handles a height of zero.
    for (std::uint32_t y = p.height; y-- > 0;) {
        std::string r;
        for (std::uint32_t x = 0; x < p.width; ++x) {
            Rgba c = p.at(x, y);
            r.push_back(static_cast<char>(c.b));
            r.push_back(static_cast<char>(c.g));
            r.push_back(static_cast<char>(c.r));
        }
        r.resize(row, '\0');
        s += r;
    }
    return s;
}

std::string gif(const Picture& frame, std::uint16_t screen_width, std::uint16_t screen_height, std::uint16_t left,
                std::uint16_t top, bool interlaced) {
    std::vector<Rgba> palette;
    int transparent = -1;
    std::vector<std::uint8_t> indices;
    for (const Rgba& c : frame.pixels) {
        int found = -1;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const Rgba& q = palette[i];
            // Alpha counts only as zero or not zero, so transparent black and opaque black get
            // separate entries while two partly transparent shades of one colour share one.
            if (q.r == c.r && q.g == c.g && q.b == c.b && (q.a == 0) == (c.a == 0)) found = static_cast<int>(i);
        }
        if (found < 0) {
            // Indices are stored in one byte, so a 257th colour can't be expressed.
            if (palette.size() == 256) throw std::runtime_error("too many colours for a GIF");
            palette.push_back(c);
            found = static_cast<int>(palette.size() - 1);
            if (c.a == 0) transparent = found;
        }
        indices.push_back(static_cast<std::uint8_t>(found));
    }
    // The flags byte below promises 256 entries, so the table is filled up whatever the picture
    // uses.
    palette.resize(256, Rgba{0, 0, 0, 255});

    std::string s = "GIF89a";
    put16le(s, screen_width);
    put16le(s, screen_height);
    s.push_back(static_cast<char>(0xF7));  // global table of 256 colours
    s.push_back('\0');
    s.push_back('\0');
    for (const Rgba& c : palette) {
        s.push_back(static_cast<char>(c.r));
        s.push_back(static_cast<char>(c.g));
        s.push_back(static_cast<char>(c.b));
    }
    if (transparent >= 0) {
        // The graphic control extension must come before the image it applies to. Its flag 1 says
        // that the index written next is transparent.
        s += std::string("\x21\xF9\x04\x01\0\0", 6);
        s.push_back(static_cast<char>(transparent));
        s.push_back('\0');
    }
    s.push_back(',');
    put16le(s, left);
    put16le(s, top);
    put16le(s, static_cast<std::uint16_t>(frame.width));
    put16le(s, static_cast<std::uint16_t>(frame.height));
    s.push_back(interlaced ? '\x40' : '\0');
    if (interlaced) {
        std::vector<std::uint8_t> rows;
        // Interlacing changes only the order in which rows are stored. Eight rows come out as 0,
        // 4, 2, 6, 1, 3, 5, 7.
        const std::uint32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (std::uint32_t y = start[pass]; y < frame.height; y += step[pass]) {
                rows.insert(rows.end(), indices.begin() + y * frame.width, indices.begin() + (y + 1) * frame.width);
            }
        }
        indices = rows;
    }
    // Every index as a literal code of 9 bits, with a clear code often enough
    // that the decoder's table never grows past 9 bits.
    s.push_back('\x08');
    LsbBits bits;
    const std::uint32_t clear = 256, end = 257;
    bits.put(clear, 9);
    int since_clear = 0;
    for (std::uint8_t i : indices) {
        // A decoder adds one entry for each code after the first following a clear. A hundred
        // literals therefore fill codes 258 to 356, well below the 512 at which codes would widen
        // to 10 bits.
        if (since_clear == 100) {
            bits.put(clear, 9);
            since_clear = 0;
        }
        bits.put(i, 9);
        ++since_clear;
    }
    bits.put(end, 9);
    bits.flush();
    // GIF data travels in blocks with a one-byte size, hence at most 255 bytes each. The zero byte
    // after the loop ends the chain.
    for (std::size_t pos = 0; pos < bits.bytes.size(); pos += 255) {
        std::string block = bits.bytes.substr(pos, 255);
        s.push_back(static_cast<char>(block.size()));
        s += block;
    }
    s.push_back('\0');
    s.push_back(';');
    return s;
}

// Writes a little-endian file as header, directory, sample sizes and then one strip of pixels.
// Each value in layout.widths adds its own width entry, so a directory can hold several, but the
// pixels and their size always follow the picture's real width.
std::string tiff(const Picture& p, const TiffLayout& layout) {
    const std::uint32_t colours = layout.grey ? 1 : 3;
    const std::uint32_t spp = colours + (layout.alpha ? 1 : 0);
    const std::uint32_t bytes = layout.bits / 8;
    const std::uint32_t data_size = p.width * p.height * spp * bytes;
    std::vector<std::uint32_t> widths = layout.widths;
    if (widths.empty()) widths.push_back(p.width);
    // Nine entries are always present, and the widths and the optional alpha entry come on top.
    // This count must match the entry calls below, because the offsets after the directory depend
    // on it.
    const std::uint16_t entries = static_cast<std::uint16_t>(9 + widths.size() + (layout.alpha ? 1 : 0));
    const std::uint32_t ifd = 8;
    // The directory is a 2-byte count, 12 bytes for each entry and a 4-byte link to the next one.
    // RGB without alpha and with one width has 10 entries, so bits_at is 134 and data_at is 140.
    const std::uint32_t bits_at = ifd + 2 + entries * 12 + 4;
    const std::uint32_t data_at = bits_at + 2 * spp;
    std::string s("II*\0", 4);
    put32le(s, ifd);
    put16le(s, entries);
    auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        put16le(s, tag);
        put16le(s, type);
        put32le(s, count);
        // Short values sit in the first bytes of the 4-byte field. Writing the value twice fills
        // the field: for a count of 2 both are real, for a count of 1 the second is padding.
        if (type == 3 && count <= 2) {
            put16le(s, value);
            put16le(s, value);
        } else {
            put32le(s, value);
        }
    };
    // TIFF wants entries in ascending order of tag, so a new one must be added at its sorted
    // place.
    for (std::uint32_t w : widths) entry(256, 4, 1, w);
    entry(257, 4, 1, p.height);
    // Up to two samples, the sizes fit in the entry itself.
    entry(258, 3, spp, spp <= 2 ? layout.bits : bits_at);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, layout.grey ? 1 : 2);
    entry(273, 4, 1, data_at);
    entry(277, 3, 1, spp);
    entry(278, 4, 1, p.height);
    entry(279, 4, 1, data_size);
    entry(284, 3, 1, 1);
    if (layout.alpha) entry(338, 3, 1, layout.extra_sample);
    put32le(s, 0);
    // Written even when the sizes fit in the entry, because data_at always leaves room for them.
    for (std::uint32_t i = 0; i < spp; ++i) put16le(s, layout.bits);
    auto sample = [&](std::uint8_t v) {
        // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535.
        if (bytes == 2) put16le(s, v * 257u);
        else s.push_back(static_cast<char>(v));
    };
    for (const Rgba& c : p.pixels) {
        sample(c.r);
        if (!layout.grey) {
            sample(c.g);
            sample(c.b);
        }
        if (layout.alpha) sample(c.a);
    }
    return s;
}

std::string tiff_rgb(const Picture& p) { return tiff(p, TiffLayout{}); }

// Each channel may take one or two values over the whole picture, and a pixel costs one bit for
// each channel that takes two. The picture needs at least one pixel, since the first value of each
// channel is read and the dimensions are stored less one.
std::string webp_lossless(const Picture& p) {
    // The values each channel takes, in ascending order (at most two).
    std::vector<std::uint8_t> values[4];
    bool alpha_used = false;
    for (const Rgba& c : p.pixels) {
        const std::uint8_t v[4] = {c.g, c.r, c.b, c.a};
        for (int i = 0; i < 4; ++i) {
            if (std::find(values[i].begin(), values[i].end(), v[i]) == values[i].end()) values[i].push_back(v[i]);
        }
        if (c.a != 255) alpha_used = true;
    }
    for (auto& v : values) {
        // Decoders give the shorter or lower code to the smaller symbol, so the order decides the
        // bits: with green values 10 and 200, bit 0 means 10 and bit 1 means 200.
        std::sort(v.begin(), v.end());
        if (v.size() > 2) throw std::runtime_error("a channel takes more than two values");
    }
    LsbBits bits;
    bits.put(0x2F, 8);
    // Fourteen bits hold the width less one, so the largest width is 16384. The same goes for the
    // height.
    bits.put(p.width - 1, 14);
    bits.put(p.height - 1, 14);
    bits.put(alpha_used ? 1 : 0, 1);
    bits.put(0, 3);  // version
    bits.put(0, 1);  // no transform
    bits.put(0, 1);  // no colour cache
    bits.put(0, 1);  // no meta prefix codes
    // Green, red, blue, alpha: simple codes of one or two 8-bit symbols.
    for (const auto& v : values) {
        bits.put(1, 1);
        bits.put(static_cast<std::uint32_t>(v.size() - 1), 1);
        bits.put(1, 1);  // first symbol written in 8 bits
        bits.put(v[0], 8);
        if (v.size() == 2) bits.put(v[1], 8);
    }
    // Distance: one symbol, never used.
    bits.put(1, 1);
    bits.put(0, 1);
    bits.put(0, 1);
    bits.put(0, 1);
    for (const Rgba& c : p.pixels) {
        const std::uint8_t v[4] = {c.g, c.r, c.b, c.a};
        for (int i = 0; i < 4; ++i) {
            // A channel with a single value has a code of length zero and must add no bits here,
            // or all later pixels would shift.
            if (values[i].size() == 2) bits.put(v[i] == values[i][1] ? 1 : 0, 1);
        }
    }
    bits.flush();
    std::string chunk = bits.bytes;
    std::string s = "RIFF";
    const std::uint32_t padded = static_cast<std::uint32_t>(chunk.size() + (chunk.size() & 1));
    // The RIFF size counts "WEBP", the 8-byte chunk header and the padded data. A 21-byte stream
    // gives 4 + 8 + 22 = 34, while the chunk's own size stays 21.
    put32le(s, 4 + 8 + padded);
    s += "WEBPVP8L";
    put32le(s, static_cast<std::uint32_t>(chunk.size()));
    s += chunk;
    if (chunk.size() & 1) s.push_back('\0');
    return s;
}

namespace {

// A baseline JPEG of flat 8 x 8 blocks: `levels` holds, block by block in
// rows from the top, each component's level. `adobe_transform` >= 0 adds
// Adobe's segment with that colour transform. A progressive one holds a
// scan of the DC coefficients, then one of each component's (zero) AC
// coefficients.
std::string jpeg_blocks(std::uint32_t width, std::uint32_t height, int nc,
                        const std::vector<std::array<int, 4>>& levels, int adobe_transform,
                        bool progressive = false) {
    // Each item of levels fills one whole block, so partial blocks have no place here. The caller
    // must pass exactly width / 8 * height / 8 items.
    assert(width % 8 == 0 && height % 8 == 0);
    std::string s("\xFF\xD8", 2);
    if (adobe_transform >= 0) {
        s += "\xFF\xEE";
        put16be(s, 14);
        s += "Adobe";
        put16be(s, 100);
        put16be(s, 0);
        put16be(s, 0);
        s.push_back(static_cast<char>(adobe_transform));
    }
    // Quantisation table of ones.
    s += "\xFF\xDB";
    put16be(s, 67);
    s.push_back('\0');
    // Dividing by one leaves the coefficients as they are, so the DC values below need no scaling.
    s.append(64, '\x01');
    s += progressive ? "\xFF\xC2" : "\xFF\xC0";
    put16be(s, static_cast<std::uint32_t>(8 + 3 * nc));
    s.push_back('\x08');
    put16be(s, height);
    put16be(s, width);
    s.push_back(static_cast<char>(nc));
    for (int c = 1; c <= nc; ++c) {
        s.push_back(static_cast<char>(c));
        // Every component is sampled 1 x 1, so a shared scan holds one block of each component in
        // turn, the order the loop over levels writes.
        s.push_back('\x11');
        s.push_back('\0');
    }
    // DC: categories 0 to 11 in 4-bit codes. AC: only end-of-block, code "0".
    s += "\xFF\xC4";
    put16be(s, 2 + 17 + 12 + 17 + 1);
    s.push_back('\x00');
    // Twelve codes of one length are numbered in order, so the code for a category is the category
    // itself. That is why it can be written below as a plain 4-bit number.
    for (int len = 1; len <= 16; ++len) s.push_back(len == 4 ? '\x0C' : '\0');
    for (int v = 0; v < 12; ++v) s.push_back(static_cast<char>(v));
    s.push_back('\x10');
    for (int len = 1; len <= 16; ++len) s.push_back(len == 1 ? '\x01' : '\0');
    s.push_back('\0');
    s += "\xFF\xDA";
    put16be(s, static_cast<std::uint32_t>(6 + 2 * nc));
    s.push_back(static_cast<char>(nc));
    for (int c = 1; c <= nc; ++c) {
        s.push_back(static_cast<char>(c));
        s.push_back('\0');
    }
    s += progressive ? std::string("\x00\x00\x00", 3) : std::string("\x00\x3F\x00", 3);
    JpegBits bits;
    int previous[4] = {0, 0, 0, 0};
    for (const auto& block : levels) {
        for (int k = 0; k < nc; ++k) {
            // The DC coefficient of a flat block is 8 times its level, taken after JPEG's shift by
            // 128. Levels 0 to 255 give -1024 to 1016, so a difference is at most 2040 and fits
            // category 11.
            int dc = 8 * (block[k] - 128);
            int diff = dc - previous[k];
            previous[k] = dc;
            int magnitude = diff < 0 ? -diff : diff;
            // The category is the number of bits in the magnitude, and zero for no change, in
            // which case no extra bits follow.
            int category = 0;
            while (magnitude >> category) ++category;
            bits.put(static_cast<std::uint32_t>(category), 4);
            if (category > 0) {
                // A negative difference is stored with an offset that makes its top bit zero. From
                // 0 to level 100 the difference is -224, so category 8 holds -224 + 255 = 31, or
                // 00011111.
                int extra = diff >= 0 ? diff : diff + (1 << category) - 1;
                bits.put(static_cast<std::uint32_t>(extra), category);
            }
            if (!progressive) bits.put(0, 1);  // end of block
        }
    }
    bits.flush();
    s += bits.bytes;
    // Then every component's AC coefficients, all zero: an end of block each.
    for (int c = 1; progressive && c <= nc; ++c) {
        s += "\xFF\xDA";
        put16be(s, 8);
        s += std::string{'\x01', static_cast<char>(c), '\0', '\x01', '\x3F', '\0'};
        JpegBits ac;
        for (std::size_t i = 0; i < levels.size(); ++i) ac.put(0, 1);
        ac.flush();
        s += ac.bytes;
    }
    s += "\xFF\xD9";
    return s;
}

// The divisors are 2 * (1 - 0.114) and 2 * (1 - 0.299), which bring both differences into a range
// of 255 around 128. Pure red gives 76, 85 and 255, the last only thanks to the clamp. The fourth
// place is filler that YCCK replaces with black.
std::array<int, 4> ycbcr_of(int r, int g, int b) {
    double yy = 0.299 * r + 0.587 * g + 0.114 * b;
    return {clamp8(yy), clamp8(128 + (b - yy) / 1.772), clamp8(128 + (r - yy) / 1.402), 0};
}

}  // namespace

// Only the top left pixel of each 8 x 8 block is read, so the picture should be flat within blocks
// if the result is to match it. Grey takes the red value.
std::string jpeg_flat(const Picture& p, bool grey, bool progressive) {
    std::vector<std::array<int, 4>> levels;
    for (std::uint32_t by = 0; by < p.height; by += 8) {
        for (std::uint32_t bx = 0; bx < p.width; bx += 8) {
            Rgba c = p.at(bx, by);
            levels.push_back(grey ? std::array<int, 4>{c.r, 0, 0, 0} : ycbcr_of(c.r, c.g, c.b));
        }
    }
    return jpeg_blocks(p.width, p.height, grey ? 1 : 3, levels, -1, progressive);
}

std::string jpeg_flat_cmyk(std::uint32_t width, std::uint32_t height, const std::vector<Cmyk>& blocks,
                           CmykStore store) {
    std::vector<std::array<int, 4>> levels;
    for (const Cmyk& b : blocks) {
        if (store == CmykStore::AdobeYcck) {
            // The colour part is the complement of C, M and Y taken as RGB.
            std::array<int, 4> l = ycbcr_of(255 - b.c, 255 - b.m, 255 - b.y);
            // Black is stored as given, without the complement or the colour transform.
            l[3] = b.k;
            levels.push_back(l);
        } else {
            levels.push_back({b.c, b.m, b.y, b.k});
        }
    }
    // Without Adobe's segment for Plain; otherwise the segment says 0 for untransformed components
    // or 2 for YCCK.
    const int transform = store == CmykStore::Plain ? -1 : store == CmykStore::AdobeCmyk ? 0 : 2;
    return jpeg_blocks(width, height, 4, levels, transform);
}

namespace {

std::string ico_entry(std::uint32_t w, std::uint32_t h, std::uint16_t bits, std::uint32_t size, std::uint32_t offset) {
    std::string e;
    // The size has one byte, and ICO writes 256 as 0. Larger sizes become 0 as well.
    e.push_back(static_cast<char>(w >= 256 ? 0 : w));
    e.push_back(static_cast<char>(h >= 256 ? 0 : h));
    e.push_back('\0');
    e.push_back('\0');
    put16le(e, 1);
    put16le(e, bits);
    put32le(e, size);
    put32le(e, offset);
    return e;
}

// A bitmap as icons hold it: no file header, bottom row first, and a one-bit mask after the
// colours.
std::string dib32(const Picture& p) {
    std::string d;
    // Mask rows are padded to 32 bits, so 16 pixels take 4 bytes and 33 take 8.
    const std::uint32_t mask_row = (p.width + 31) / 32 * 4;
    put32le(d, 40);
    put32le(d, p.width);
    // The height is doubled because it counts the colour rows and the mask rows together.
    put32le(d, p.height * 2);
    put16le(d, 1);
    put16le(d, 32);
    put32le(d, 0);
    put32le(d, p.width * p.height * 4 + mask_row * p.height);
    put32le(d, 0);
    put32le(d, 0);
    put32le(d, 0);
    put32le(d, 0);
    for (std::uint32_t y = p.height; y-- > 0;) {
        for (std::uint32_t x = 0; x < p.width; ++x) {
            Rgba c = p.at(x, y);
            d.push_back(static_cast<char>(c.b));
            d.push_back(static_cast<char>(c.g));
            d.push_back(static_cast<char>(c.r));
            d.push_back(static_cast<char>(c.a));
        }
    }
    // A zero mask hides no pixel, which leaves transparency to the alpha bytes.
    d.append(std::size_t{mask_row} * p.height, '\0');
    return d;
}

std::string ico_header(std::uint16_t count) {
    std::string s;
    put16le(s, 0);
    put16le(s, 1);
    put16le(s, count);
    return s;
}

}  // namespace

std::string ico_bitmap(const Picture& p) {
    std::string dib = dib32(p);
    // The image starts at 22, after the 6-byte header and one 16-byte entry.
    return ico_header(1) + ico_entry(p.width, p.height, 32, static_cast<std::uint32_t>(dib.size()), 22) + dib;
}

std::string ico_png(const Picture& p) {
    std::string png = png_rgba(p);
    return ico_header(1) + ico_entry(p.width, p.height, 32, static_cast<std::uint32_t>(png.size()), 22) + png;
}

std::string ico_two_entries(const Picture& small_bitmap, const Picture& large_png) {
    std::string dib = dib32(small_bitmap);
    std::string png = png_rgba(large_png);
    // With two entries the images start at 6 + 32 = 38. The PNG's offset adds the bitmap's size,
    // so the order in which the two are appended must stay the same.
    const std::uint32_t first = 6 + 2 * 16;
    return ico_header(2) +
           ico_entry(small_bitmap.width, small_bitmap.height, 32, static_cast<std::uint32_t>(dib.size()), first) +
           ico_entry(large_png.width, large_png.height, 32, static_cast<std::uint32_t>(png.size()),
                     first + static_cast<std::uint32_t>(dib.size())) +
           dib + png;
}

Picture pattern(std::uint32_t width, std::uint32_t height) {
    Picture p{width, height, {}};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // The casts wrap at 256, so the same size always gives the same picture: at x = 7, y =
            // 0 red is 259 - 256 = 3, green 7 and blue 203. It is opaque, so formats without alpha
            // lose nothing.
            p.pixels.push_back(Rgba{static_cast<std::uint8_t>(x * 37 + y * 11), static_cast<std::uint8_t>(y * 53 + 7),
                                    static_cast<std::uint8_t>((x ^ y) * 29), 255});
        }
    }
    return p;
}

Picture filled(std::uint32_t width, std::uint32_t height, Rgba colour) {
    // Widening before the multiplication keeps the pixel count from wrapping at 32 bits.
    return Picture{width, height, std::vector<Rgba>(std::size_t{width} * height, colour)};
}

}  // namespace miravel::test
