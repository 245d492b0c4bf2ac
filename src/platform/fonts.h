#pragma once
// System fonts, looked up by family name.

#include <optional>
#include <string>

namespace miravel {

// The file of the regular face of `family` (e.g. "DejaVu Sans"). A family
// whose package file name is known is first looked for in the fonts folders
// of the system's data folders (XDG_DATA_DIRS); otherwise fontconfig is
// asked. Nothing when fontconfig has no font of exactly that family (its
// fallback substitutes are not taken).
std::optional<std::string> find_font_file(const std::string& family);

}  // namespace miravel
