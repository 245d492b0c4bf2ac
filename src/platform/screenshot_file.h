#pragma once
// Writing the window picture of the screenshot mode.

#include <cstdint>
#include <string>

#include "platform/io_error.h"

namespace miravel {

// Creates or truncates `path` directly (no temporary file) and writes an
// 8-bit RGBA PNG of width x height from `rgba` (rows from the top).
IoResult<void> write_png_file(const std::string& path, std::uint32_t width, std::uint32_t height,
                              const std::uint8_t* rgba);

}  // namespace miravel
