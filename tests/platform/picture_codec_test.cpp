/*
 * Encodes small pictures into file bytes and runs them through the picture probe, the decoder and
 * the PNG encoder. In the usual path a fixture turns a Picture into bytes, probe_picture or a
 * decode function reads them, and expect_pixels compares the RGBA result. Other tests cut or patch
 * the bytes and expect a particular PictureErrorKind. Where a refusal must also be cheap, memory
 * growth is measured in this process or in a forked child. The patches use fixed byte offsets, so
 * they depend on the exact layout the fixtures write.
 */
#include "platform/picture_codec.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/picture_fixtures.h"
#include "support/test_support.h"

namespace miravel {
namespace {

using test::Picture;
using test::Rgba;

// The decoded picture, channel by channel within `slack`.
void expect_pixels(const RgbaImage& got, const Picture& want, int slack, const std::string& what) {
    ASSERT_EQ(got.width, want.width) << what;
    ASSERT_EQ(got.height, want.height) << what;
    // The size must be settled before the loop indexes the buffer, or a short one would be read
    // past its end. A failed ASSERT leaves only this helper, so the calling test goes on to its
    // next case.
    ASSERT_EQ(got.pixels.size(), std::size_t{want.width} * want.height * 4) << what;
    for (std::uint32_t y = 0; y < want.height; ++y) {
        for (std::uint32_t x = 0; x < want.width; ++x) {
            // Pixels are packed row by row, 4 bytes each, with no padding between rows. In a
            // picture 7 wide, pixel (2, 1) starts at byte (1 * 7 + 2) * 4 = 36.
            const std::uint8_t* p = &got.pixels[(std::size_t{y} * want.width + x) * 4];
            Rgba w = want.at(x, y);
            const int expected[4] = {w.r, w.g, w.b, w.a};
            for (int c = 0; c < 4; ++c) {
                ASSERT_LE(std::abs(p[c] - expected[c]), slack)
                    << what << " at (" << x << "," << y << ") channel " << c << ": " << int(p[c]) << " vs "
                    << expected[c];
            }
        }
    }
}

// Fifteen pixels with fully clear, half clear and nearly clear alpha among them. The colour under
// alpha 0 is kept, so an exact comparison also fails if a decoder blanks or premultiplies hidden
// colours.
Picture with_alpha() {
    Picture p = test::pattern(5, 3);
    p.pixels[0].a = 0;
    p.pixels[1].a = 128;
    p.pixels[7].a = 1;
    return p;
}

// The expected result for formats stored here without alpha. The picture comes in by value, so the
// caller's copy keeps its own alpha.
Picture opaque(Picture p) {
    for (auto& c : p.pixels) c.a = 255;
    return p;
}

// Grey is the red channel and not a weighted mix of the three, which is what the grey fixtures
// must store for these comparisons to hold.
Picture grey_of(const Picture& p) {
    Picture g = p;
    for (auto& c : g.pixels) c = Rgba{c.r, c.r, c.r, 255};
    return g;
}

Picture grey_with_alpha(const Picture& p) {
    Picture g = p;
    for (auto& c : g.pixels) c = Rgba{c.r, c.r, c.r, c.a};
    return g;
}

// Two colours per channel, as lossless WebP fixtures allow.
Picture two_valued(std::uint32_t width = 3, std::uint32_t height = 2) {
    // Bits 0, 1 and 2 of the pixel index choose red, green and blue. Pixel 5 is binary 101, so it
    // becomes 250, 160, 9, and it alone has alpha 40. A picture of fewer than six pixels would
    // therefore be fully opaque.
    Picture p{width, height, {}};
    for (std::uint32_t i = 0; i < width * height; ++i) {
        p.pixels.push_back(Rgba{static_cast<std::uint8_t>(i & 1 ? 250 : 3), static_cast<std::uint8_t>(i & 2 ? 77 : 160),
                                static_cast<std::uint8_t>(i & 4 ? 9 : 201), static_cast<std::uint8_t>(i == 5 ? 40 : 255)});
    }
    return p;
}

// Flat 8 x 8 blocks of distinct colours.
Picture blocks(bool grey) {
    // JPEG transforms 8 x 8 blocks, and a flat block has no detail to lose. What remains is
    // rounding, which lets the tests ask for a small slack.
    const Rgba colours[4] = {{200, 30, 40, 255}, {20, 180, 60, 255}, {40, 50, 220, 255}, {128, 128, 128, 255}};
    Picture p{16, 16, {}};
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x) {
            // Picks the colour by quadrant: pixel (9, 3) gives 0 * 2 + 1 = 1, the green block at
            // the top right.
            Rgba c = colours[(y / 8) * 2 + x / 8];
            p.pixels.push_back(grey ? Rgba{c.r, c.r, c.r, 255} : c);
        }
    }
    return p;
}

