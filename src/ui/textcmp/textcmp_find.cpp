/*
 * Case-insensitive search for one text in many lines. The needle is prepared once, with both cases
 * of its first byte, and found_in is then called per line. Lines of pure ASCII are compared byte
 * by byte without allocating; other lines are lower-cased whole and searched.
 */
#include "ui/textcmp/textcmp_find.h"

#include <cstring>

#include "engine/unicode.h"
#include "ui/textcmp/textcmp.h"

namespace miravel {

namespace {

// ORs the bytes together eight at a time and tests the high bits once at the end; memcpy allows
// reading a word at an unaligned address.
bool all_ascii(std::string_view s) {
    const char* p = s.data();
    std::size_t n = s.size();
    std::uint64_t any = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        any |= word;
    }
    for (; n > 0; ++p, --n) any |= static_cast<unsigned char>(*p);
    return (any & 0x8080808080808080ull) == 0;
}

unsigned char ascii_lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }
unsigned char ascii_upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

}  // namespace

// The needle must arrive lower-cased already, as it is not converted here.
LoweredNeedle::LoweredNeedle(std::string lowered) : needle_(std::move(lowered)) {
    ascii_ = all_ascii(needle_);
    if (!needle_.empty()) {
        first_lower_ = static_cast<unsigned char>(needle_[0]);
        first_upper_ = ascii_upper(first_lower_);
    }
}

bool LoweredNeedle::found_in(std::string_view text) const {
    if (needle_.empty()) return true;
    if (!all_ascii(text)) return to_lower_unicode(text).find(needle_) != std::string::npos;
    // Lower-casing keeps ASCII in ASCII: a needle with other characters
    // cannot occur in an ASCII line.
    if (!ascii_ || text.size() < needle_.size()) return false;
    // Cannot wrap, since shorter texts have returned above.
    const std::size_t last = text.size() - needle_.size();
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const auto* want = reinterpret_cast<const unsigned char*>(needle_.data());
    for (std::size_t i = 0; i <= last; ++i) {
        if (data[i] != first_lower_ && data[i] != first_upper_) continue;
        std::size_t k = 1;
        while (k < needle_.size() && ascii_lower(data[i + k]) == want[k]) ++k;
        if (k == needle_.size()) return true;
    }
    return false;
}

// Prepares the needle on each call; for many lines, keep one LoweredNeedle instead.
bool contains_lowered(std::string_view haystack, std::string_view lowered_needle) {
    return LoweredNeedle(std::string(lowered_needle)).found_in(haystack);
}

}  // namespace miravel
