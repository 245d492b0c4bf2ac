#include "platform/dirs.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/path.h"

namespace miravel {

namespace {

// False when nothing is there, true for a folder (links followed); an item
// of another kind is an error.
IoResult<bool> is_existing_dir(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return false;
        return last_os_error();
    }
    if (!S_ISDIR(st.st_mode)) return Err<IoError>{IoError::from_errno(ENOTDIR)};
    return true;
}

}  // namespace

IoResult<void> create_directories(const std::string& path) {
    if (path.empty()) return {};

    // Walk up to the nearest folder that exists, then create downwards.
    std::vector<std::string> missing;
    std::string current = path;
    for (;;) {
        auto exists = is_existing_dir(current);
        if (!exists) return Err<IoError>{exists.error()};
        if (*exists) break;
        missing.push_back(current);
        std::string parent = path_parent(current);
        if (parent == current) break;
        current = std::move(parent);
    }

    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0777) == 0) continue;
        if (errno != EEXIST) return last_os_error();
        // Someone else made it meanwhile, or it names an existing folder
        // through ".." or ".".
        auto exists = is_existing_dir(*it);
        if (!exists) return Err<IoError>{exists.error()};
        if (!*exists) return Err<IoError>{IoError::from_errno(EEXIST)};
    }
    return {};
}

}  // namespace miravel