// The table pairs encoded bytes with the pixels they must give. Each entry is probed first and
// then decoded from disk, so the size promised by the header is also compared with the size
// delivered.
TEST(PictureCodec, DecodesEveryFormatToRgba) {
    Picture alpha = with_alpha();
    Picture plain = test::pattern(7, 5);
    Picture gif_frame = test::pattern(4, 3);
    // The hidden colour 9, 9, 9 must not come back: a transparent GIF pixel decodes to zero in all
    // four channels, whereas the PNG cases keep the colour under alpha 0.
    gif_frame.pixels[2] = Rgba{9, 9, 9, 0};
    Picture gif_expected = gif_frame;
    gif_expected.pixels[2] = Rgba{0, 0, 0, 0};  // the transparent index
    struct Case {
        std::string name;
        std::string bytes;
        Picture expected;
        // Lossless formats must match exactly. Grey JPEG may be off by 1 through rounding, and
        // colour JPEG by 3 because the conversion between YCbCr and RGB rounds again.
        int slack;
        PictureFormat format;
    } cases[] = {
        {"png rgba", test::png_rgba(alpha), alpha, 0, PictureFormat::Png},
        {"png grey", test::png_grey(plain), grey_of(plain), 0, PictureFormat::Png},
        {"png 16-bit", test::png_rgb16(plain), opaque(plain), 0, PictureFormat::Png},
        {"bmp", test::bmp24(plain), opaque(plain), 0, PictureFormat::Bmp},
        {"gif", test::gif(gif_frame, 4, 3), gif_expected, 0, PictureFormat::Gif},
        {"gif interlaced", test::gif(test::pattern(3, 11), 3, 11, 0, 0, true), test::pattern(3, 11), 0,
         PictureFormat::Gif},
        {"png interlaced", test::png_rgba_interlaced(test::pattern(11, 10)), test::pattern(11, 10), 0,
         PictureFormat::Png},
        {"tiff", test::tiff_rgb(plain), opaque(plain), 0, PictureFormat::Tiff},
        {"webp", test::webp_lossless(two_valued()), two_valued(), 0, PictureFormat::Webp},
        {"jpeg grey", test::jpeg_flat(blocks(true), true), blocks(true), 1, PictureFormat::Jpeg},
        {"jpeg colour", test::jpeg_flat(blocks(false), false), blocks(false), 3, PictureFormat::Jpeg},
        {"jpeg progressive", test::jpeg_flat(blocks(false), false, true), blocks(false), 3, PictureFormat::Jpeg},
        {"ico bitmap", test::ico_bitmap(alpha), alpha, 0, PictureFormat::Ico},
        {"ico png", test::ico_png(alpha), alpha, 0, PictureFormat::Ico},
        {"ico largest entry", test::ico_two_entries(test::pattern(2, 2), alpha), alpha, 0, PictureFormat::Ico},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        auto header = probe_picture(c.bytes);
        ASSERT_TRUE(header.ok()) << c.name << ": " << header.error().detail;
        EXPECT_EQ(header->format, c.format) << c.name;
        EXPECT_EQ(header->width, c.expected.width) << c.name;
        EXPECT_EQ(header->height, c.expected.height) << c.name;

        // From a file with no extension: the first bytes decide.
        std::string path = dir.file("picture");
        test::write_file(path, c.bytes);
        auto decoded = decode_picture_file(path);
        ASSERT_TRUE(decoded.ok()) << c.name << ": " << decoded.error().detail;
        expect_pixels(*decoded, c.expected, c.slack, c.name);
    }
}

// Two grey pixels, the first of them the transparent colour, at each depth.
TEST(PictureCodec, GreyPngWithATransparentColourAtEveryDepth) {
    struct Case {
        int depth;
        std::uint16_t keyed, other;  // samples at that depth
        // A sample widens by 255 / (2^depth - 1): at depth 2 sample 1 becomes 85, at depth 4
        // sample 13 becomes 13 * 17 = 221. At depth 16 the value 99 * 257 is 0x6363, which narrows
        // back to 99.
        std::uint8_t keyed8, other8;  // the same as 8-bit greys
    } cases[] = {
        {1, 0, 1, 0, 255},      {2, 1, 3, 85, 255},          {4, 6, 13, 102, 221},
        {8, 99, 215, 99, 215},  {16, 99 * 257, 215 * 257, 99, 215},
    };
    for (const auto& c : cases) {
        const std::string what = "depth " + std::to_string(c.depth);
        // A third pixel repeats the transparent grey on the next row.
        auto decoded = decode_picture_bytes(test::png_grey_key(2, 2, c.depth, {c.keyed, c.other, c.other, c.keyed},
                                                               c.keyed),
                                            "");
        ASSERT_TRUE(decoded.ok()) << what << ": " << decoded.error().detail;
        Picture want{2, 2, {}};
        const Rgba keyed{c.keyed8, c.keyed8, c.keyed8, 0}, other{c.other8, c.other8, c.other8, 255};
        // Keyed pixels lose their alpha but keep their grey. At depths 1 and 2 a row of two
        // samples ends inside a byte, and PNG starts the next row on a new byte, so the second row
        // also checks that step.
        want.pixels = {keyed, other, other, keyed};
        expect_pixels(*decoded, want, 0, what);
    }
}

