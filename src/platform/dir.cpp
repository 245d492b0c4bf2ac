/*
 * Lists a folder through one open descriptor. DirStream owns the directory stream and yields
 * names; read_directory looks up each name relative to that same descriptor, so the metadata comes
 * from the opened folder even if its path is renamed meanwhile.
 */
#include "platform/dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace miravel {

namespace {

bool is_dot_name(const char* n) { return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')); }

}  // namespace

DirStream::~DirStream() {
    // A moved-from stream holds null and has nothing to close.
    if (dir_) ::closedir(static_cast<DIR*>(dir_));
}

IoResult<DirStream> DirStream::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return last_os_error();
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        // Saved before close, which may change errno.
        auto e = last_os_error();
        ::close(fd);
        return e;
    }
    DirStream s;
    s.dir_ = dir;
    return s;
}

IoResult<const char*> DirStream::next() {
    for (;;) {
        // readdir returns null both at the end and on failure; only errno, cleared beforehand,
        // tells them apart.
        errno = 0;
        struct dirent* d = ::readdir(static_cast<DIR*>(dir_));
        if (!d) {
            if (errno != 0) return last_os_error();
            return static_cast<const char*>(nullptr);
        }
        // The name lies in the stream's own storage and may be overwritten by the next call, so
        // callers must copy what they keep.
        if (!is_dot_name(d->d_name)) return static_cast<const char*>(d->d_name);
    }
}

int DirStream::fd() const { return ::dirfd(static_cast<DIR*>(dir_)); }

IoResult<std::vector<DirEntry>> read_directory(const std::string& path) {
    auto stream = DirStream::open(path);
    if (!stream) return Err<IoError>{stream.error()};
    const int fd = stream->fd();

    std::vector<DirEntry> entries;
    for (;;) {
        auto name = stream->next();
        if (!name) return Err<IoError>{name.error()};
        if (!*name) break;
        struct stat st;
        if (::fstatat(fd, *name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // removed while we listed
            return last_os_error();
        }
        DirEntry e;
        e.name = *name;
        e.is_link = S_ISLNK(st.st_mode);
        e.is_dir = S_ISDIR(st.st_mode);
        e.is_regular = S_ISREG(st.st_mode);
        e.size = e.is_regular ? static_cast<std::uint64_t>(st.st_size) : 0;
        e.modified = file_time_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace miravel
