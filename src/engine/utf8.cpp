/*
 * Checks, repairs, writes and steps through UTF-8. One helper measures the valid sequence at a
 * position, and both the whole-buffer check and the lossy conversion advance by its result. On a
 * zero the check gives up, while the conversion writes U+FFFD and skips the length that a second
 * helper measures. Appending and stepping do no validation of their own, so they rely on callers
 * passing real code points and valid text.
 */
#include "engine/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace miravel {

namespace {

// Length of the valid sequence at p (limited to n bytes), or 0 when invalid.
std::size_t valid_sequence_length(const std::uint8_t* p, std::size_t n) {
    // The first byte is read without looking at n, so callers must pass at least one byte.
    std::uint8_t b0 = p[0];
    if (b0 < 0x80) return 1;
    // 0x80 to 0xBF are continuation bytes with no lead; 0xC0 and 0xC1 could only start overlong
    // forms of ASCII.
    if (b0 < 0xC2) return 0;
    if (b0 < 0xE0) {
        if (n < 2 || (p[1] & 0xC0) != 0x80) return 0;
        return 2;
    }
    if (b0 < 0xF0) {
        if (n < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return 0;
        if (b0 == 0xE0 && p[1] < 0xA0) return 0;   // overlong
        if (b0 == 0xED && p[1] >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (b0 < 0xF5) {
        if (n < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80) return 0;
        if (b0 == 0xF0 && p[1] < 0x90) return 0;   // overlong
        if (b0 == 0xF4 && p[1] >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

// How many bytes of an invalid sequence form one maximal subpart (replaced by
// a single U+FFFD, as the WHATWG decoder does).
std::size_t invalid_subpart_length(const std::uint8_t* p, std::size_t n) {
    std::uint8_t b0 = p[0];
    std::size_t need = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 < 0xE0) need = 1;
    else if (b0 >= 0xE0 && b0 < 0xF0) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 < 0xF5) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    // The lead byte counts in any case, then continuation bytes as long as they fit. E2 82 41
    // gives 2, so one U+FFFD replaces E2 82 and 41 is read afresh; E0 80 gives 1, because E0 needs
    // at least A0 next.
    std::size_t i = 1;
    for (; i <= need && i < n; ++i) {
        std::uint8_t b = p[i];
        if (b < lo || b > hi) break;
        // Only the first continuation byte can have a narrowed range; later ones take the full 80
        // to BF.
        lo = 0x80;
        hi = 0xBF;
    }
    return i;
}

}  // namespace

bool is_valid_utf8(const std::uint8_t* data, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        // ASCII fast path, 64 bytes at a time, then eight.
#if defined(__SSE2__)
        while (i + 64 <= size) {
            const auto* p = reinterpret_cast<const __m128i*>(data + i);
            // OR-ing the four blocks keeps every high bit, so a single movemask tells whether all
            // 64 bytes are ASCII. If not, the smaller steps below find the byte.
            const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                             _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
            if (_mm_movemask_epi8(any) != 0) break;
            i += 64;
        }
#endif
        while (i + 8 <= size) {
            std::uint64_t w;
            __builtin_memcpy(&w, data + i, 8);
            if (w & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= size) break;
        // Fewer than eight bytes may remain, or the non-ASCII byte may sit further into the word,
        // so ASCII is stepped over singly here.
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = valid_sequence_length(data + i, size - i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t n = bytes.size();
    std::string out;
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        std::size_t len = valid_sequence_length(p + i, n - i);
        if (len > 0) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            out.append("\xEF\xBF\xBD");
            i += invalid_subpart_length(p + i, n - i);
        }
    }
    return out;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

char32_t next_code_point(std::string_view s, std::size_t& pos) {
    auto b0 = static_cast<std::uint8_t>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    // Continuation bytes are read without a bounds check, so pos must be at the start of a
    // complete sequence. C3 A9 gives (3 << 6) | 0x29 = U+00E9, and pos moves by 2.
    auto cont = [&](std::size_t k) { return static_cast<char32_t>(static_cast<std::uint8_t>(s[pos + k]) & 0x3F); };
    char32_t cp;
    if (b0 < 0xE0) {
        cp = (static_cast<char32_t>(b0 & 0x1F) << 6) | cont(1);
        pos += 2;
    } else if (b0 < 0xF0) {
        cp = (static_cast<char32_t>(b0 & 0x0F) << 12) | (cont(1) << 6) | cont(2);
        pos += 3;
    } else {
        cp = (static_cast<char32_t>(b0 & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
        pos += 4;
    }
    return cp;
}

}  // namespace miravel
