#pragma once
// Reading the target stored in a symbolic link.

#include <string>

#include "platform/io_error.h"

namespace miravel {

// The target text exactly as stored in the link, not resolved.
IoResult<std::string> read_link_target(const std::string& path);

}  // namespace miravel