// Unassociated alpha is the picture's straight alpha and stays as stored;
// associated alpha is divided out.
TEST(PictureCodec, TiffAlphaComesBackStraight) {
    Picture straight{3, 1, {{200, 100, 50, 128}, {10, 250, 90, 255}, {77, 33, 11, 0}}};
    Picture premultiplied{3, 1, {{100, 50, 25, 128}, {10, 250, 90, 255}, {0, 0, 0, 0}}};
    // Worked from the first pixel: 200 * 128 / 255 is stored as 100, and 100 * 255 / 128 gives
    // back 199, not 200. That loss is why the expected values differ from the straight picture.
    // With alpha 0 the colour is gone and stays zero.
    Picture divided_out{3, 1, {{199, 100, 50, 128}, {10, 250, 90, 255}, {0, 0, 0, 0}}};
    struct Case {
        std::string name;
        Picture stored;
        // In the rows below, the second value is the ExtraSamples code of TIFF, 1 for associated
        // and 2 for unassociated alpha. The fourth selects grey and the fifth the bits per sample.
        test::TiffLayout layout;
        Picture expected;
        int slack;
    } cases[] = {
        {"unassociated", straight, {true, 2, {}}, straight, 0},
        {"unassociated 16-bit", straight, {true, 2, {}, false, 16}, straight, 0},
        {"grey unassociated", straight, {true, 2, {}, true}, grey_with_alpha(straight), 0},
        {"grey unassociated 16-bit", straight, {true, 2, {}, true, 16}, grey_with_alpha(straight), 0},
        {"associated", premultiplied, {true, 1, {}}, divided_out, 1},
    };
    for (const auto& c : cases) {
        auto decoded = decode_picture_bytes(test::tiff(c.stored, c.layout), "");
        ASSERT_TRUE(decoded.ok()) << c.name << ": " << decoded.error().detail;
        expect_pixels(*decoded, c.expected, c.slack, c.name);
    }
    // The same picture as PNG and as TIFF decodes to the same pixels.
    auto png = decode_picture_bytes(test::png_rgba(straight), "");
    auto tif = decode_picture_bytes(test::tiff(straight, {true, 2, {}}), "");
    ASSERT_TRUE(png.ok() && tif.ok());
    // Compares the two decoders with each other and without slack, including the colour 77, 33, 11
    // under alpha 0.
    EXPECT_EQ(png->pixels, tif->pixels);
}

// Blocks of 8 x 8: mid grey, red, green, blue, white, black.
TEST(PictureCodec, CmykAndYcckJpegBecomeRgb) {
    const Rgba want[6] = {{128, 128, 128, 255}, {255, 0, 0, 255}, {0, 255, 0, 255},
                          {0, 0, 255, 255},     {255, 255, 255, 255}, {0, 0, 0, 255}};
    // Ink amounts; Adobe's files hold their complement.
    const test::Cmyk ink[6] = {{0, 0, 0, 127}, {0, 255, 255, 0}, {255, 0, 255, 0},
                               {255, 255, 0, 0}, {0, 0, 0, 0},    {0, 0, 0, 255}};
    std::vector<test::Cmyk> plain(ink, ink + 6), inverted;
    // Mid grey is ink 0, 0, 0, 127, held in the Adobe cases as 255, 255, 255, 128. Both must
    // decode to 255 - 127 = 128 per channel; reading one kind as the other would turn white into
    // black.
    for (const auto& i : ink) inverted.push_back({255 - i.c, 255 - i.m, 255 - i.y, 255 - i.k});
    Picture expected{48, 8, {}};
    for (std::uint32_t y = 0; y < 8; ++y) {
        // The six blocks stand side by side, so the column alone selects the colour: x = 17 gives
        // 17 / 8 = 2, green.
        for (std::uint32_t x = 0; x < 48; ++x) expected.pixels.push_back(want[x / 8]);
    }
    struct Case {
        std::string name;
        std::string bytes;
        int slack;
    } cases[] = {
        {"plain cmyk", test::jpeg_flat_cmyk(48, 8, plain, test::CmykStore::Plain), 1},
        {"adobe cmyk", test::jpeg_flat_cmyk(48, 8, inverted, test::CmykStore::AdobeCmyk), 1},
        {"adobe ycck", test::jpeg_flat_cmyk(48, 8, inverted, test::CmykStore::AdobeYcck), 3},
    };
    for (const auto& c : cases) {
        auto decoded = decode_picture_bytes(c.bytes, "");
        ASSERT_TRUE(decoded.ok()) << c.name << ": " << decoded.error().detail;
        expect_pixels(*decoded, expected, c.slack, c.name);
    }
}

