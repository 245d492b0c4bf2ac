/*
 * Reads a link's stored text with readlinkat, either relative to the working folder or, for a link
 * below a chosen folder, relative to the parent that ParentBelow opened.
 */
#include "platform/link_target.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/fs.h"

namespace miravel {

namespace {

IoResult<std::string> read_link_at(int dir_fd, const char* name) {
    std::string buf(256, '\0');
    for (;;) {
        ssize_t n = ::readlinkat(dir_fd, name, buf.data(), buf.size());
        if (n < 0) return last_os_error();
        // readlinkat cuts without an error and adds no terminator, so a full buffer is ambiguous:
        // a 256-byte target fills the first one and is read again with 512.
        if (static_cast<std::size_t>(n) < buf.size()) {
            buf.resize(static_cast<std::size_t>(n));
            return buf;
        }
        // The target may have been cut short: try again with more room.
        buf.resize(buf.size() * 2);
    }
}

}  // namespace

IoResult<std::string> read_link_target(const std::string& path) { return read_link_at(AT_FDCWD, path.c_str()); }

IoResult<std::string> read_link_target_below(const std::string& path, std::size_t levels) {
    auto parent = ParentBelow::open(path, levels);
    if (!parent) return Err<IoError>{parent.error()};
    return read_link_at(parent->fd(), parent->leaf().c_str());
}

}  // namespace miravel
