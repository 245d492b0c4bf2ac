#pragma once
// Creating folders.

#include <string>

#include "platform/io_error.h"

namespace miravel {

// Creates the folder and every missing folder above it. A folder that
// already exists is fine; an existing item that is not a folder is an error.
IoResult<void> create_directories(const std::string& path);

}  // namespace miravel
