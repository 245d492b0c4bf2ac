#pragma once
// UTF-8 validation, lossy conversion and code point stepping.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace miravel {

// Whether the bytes are valid UTF-8 as a whole (no overlongs, no surrogates).
bool is_valid_utf8(const std::uint8_t* data, std::size_t size);
inline bool is_valid_utf8(std::string_view s) {
    return is_valid_utf8(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// The text with every invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

// Decodes the code point that starts at `pos` of valid UTF-8 and advances
// `pos` past it.
char32_t next_code_point(std::string_view s, std::size_t& pos);

}  // namespace miravel
