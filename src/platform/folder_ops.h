#pragma once
// Removing folders and telling whether a folder is empty.

#include <string>

#include "platform/io_error.h"

namespace miravel {

// Whether listing the folder yields nothing at all. Failing to open it is an
// error; an error while listing counts as "not empty".
IoResult<bool> folder_is_empty(const std::string& path);

// Removes an empty folder; a folder that holds anything is never removed
// (DirectoryNotEmpty).
IoResult<void> remove_directory(const std::string& path);

}  // namespace miravel
