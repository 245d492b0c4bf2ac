/*
 * Lower-cases whole strings and tests for white space with ICU. Pure ASCII input takes a byte loop
 * and returns early; other input goes from UTF-8 to UTF-16, through ICU's lower-casing, and back
 * to UTF-8. If an ICU step fails, the caller gets the text as valid UTF-8 with its case unchanged.
 */
#include "engine/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

#include "engine/utf8.h"

namespace miravel {

std::string to_lower_unicode(std::string_view utf8) {
    // ASCII needs no tables.
    bool ascii = true;
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        std::string out(utf8);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }

    std::string valid = is_valid_utf8(utf8) ? std::string(utf8) : utf8_lossy(utf8);
    UErrorCode status = U_ZERO_ERROR;
    int32_t len16 = 0;
    u_strFromUTF8(nullptr, 0, &len16, valid.data(), static_cast<int32_t>(valid.size()), &status);
    // The call above only measures: without a buffer it stores the length and reports an overflow.
    // The status must be reset, or the next ICU call would return at once.
    status = U_ZERO_ERROR;
    std::vector<UChar> src(static_cast<std::size_t>(len16) + 1);
    u_strFromUTF8(src.data(), len16 + 1, nullptr, valid.data(), static_cast<int32_t>(valid.size()), &status);
    if (U_FAILURE(status)) return valid;

    std::vector<UChar> lower(static_cast<std::size_t>(len16) * 3 + 1);
    status = U_ZERO_ERROR;
    int32_t lower_len = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), src.data(), len16, "", &status);
    // If the first guess was too small, lower_len now holds the length needed.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        lower.resize(static_cast<std::size_t>(lower_len) + 1);
        status = U_ZERO_ERROR;
        lower_len = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), src.data(), len16, "", &status);
    }
    if (U_FAILURE(status)) return valid;

    // One UTF-16 unit takes at most three UTF-8 bytes, so the result fits.
    std::string out(static_cast<std::size_t>(lower_len) * 3 + 1, '\0');
    int32_t out_len = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_len, lower.data(), lower_len, &status);
    if (U_FAILURE(status)) return valid;
    out.resize(static_cast<std::size_t>(out_len));
    return out;
}

bool is_white_space(char32_t cp) { return u_isUWhiteSpace(static_cast<UChar32>(cp)); }

}  // namespace miravel
