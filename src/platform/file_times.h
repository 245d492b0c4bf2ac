#pragma once
// Setting a file's last-write time.

#include <string>

#include "platform/fs.h"
#include "platform/io_error.h"

namespace miravel {

// Sets the last-write time of the file at `path` (links followed); the access
// time is left as it is.
IoResult<void> set_modified_time(const std::string& path, FileTime modified);
// The same to the nanosecond, so that a copy has exactly its source's time.
IoResult<void> set_modified_time(const std::string& path, ExactTime modified);

}  // namespace miravel
