#pragma once
// The windows-1252 encoding of the WHATWG Encoding Standard.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace miravel {

// The character of a byte; every byte has one.
char32_t windows1252_to_unicode(std::uint8_t byte);
// The byte of a character, or nothing when the encoding lacks it.
std::optional<std::uint8_t> unicode_to_windows1252(char32_t cp);

// Decodes bytes to UTF-8; never fails.
std::string decode_windows1252(std::string_view bytes);
// Encodes UTF-8 text; nothing when a character has no byte.
std::optional<std::string> encode_windows1252(std::string_view utf8);

}  // namespace miravel