// The header check takes the size the decoder will use: the first of a
// repeated ImageWidth.
TEST(PictureCodec, TiffSizeIsTheFirstOfARepeatedTag) {
    Picture p = test::pattern(10, 4);
    // The real picture is 10 wide. If the probe took the last tag it would approve 10 while the
    // decoder went on to use 90000.
    std::string huge_first = test::tiff(p, {false, 2, {90000, 10}});
    auto header = probe_picture(huge_first);
    ASSERT_TRUE(header.ok());
    EXPECT_EQ(header->width, 90000u);
    auto refused = decode_picture_bytes(huge_first, "");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, PictureErrorKind::TooLarge);

    // The reverse order rules out a probe that simply takes the largest value: that would refuse a
    // file which decodes well.
    std::string small_first = test::tiff(p, {false, 2, {10, 90000}});
    header = probe_picture(small_first);
    ASSERT_TRUE(header.ok());
    EXPECT_EQ(header->width, 10u);
    auto decoded = decode_picture_bytes(small_first, "");
    ASSERT_TRUE(decoded.ok()) << decoded.error().detail;
    expect_pixels(*decoded, opaque(p), 0, "small first");
}

// Steps by three characters, two hex digits and one separator, so the text needs exactly one space
// between pairs, also where string literals join. The last pair needs no space after it, and a
// lone digit at the end is ignored.
std::string from_hex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 3) {
        out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// A high-water mark of touched memory, in KiB on Linux. It never falls, so a difference of two
// readings shows only growth beyond the earlier peak.
long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Reserved memory too, touched or not.
long peak_address_space_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // "VmPeak:" is 7 characters long, so the number is read from behind it; atol skips the blanks
    // before it and stops at the unit.
    while (std::getline(status, line))
        if (line.starts_with("VmPeak:")) return std::atol(line.c_str() + 7);
    ADD_FAILURE() << "no VmPeak in /proc/self/status";
    return 0;
}

// How far the peak address space grows while `work` runs, measured in a
// child process, whose peak starts where the parent stands, so that earlier
// peaks hide nothing.
long address_space_growth_kib(const std::function<void()>& work) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    // The work runs in the child on its own copy of memory, so nothing it computes reaches the
    // parent except the number sent through the pipe. A caller that also wants the decoder's
    // answer must decode again itself.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const long before = peak_address_space_kib();
        work();
        const long grown = peak_address_space_kib() - before;
        // The child leaves by _exit, which skips exit handlers and buffered output inherited from
        // the parent; a normal exit could print that output twice.
        const bool sent = ::write(fds[1], &grown, sizeof grown) == sizeof grown;
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    long grown = -1;
    // If the child dies before writing, the read finds the end of the pipe and the result is -1.
    // That works because the parent has closed its own write end; otherwise the read would wait
    // forever. Only then is the child reaped.
    if (pid < 0 || ::read(fds[0], &grown, sizeof grown) != sizeof grown) grown = -1;
    ::close(fds[0]);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return grown;
}

// The first frame reads as 1 x 1 with an invalid code size; behind it a frame
// of 65535 x 65535 that no header check has read. The file is refused
// without room made for that second frame.
TEST(PictureCodec, GifWithADamagedFirstFrameStopsThere) {
    const std::string gif = from_hex(
        "47 49 46 38 39 61 01 00 01 00 00 00 00 2C 00 00 00 00 01 00 01 00 00 0D 2C 00 00 00 00 FF FF FF FF 00 02 "
        "02 4C 01 00 3B");
    // Guards the hand-written bytes: a lost pair or space would change the file into some other
    // damaged one and the test would no longer show its point.
    ASSERT_EQ(gif.size(), 40u);
    const long before = peak_rss_kib();
    auto r = decode_picture_bytes(gif, "");
    const long grown_mib = (peak_rss_kib() - before) / 1024;
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, PictureErrorKind::Damaged);
    // 65535 x 65535 is about 4 GiB even at one byte per pixel, so 64 MiB leaves room for ordinary
    // noise and still catches a buffer for the second frame.
    EXPECT_LT(grown_mib, 64) << "the decoder took memory for a frame no check read";
}

// Files that once crashed a decoder end as a value, never as a crash.
TEST(PictureCodec, HostileFilesEndAsRefusals) {
    // The samples are found through the path of this source file as compiled, so the source tree
    // must still be there when the test runs.
    const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path() / "picture_files";
    for (const char* name : {"gif-invalid-free.gif"}) {
        const std::string path = (here / name).string();
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        auto r = decode_picture_file(path);
        ASSERT_FALSE(r.ok()) << name;
        EXPECT_EQ(r.error().kind, PictureErrorKind::Damaged) << name << ": " << r.error().detail;
    }
}

