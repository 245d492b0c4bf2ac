#pragma once
// Creating symbolic links.

#include <string>

#include "platform/io_error.h"

namespace miravel {

// Creates a link at `link_path` holding `target` exactly as given. Fails when
// anything of that name exists. Linux links have no file or folder kind.
IoResult<void> create_symlink(const std::string& target, const std::string& link_path);

}  // namespace miravel
