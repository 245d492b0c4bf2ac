#pragma once
// Unicode character data: full default lower-casing and White_Space.

#include <string>
#include <string_view>

namespace miravel {

// The default full lower-case mapping of a whole UTF-8 string (root locale).
// Invalid UTF-8 is lower-cased after replacing bad sequences with U+FFFD.
std::string to_lower_unicode(std::string_view utf8);

// The White_Space property.
bool is_white_space(char32_t cp);

}  // namespace miravel
