/*
 * Converts between windows-1252 bytes and UTF-8. Only bytes 0x80 to 0x9F need a table; elsewhere
 * the byte equals the code point. Both directions use the same table, so each byte survives a
 * round trip.
 */
#include "engine/win1252.h"

#include "engine/utf8.h"

namespace miravel {

namespace {

// Indexed by byte minus 0x80, so byte 0x80 gives entry 0, U+20AC. Five entries equal their own
// byte, which leaves no byte without a character.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char32_t windows1252_to_unicode(std::uint8_t byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

std::optional<std::uint8_t> unicode_to_windows1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<std::uint8_t>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == cp) return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

std::string decode_windows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        auto b = static_cast<std::uint8_t>(c);
        if (b < 0x80) out.push_back(c);
        else append_utf8(out, windows1252_to_unicode(b));
    }
    return out;
}

std::optional<std::string> encode_windows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // The input must be valid UTF-8, as next_code_point does not check it.
        char32_t cp = next_code_point(utf8, pos);
        auto b = unicode_to_windows1252(cp);
        if (!b) return std::nullopt;
        out.push_back(static_cast<char>(*b));
    }
    return out;
}

}  // namespace miravel