// Overwrites four bytes in place, lowest first: 12001 is 0x2EE1 and becomes E1 2E 00 00. The
// string must already reach past at + 3, since nothing is appended.
void put_le32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
// Keeps the low 16 bits, high byte first: 12001 becomes 2E E1. put_be32 relies on this and passes
// its upper half first.
void put_be16(std::string& s, std::size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v >> 8);
    s[at + 1] = static_cast<char>(v);
}
void put_be32(std::string& s, std::size_t at, std::uint32_t v) {
    put_be16(s, at, v >> 16);
    put_be16(s, at + 2, v & 0xFFFF);
}

std::string webp_canvas(std::uint32_t width, std::uint32_t height) {
    std::string s = "RIFF";
    // 0x16 = 22 bytes follow this field: 4 for "WEBP", 8 for the chunk header and 10 for its data.
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    s += std::string("\x16\0\0\0", 4);
    s += "WEBPVP8X";
    s += std::string("\x0A\0\0\0\0\0\0\0", 8);
    // VP8X stores each side minus one in 24 bits, low byte first: 12001 is written as 12000, E0 2E
    // 00. The largest side is thus 1 << 24, and a side of 0 would wrap round to that same value.
    for (std::uint32_t v : {width - 1, height - 1}) {
        for (int i = 0; i < 3; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    }
    return s;
}

// Just the first directory: big-endian with SHORT sizes, or BigTIFF.
std::string tiff_header_big_endian(std::uint16_t width, std::uint16_t height) {
    std::string s("MM\0*\0\0\0\x08\0\x02", 10);
    for (auto [tag, v] : {std::pair<int, std::uint16_t>{256, width}, {257, height}}) {
        // A 12-byte entry: tag, type 3 for SHORT, count 1, then a 4-byte value field. In
        // big-endian files a SHORT sits at the front of that field, so 12001 is 2E E1 00 00;
        // reading the field as one 32-bit number would give a far larger size.
        s += std::string{char(tag >> 8), char(tag & 0xFF), 0, 3, 0, 0, 0, 1, char(v >> 8), char(v & 0xFF), 0, 0};
    }
    // The zero offset says that no further directory follows.
    return s + std::string(4, '\0');
}

// BigTIFF uses 8-byte counts and offsets and 20-byte entries. The width is stored as a 64-bit
// value and the height as a SHORT, so the probe must follow the type of each entry; 70000 would
// not fit in a SHORT.
std::string bigtiff_header(std::uint64_t width, std::uint16_t height) {
    std::string s("II+\0\x08\0\0\0\x10\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0", 24);
    std::string e1("\0\x01\x10\0\x01\0\0\0\0\0\0\0", 12);
    for (int i = 0; i < 8; ++i) e1.push_back(char(width >> (8 * i)));
    std::string e2("\x01\x01\x03\0\x01\0\0\0\0\0\0\0", 12);
    e2 += std::string{char(height & 0xFF), char(height >> 8), 0, 0, 0, 0, 0, 0};
    return s + e1 + e2 + std::string(8, '\0');
}

// The header is checked before anything is decoded: a header over a limit is
// refused as too large even where the data behind it is missing (decoding
// would have failed as damaged), and a header within the limits over missing
// data reaches the decoder and fails there.
TEST(PictureCodec, HeaderLimitsComeBeforeDecoding) {
    Picture small = test::pattern(16, 8);
    std::string bmp = test::bmp24(small);
    // Byte 18 is the width in the BMP: 14 bytes of file header and the 4-byte size of the next
    // header come first.
    put_le32(bmp, 18, 12001);
    std::string gif = test::gif(small, 16, 8);
    // Past the 13-byte header, the 768-byte palette, the separator and 4 bytes of position lies
    // the frame's width. The screen width in the header stays 16, so the probe must look at the
    // frame as well.
    gif[13 + 768 + 1 + 4] = static_cast<char>(12001 & 0xFF);
    gif[13 + 768 + 1 + 5] = static_cast<char>(12001 >> 8);
    std::string tiff = test::tiff_rgb(small);
    put_le32(tiff, 18, 12001);
    std::string jpeg = test::jpeg_flat(small, true);
    // JPEG stores the height first, at 76, and then the width at 78, both big-endian.
    put_be16(jpeg, 78, 12001);
    std::string ico = test::ico_bitmap(small);
    // The icon header and its one entry take 6 + 16 = 22 bytes, and the bitmap's width follows its
    // 4-byte header size. In the PNG icon the width comes 16 bytes into the image, after the
    // signature, chunk length and chunk name.
    put_le32(ico, 26, 12001);
    std::string ico_png = test::ico_png(small);
    put_be32(ico_png, 22 + 16, 12001);

    // The sides may reach 12000. For the byte limit, 12000 x 11185 x 4 = 536,880,000 is just over
    // 512 MiB (536,870,912), while one row less gives 536,832,000 and goes on to the decoder.
    struct Case {
        std::string name;
        std::string bytes;
        std::uint32_t width, height;
        PictureErrorKind kind;
    } cases[] = {
        {"png wide", test::png_header_only(12001, 10), 12001, 10, PictureErrorKind::TooLarge},
        {"png tall", test::png_header_only(10, 12001), 10, 12001, PictureErrorKind::TooLarge},
        {"png over 512 MiB", test::png_header_only(12000, 11185), 12000, 11185, PictureErrorKind::TooLarge},
        {"png at 512 MiB", test::png_header_only(12000, 11184), 12000, 11184, PictureErrorKind::Damaged},
        {"png without data", test::png_header_only(100, 10), 100, 10, PictureErrorKind::Damaged},
        {"png of 0 pixels", test::png_header_only(0, 10), 0, 10, PictureErrorKind::Damaged},
        {"bmp", bmp, 12001, 8, PictureErrorKind::TooLarge},
        {"gif", gif, 12001, 8, PictureErrorKind::TooLarge},
        {"tiff", tiff, 12001, 8, PictureErrorKind::TooLarge},
        {"tiff big-endian", tiff_header_big_endian(7, 12001), 7, 12001, PictureErrorKind::TooLarge},
        {"tiff big-endian within limits", tiff_header_big_endian(7, 9), 7, 9, PictureErrorKind::Damaged},
        {"bigtiff", bigtiff_header(70000, 3), 70000, 3, PictureErrorKind::TooLarge},
        {"jpeg", jpeg, 12001, 8, PictureErrorKind::TooLarge},
        {"webp", webp_canvas(12001, 5), 12001, 5, PictureErrorKind::TooLarge},
        {"webp huge canvas", webp_canvas(1u << 24, 1u << 24), 1u << 24, 1u << 24, PictureErrorKind::TooLarge},
        {"ico bitmap", ico, 12001, 8, PictureErrorKind::TooLarge},
        {"ico png", ico_png, 12001, 8, PictureErrorKind::TooLarge},
    };
    for (const auto& c : cases) {
        auto header = probe_picture(c.bytes);
        // Probing succeeds even for sizes that decoding refuses, zero width included: the probe
        // reports what the header says, and the limits are applied when decoding.
        ASSERT_TRUE(header.ok()) << c.name;
        EXPECT_EQ(header->width, c.width) << c.name;
        EXPECT_EQ(header->height, c.height) << c.name;
        auto decoded = decode_picture_bytes(c.bytes, "");
        ASSERT_FALSE(decoded.ok()) << c.name;
        EXPECT_EQ(decoded.error().kind, c.kind) << c.name << ": " << decoded.error().detail;
    }
}

TEST(PictureCodec, LimitsArePassedIn) {
    std::string png = test::png_rgba(test::pattern(30, 20));
    // The limits are inclusive, and the third counts RGBA bytes: 30 x 20 x 4 = 2400 passes and
    // 2399 does not.
    EXPECT_TRUE(decode_picture_bytes(png, "", PictureLimits{30, 20, 30 * 20 * 4}).ok());
    // Each set breaks one limit alone. 1 << 20 bytes is far above 2400, so the first two can fail
    // only by width or height.
    for (PictureLimits tight : {PictureLimits{29, 20, 1 << 20}, PictureLimits{30, 19, 1 << 20},
                                PictureLimits{30, 20, 30 * 20 * 4 - 1}}) {
        auto r = decode_picture_bytes(png, "", tight);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, PictureErrorKind::TooLarge);
    }
}

