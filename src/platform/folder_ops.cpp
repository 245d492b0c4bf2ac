#include "platform/folder_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace miravel {

IoResult<bool> folder_is_empty(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return last_os_error();
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        auto e = last_os_error();
        ::close(fd);
        return e;
    }
    bool empty = true;
    for (;;) {
        errno = 0;
        struct dirent* d = ::readdir(dir);
        if (!d) {
            if (errno != 0) empty = false;
            break;
        }
        const char* n = d->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
        empty = false;
        break;
    }
    ::closedir(dir);
    return empty;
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
