#pragma once
// Text typed or pasted into an editor, before it is split into lines.

#include <string>
#include <string_view>

namespace miravel {

// The text with every "\r\n" turned into "\n"; a lone "\r" stays.
std::string normalize_crlf(std::string_view text);

}  // namespace miravel
