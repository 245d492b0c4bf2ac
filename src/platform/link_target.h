#pragma once
// Reading the target stored in a symbolic link.

#include <string>

#include "platform/io_error.h"

namespace miravel {

// The target text exactly as stored in the link, not resolved.
IoResult<std::string> read_link_target(const std::string& path);
// The same for a link `levels` folders below a chosen folder, following no
// link in those folders (see InputFile::open_below).
IoResult<std::string> read_link_target_below(const std::string& path, std::size_t levels);

}  // namespace miravel