TEST(PictureCodec, RecognisesSignaturesBeforeExtensions) {
    struct Case {
        std::string head;
        std::optional<PictureFormat> format;
    } cases[] = {
        {test::png_rgba(test::pattern(1, 1)), PictureFormat::Png},
        {"\xFF\xD8\xFF\xE0", PictureFormat::Jpeg},
        {"BM\x36\0\0\0", PictureFormat::Bmp},
        {"GIF87a", PictureFormat::Gif},
        {"GIF89a", PictureFormat::Gif},
        {std::string("RIFF\0\0\0\0WEBPVP8 ", 16), PictureFormat::Webp},
        {std::string("RIFF\0\0\0\0WAVEfmt ", 16), std::nullopt},
        {std::string("II*\0", 4), PictureFormat::Tiff},
        {std::string("MM\0*", 4), PictureFormat::Tiff},
        {std::string("II+\0", 4), PictureFormat::Tiff},
        {std::string("\0\0\1\0\1\0", 6), PictureFormat::Ico},
        {std::string("\0\0\1\0\0\0", 6), std::nullopt},
        {std::string("\0\0\2\0\1\0", 6), std::nullopt},  // a cursor
        {"hello", std::nullopt},
        {"", std::nullopt},
    };
    // RIFF alone does not make a WebP, as the WAVE entry shows, and an icon needs type 1 and a
    // count above zero.
    for (const auto& c : cases) EXPECT_EQ(picture_format_from_signature(c.head), c.format) << c.head;

    // Extensions are given without the dot and match in any letter case.
    EXPECT_EQ(picture_format_from_extension("PNG"), PictureFormat::Png);
    EXPECT_EQ(picture_format_from_extension("JpEg"), PictureFormat::Jpeg);
    EXPECT_EQ(picture_format_from_extension("tif"), PictureFormat::Tiff);
    EXPECT_EQ(picture_format_from_extension("svg"), std::nullopt);
    EXPECT_EQ(picture_format_from_extension(""), std::nullopt);

    // The content wins over a misleading extension.
    test::TempDir dir;
    std::string path = dir.file("really-a-bmp.png");
    test::write_file(path, test::bmp24(test::pattern(3, 2)));
    auto r = decode_picture_file(path);
    ASSERT_TRUE(r.ok()) << r.error().detail;
    EXPECT_EQ(r->width, 3u);
}

