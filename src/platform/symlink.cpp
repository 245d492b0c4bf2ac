/*
 * Creates a symbolic link; the target is stored as given and need not exist.
 */
#include "platform/symlink.h"

#include <unistd.h>

namespace miravel {

IoResult<void> create_symlink(const std::string& target, const std::string& link_path) {
    if (::symlink(target.c_str(), link_path.c_str()) != 0) return last_os_error();
    return {};
}

}  // namespace miravel
