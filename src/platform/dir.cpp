#include "platform/dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace miravel {

namespace {

struct DirCloser {
    DIR* dir;
    ~DirCloser() {
        if (dir) ::closedir(dir);
    }
};

bool is_dot_name(const char* n) { return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')); }

}  // namespace

IoResult<std::vector<DirEntry>> read_directory(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return last_os_error();
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        auto e = last_os_error();
        ::close(fd);
        return e;
    }
    DirCloser closer{dir};

    std::vector<DirEntry> entries;
    for (;;) {
        errno = 0;
        struct dirent* d = ::readdir(dir);
        if (!d) {
            if (errno != 0) return last_os_error();
            break;
        }
        if (is_dot_name(d->d_name)) continue;
        struct stat st;
        if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // removed while we listed
            return last_os_error();
        }
        DirEntry e;
        e.name = d->d_name;
        e.is_link = S_ISLNK(st.st_mode);
        e.is_dir = S_ISDIR(st.st_mode);
        e.is_regular = S_ISREG(st.st_mode);
        e.size = e.is_regular ? static_cast<std::uint64_t>(st.st_size) : 0;
        e.modified = static_cast<FileTime>(st.st_mtim.tv_sec) * 10000000LL + st.st_mtim.tv_nsec / 100 +
                     kUnixEpochTicks;
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace miravel