// Content that no signature matches is Damaged under a picture's extension but Unrecognized under
// another. Failures to open or read the file are Io and carry their own kind.
TEST(PictureCodec, RefusalsTellFileErrorsFromContent) {
    test::TempDir dir;
    test::write_file(dir.file("notes.png"), "just some text\n");
    test::write_file(dir.file("notes.txt"), "just some text\n");
    test::write_file(dir.file("empty.png"), "");
    std::string png = test::png_rgba(test::pattern(40, 40));
    test::write_file(dir.file("cut.png"), png.substr(0, png.size() / 2));
    std::string gif = test::gif(test::pattern(4, 4), 4, 4);
    test::write_file(dir.file("cut.gif"), gif.substr(0, gif.size() - 40));
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo(dir.file("pipe.png").c_str(), 0600), 0);
    // Header walks over megabytes of fill bytes or tiny blocks end at the
    // file's end without a read per byte.
    test::write_file(dir.file("fill.jpg"), "\xFF\xD8" + std::string(8 << 20, '\xFF'));
    // Keeps the header and palette and opens a comment extension. The loop adds 4 Mi blocks of one
    // byte each, 8 MiB in all with their length bytes, and no closing block.
    std::string blocks = test::gif(test::pattern(1, 1), 1, 1).substr(0, 13 + 768) + "\x21\xFE";
    for (int i = 0; i < (4 << 20); ++i) blocks += "\x01x";
    test::write_file(dir.file("blocks.gif"), blocks);

    struct Case {
        std::string name;
        PictureErrorKind kind;
        IoErrorKind io = IoErrorKind::Other;
    } cases[] = {
        {"notes.png", PictureErrorKind::Damaged},
        {"notes.txt", PictureErrorKind::Unrecognized},
        {"empty.png", PictureErrorKind::Damaged},
        {"cut.png", PictureErrorKind::Damaged},
        {"cut.gif", PictureErrorKind::Damaged},
        {"fill.jpg", PictureErrorKind::Damaged},
        {"blocks.gif", PictureErrorKind::Damaged},
        {"missing.png", PictureErrorKind::Io, IoErrorKind::NotFound},
        {"", PictureErrorKind::Io, IoErrorKind::IsADirectory},  // the folder itself
        {"pipe.png", PictureErrorKind::Io, IoErrorKind::Unsupported},
    };
    for (const auto& c : cases) {
        auto r = decode_picture_file(c.name.empty() ? dir.path() : dir.file(c.name));
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().kind, c.kind) << c.name << ": " << r.error().detail;
        // The io kind has meaning only for Io errors; in the other rows it is just the default.
        if (c.kind == PictureErrorKind::Io) {
            EXPECT_EQ(r.error().io.kind, c.io) << c.name;
        }
    }
}

// A file cut short is damaged in every format: nothing is made up for the
// missing part. A JPEG needs its end marker too.
TEST(PictureCodec, CutFilesAreDamaged) {
    const Picture steps = test::pattern(256, 256);  // JPEG blocks of many levels: mostly pixel data
    const Picture small = test::pattern(16, 16);    // within a GIF palette
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"png", test::png_rgba(test::pattern(64, 64))},
        {"png interlaced", test::png_rgba_interlaced(test::pattern(64, 64))},
        {"gif", test::gif(small, 16, 16)},
        {"gif interlaced", test::gif(small, 16, 16, 0, 0, true)},
        {"tiff", test::tiff_rgb(test::pattern(64, 64))},
        {"bmp", test::bmp24(test::pattern(64, 64))},
        {"webp", test::webp_lossless(two_valued(32, 32))},
        {"ico bitmap", test::ico_bitmap(test::pattern(32, 32))},
        {"ico png", test::ico_png(test::pattern(32, 32))},
        {"jpeg grey", test::jpeg_flat(steps, true)},
        {"jpeg colour", test::jpeg_flat(steps, false)},
        {"jpeg progressive", test::jpeg_flat(steps, false, true)},
    };
    for (const auto& c : cases) {
        // The whole file must open first, or the refusals below would say nothing about the cut.
        ASSERT_TRUE(decode_picture_bytes(c.bytes, "").ok()) << c.name;
        std::vector<std::size_t> kept = {c.bytes.size() / 4, c.bytes.size() / 2, c.bytes.size() * 3 / 4};
        // Two bytes less removes just the end marker of the JPEG and leaves the pixel data
        // complete, yet the file must still count as damaged.
        if (std::string_view(c.name).starts_with("jpeg")) kept.push_back(c.bytes.size() - 2);
        for (std::size_t keep : kept) {
            auto r = decode_picture_bytes(c.bytes.substr(0, keep), "");
            ASSERT_FALSE(r.ok()) << c.name << " cut to " << keep << " of " << c.bytes.size();
            EXPECT_EQ(r.error().kind, PictureErrorKind::Damaged) << c.name << ": " << r.error().detail;
        }
    }
}

