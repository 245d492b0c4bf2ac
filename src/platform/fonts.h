#pragma once
// System fonts, looked up by family name through fontconfig.

#include <optional>
#include <string>

namespace miravel {

// The file of the regular face of `family` (e.g. "DejaVu Sans"); nothing when
// fontconfig has no font of exactly that family (its fallback substitutes
// are not taken).
std::optional<std::string> find_font_file(const std::string& family);

}  // namespace miravel
