#include "platform/link_target.h"

#include <unistd.h>

namespace miravel {

IoResult<std::string> read_link_target(const std::string& path) {
    std::string buf(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) return last_os_error();
        if (static_cast<std::size_t>(n) < buf.size()) {
            buf.resize(static_cast<std::size_t>(n));
            return buf;
        }
        // The target may have been cut short: try again with more room.
        buf.resize(buf.size() * 2);
    }
}

}  // namespace miravel
