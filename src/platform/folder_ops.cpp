#include "platform/folder_ops.h"

#include <unistd.h>

#include <cerrno>

#include "platform/dir.h"

namespace miravel {

IoResult<bool> folder_is_empty(const std::string& path) {
    auto stream = DirStream::open(path);
    if (!stream) return Err<IoError>{stream.error()};
    auto name = stream->next();
    // An error while listing counts as "not empty": nothing is removed then.
    return name && !*name;
}

IoResult<void> remove_directory(const std::string& path) {
    if (::rmdir(path.c_str()) != 0) {
        // Some systems say EEXIST for a folder that is not empty.
        if (errno == EEXIST) return Err<IoError>{IoError::from_errno(ENOTEMPTY)};
        return last_os_error();
    }
    return {};
}

}  // namespace miravel