// A JPEG header may claim far more pixels than its data holds, or its data
// may be broken: refused, without room taken for the claimed size.
TEST(PictureCodec, JpegDataThatCannotFillThePictureIsRefused) {
    const Picture small = test::pattern(16, 16);
    // Works on its own copy and changes only the size fields. 11000 x 11000 x 4 = 484,000,000
    // bytes stays within the default limits, so the refusal has to come from comparing the claim
    // with the data.
    auto claiming = [](std::string jpeg, std::uint32_t width, std::uint32_t height) {
        put_be16(jpeg, 76, height);
        put_be16(jpeg, 78, width);
        return jpeg;
    };
    // The length stays the same. The middle of the file has to lie in the pixel data, which is why
    // the larger 256 x 256 picture is used.
    auto spoiled = [](std::string jpeg) {
        // Codes the Huffman tables do not hold, in the middle of the data.
        jpeg.replace(jpeg.size() / 2, 16, std::string(16, '\xEE'));
        return jpeg;
    };
    const Picture steps = test::pattern(256, 256);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        // 11000 x 11000 from a few hundred bytes: baseline, and progressive,
        // whose decoder would zero a buffer for the whole picture first.
        {"baseline 11000 x 11000", claiming(test::jpeg_flat(small, false), 11000, 11000)},
        {"progressive 11000 x 11000", claiming(test::jpeg_flat(small, true, true), 11000, 11000)},
        // A smaller lie runs out of data while decoding.
        {"baseline 64 x 64", claiming(test::jpeg_flat(small, true), 64, 64)},
        {"progressive 64 x 64", claiming(test::jpeg_flat(small, true, true), 64, 64)},
        {"baseline broken codes", spoiled(test::jpeg_flat(steps, false))},
        {"progressive broken codes", spoiled(test::jpeg_flat(steps, false, true))},
    };
    for (const auto& c : cases) {
        const long grown = address_space_growth_kib([&] { (void)decode_picture_bytes(c.bytes, ""); });
        // Needed beside the next check: a failed measurement is -1, and -1 / 1024 is 0, which
        // would pass as no growth.
        EXPECT_GE(grown, 0) << c.name;
        EXPECT_LT(grown / 1024, 64) << c.name << ": room taken for the claimed size";
        auto r = decode_picture_bytes(c.bytes, "");
        // Reports and moves on, so the remaining cases still run and error() is not asked of a
        // result that holds a picture.
        if (r.ok()) {
            ADD_FAILURE() << c.name << " opened";
            continue;
        }
        EXPECT_EQ(r.error().kind, PictureErrorKind::Damaged) << c.name << ": " << r.error().detail;
    }

    // Bytes left over after the last block cost no pixel: the picture opens.
    std::string padded = test::jpeg_flat(blocks(false), false);
    // Goes in just before the two-byte end marker, so the extra bytes count as part of the pixel
    // data.
    padded.insert(padded.size() - 2, "\x12\x34\x56");
    auto r = decode_picture_bytes(padded, "");
    ASSERT_TRUE(r.ok()) << r.error().detail;
    expect_pixels(*r, blocks(false), 3, "padded");
}

TEST(PictureCodec, EncodedPngDecodesToTheSamePixels) {
    Picture p = with_alpha();
    std::vector<std::uint8_t> rgba;
    // Flattens the pixels into the encoder's layout, R, G, B, A with no row padding: 5 x 3 x 4 =
    // 60 bytes.
    for (const Rgba& c : p.pixels) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    auto png = encode_png(p.width, p.height, rgba.data());
    ASSERT_TRUE(png.ok()) << png.error();
    std::string bytes(png->begin(), png->end());
    auto header = probe_picture(bytes);
    ASSERT_TRUE(header.ok());
    EXPECT_EQ(header->format, PictureFormat::Png);
    auto decoded = decode_picture_bytes(bytes, "");
    ASSERT_TRUE(decoded.ok()) << decoded.error().detail;
    // Exact equality also covers the colour under alpha 0, so the encoder may not premultiply or
    // clear it.
    EXPECT_EQ(decoded->pixels, rgba);

    // A zero width is refused as a value even though the pixel pointer is valid.
    EXPECT_FALSE(encode_png(0, 5, rgba.data()).ok());
}

}  // namespace
}  // namespace miravel
