/*
 * Wraps the Linux file calls so that failures come back as IoError values and descriptors have one
 * owner. Opening for reading goes through keep_regular, which checks the descriptor itself after
 * the open, so the checked file is the one later read. The *_below calls first let ParentBelow
 * walk down folder by folder without following links, then act on the item's bare name relative to
 * the folder it holds. InputFile, OutputFile and ParentBelow close their descriptor in the
 * destructor, and -1 marks one that holds nothing.
 */
#include "platform/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace miravel {

namespace {

FileMeta meta_from_stat(const struct stat& st) {
    FileMeta m;
    m.is_dir = S_ISDIR(st.st_mode);
    m.is_link = S_ISLNK(st.st_mode);
    m.is_regular = S_ISREG(st.st_mode);
    // For a link st_size is the length of its target text. Folders and devices report 0.
    m.size = (m.is_regular || m.is_link) ? static_cast<std::uint64_t>(st.st_size) : 0;
    // Ticks drop what is below 100 ns, so modified_exact keeps the full value. A time of 1 s and
    // 500000000 ns gives 10000000 + 5000000 ticks on top of the epoch offset.
    m.modified = file_time_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    m.modified_exact = ExactTime{static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
    m.read_only = (st.st_mode & 0222) == 0;
    m.mode = st.st_mode & 07777;
    m.device = st.st_dev;
    m.inode = st.st_ino;
    return m;
}

IoError not_regular_error() {
    return IoError::with_message(IoErrorKind::Unsupported, "o item não é um arquivo comum");
}

// Keeps a freshly opened descriptor only if it is a regular file.
IoResult<int> keep_regular(int fd, FileMeta& meta) {
    // Takes over fd: it is closed on each refusal and belongs to the caller on success. A negative
    // fd is reported through errno, so no other system call may come between the open and this
    // check.
    if (fd < 0) return last_os_error();
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // The error is taken before close, which may change errno.
        auto e = last_os_error();
        ::close(fd);
        return e;
    }
    meta = meta_from_stat(st);
    if (meta.is_dir) {
        ::close(fd);
        return Err<IoError>{IoError::from_errno(EISDIR)};
    }
    if (!meta.is_regular) {
        ::close(fd);
        return Err<IoError>{not_regular_error()};
    }
    // O_NONBLOCK stays: it has no effect on regular files.
    return fd;
}

// Without O_NONBLOCK, opening a FIFO would wait for a writer. O_NOCTTY keeps a terminal opened by
// path from becoming the controlling terminal of the process.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Opens a path for reading without blocking on FIFOs and devices, then keeps
// it only if it is a regular file.
IoResult<int> open_regular(const std::string& path, FileMeta& meta) {
    return keep_regular(::open(path.c_str(), kReadFlags), meta);
}

IoError link_on_the_way() {
    return IoError::with_message(IoErrorKind::Other, "o caminho passa por um link");
}

// Past a file-size limit the system ends the process with SIGXFSZ; ignored,
// the write fails with EFBIG and the caller cleans up as after any failure.
void ignore_file_size_signal() {
    // The static runs the lambda once, even with several threads. The setting holds for the whole
    // process, not just for one file.
    static const bool ignored = [] { return ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR; }();
    (void)ignored;
}

}  // namespace

IoResult<FileMeta> file_metadata(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return last_os_error();
    return meta_from_stat(st);
}

IoResult<FileMeta> link_metadata(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return last_os_error();
    return meta_from_stat(st);
}

IoResult<FileContent> read_regular_file(const std::string& path, std::uint64_t cap) {
    FileContent content;
    auto fd = open_regular(path, content.meta);
    if (!fd) return Err<IoError>{fd.error()};
    // Read at most cap + 1 bytes: one byte past the cap tells a file that grew.
    const std::uint64_t want = cap == UINT64_MAX ? cap : cap + 1;
    // Room for the whole file plus one byte, so the end is seen without growing.
    std::uint64_t reserve = content.meta.size < want ? content.meta.size + 1 : want;
    // With a cap of 10, a 4-byte file gets 5 bytes of room: one read takes 4 and the next returns
    // 0. A 20-byte file gets 11, and the eleventh byte shows that it is over the cap. A cap of
    // UINT64_MAX is used as it is, since adding 1 would wrap to 0.
    content.bytes.resize(static_cast<std::size_t>(reserve));
    std::uint64_t got = 0;
    while (got < want) {
        // Reached when the file holds more than its metadata said. The buffer at least doubles, by
        // 64 KiB or more, but stops at want.
        if (got == content.bytes.size()) {
            std::uint64_t grow = content.bytes.size() < 65536 ? 65536 : content.bytes.size();
            std::uint64_t next = got + grow < want ? got + grow : want;
            content.bytes.resize(static_cast<std::size_t>(next));
        }
        ssize_t n = ::read(*fd, content.bytes.data() + got, static_cast<std::size_t>(content.bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR) continue;
            auto e = last_os_error();
            ::close(*fd);
            return e;
        }
        if (n == 0) break;
        got += static_cast<std::uint64_t>(n);
    }
    ::close(*fd);
    // The extra byte has done its work and is cut off together with the unused room.
    if (got > cap) {
        content.over_cap = true;
        got = cap;
    }
    content.bytes.resize(static_cast<std::size_t>(got));
    return content;
}

// The source gives up its descriptor, otherwise both destructors would close the same number.
InputFile::InputFile(InputFile&& other) noexcept : fd_(other.fd_), meta_(other.meta_) { other.fd_ = -1; }

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        meta_ = other.meta_;
        other.fd_ = -1;
    }
    return *this;
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

IoResult<InputFile> InputFile::open(const std::string& path) {
    InputFile f;
    auto fd = open_regular(path, f.meta_);
    if (!fd) return Err<IoError>{fd.error()};
    f.fd_ = *fd;
    return f;
}

IoResult<std::size_t> InputFile::read(void* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(fd_, buffer, size);
        // A short count is passed on as it is; only read_at loops until the buffer is full.
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return last_os_error();
    }
}

IoResult<std::size_t> InputFile::read_at(std::uint64_t offset, void* buffer, std::size_t size) const {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t got = 0;
    while (got < size) {
        // pread takes its own offset, so read() carries on where it was. Each round asks only for
        // the part still lacking.
        ssize_t n = ::pread(fd_, out + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_os_error();
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

OutputFile::OutputFile(OutputFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

IoResult<OutputFile> OutputFile::create_new(const std::string& path, std::uint32_t mode) {
    ignore_file_size_signal();
    // O_EXCL makes the existence check and the creation one step, and also refuses a link at that
    // name. The system takes the umask bits out of mode.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) return last_os_error();
    OutputFile f;
    f.fd_ = fd;
    return f;
}

IoResult<void> OutputFile::write_all(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    // One write may take only part of the data, so the pointer and the rest move on by what was
    // taken. After a failure, an earlier part may already be in the file.
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_os_error();
        }
        // Without this, a write that takes nothing would repeat forever.
        if (n == 0) return Err<IoError>{IoError::of_kind(IoErrorKind::WriteZero)};
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

IoResult<void> OutputFile::sync() {
    if (::fsync(fd_) != 0) return last_os_error();
    return {};
}

IoResult<void> OutputFile::close() {
    int fd = fd_;
    // Cleared before closing, so that the destructor does not close the number again, even when
    // close reports an error. A second call does nothing and succeeds.
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0) return last_os_error();
    return {};
}

IoResult<InputFile> InputFile::open_below(const std::string& path, std::size_t levels) {
    auto parent = ParentBelow::open(path, levels);
    if (!parent) return Err<IoError>{parent.error()};
    InputFile f;
    // The new descriptor does not depend on the parent, which is closed when this function
    // returns.
    int fd = ::openat(parent->fd(), parent->leaf().c_str(), kReadFlags | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) return Err<IoError>{not_regular_error()};  // the item itself is a link
    auto kept = keep_regular(fd, f.meta_);
    if (!kept) return Err<IoError>{kept.error()};
    f.fd_ = *kept;
    return f;
}

IoResult<FileMeta> link_metadata_below(const std::string& path, std::size_t levels) {
    auto parent = ParentBelow::open(path, levels);
    if (!parent) return Err<IoError>{parent.error()};
    struct stat st;
    if (::fstatat(parent->fd(), parent->leaf().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return last_os_error();
    return meta_from_stat(st);
}

ParentBelow::ParentBelow(ParentBelow&& other) noexcept : fd_(other.fd_), leaf_(std::move(other.leaf_)) {
    other.fd_ = -1;
}

ParentBelow::~ParentBelow() {
    if (fd_ >= 0) ::close(fd_);
}

// For "/data/a/b/c.txt" with 2 levels, names becomes c.txt, b, a and root is "/data". The walk
// then opens a and b in turn, and c.txt becomes the leaf, which is not opened here.
IoResult<ParentBelow> ParentBelow::open(const std::string& path, std::size_t levels) {
    // Split off the item's name and the `levels` folder names above it.
    std::vector<std::string> names;
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    for (std::size_t i = 0; i <= levels; ++i) {
        std::size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
        std::size_t start = slash == std::string::npos ? 0 : slash + 1;
        // No name is left to take, as for "/" or for more levels than the path has.
        if (start >= end) return Err<IoError>{IoError::from_errno(EINVAL)};
        names.emplace_back(path, start, end - start);
        if (slash == std::string::npos) {
            end = 0;
            // A relative path ran out of folders early. With exactly enough, as "a/b" with 1
            // level, root becomes ".".
            if (i < levels) return Err<IoError>{IoError::from_errno(EINVAL)};
            break;
        }
        end = slash;
        while (end > 1 && path[end - 1] == '/') --end;
    }
    // The root is the user's choice and may itself be reached through links.
    std::string root = end == 0 ? (path[0] == '/' ? "/" : ".") : path.substr(0, end);
    ParentBelow p;
    // O_PATH gives a handle for *at calls only and needs no read permission on the folder. From
    // here p owns it, so the early returns below close it.
    p.fd_ = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (p.fd_ < 0) return last_os_error();
    // names runs from the item upwards, so counting down goes from the outermost folder inwards
    // and stops before index 0, the item.
    for (std::size_t i = names.size(); i-- > 1;) {
        int next = ::openat(p.fd_, names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // O_NOFOLLOW on a link gives the link itself, which is no folder.
            if (errno == ENOTDIR) {
                struct stat st;
                if (::fstatat(p.fd_, names[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                    return Err<IoError>{link_on_the_way()};
                // fstatat may have changed errno, so the openat failure is put back for
                // last_os_error.
                errno = ENOTDIR;
            }
            return last_os_error();
        }
        ::close(p.fd_);
        p.fd_ = next;
    }
    p.leaf_ = std::move(names[0]);
    return p;
}

IoResult<void> set_mode(const std::string& path, std::uint32_t mode) {
    if (::chmod(path.c_str(), mode) != 0) return last_os_error();
    return {};
}

IoResult<void> rename_replace(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return last_os_error();
    return {};
}

IoResult<void> remove_file(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return last_os_error();
    return {};
}

IoResult<std::string> canonical_path(const std::string& path) {
    // Given a null buffer, realpath allocates the result, which must be freed.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return last_os_error();
    std::string out(resolved);
    std::free(resolved);
    return out;
}

std::uint32_t current_umask() {
    // /proc tells the mask without the set-and-restore race of umask().
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned mask = 0;
            // The blank in the format matches the tab of the line, and %o reads octal: "0022"
            // gives 18.
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(f);
                return mask & 0777;
            }
        }
        std::fclose(f);
    }
    // The usual mask, taken when /proc cannot be read or has no such line.
    return 022;
}

// Failure shows only as an empty string, for instance when the folder was removed.
std::string current_directory() {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) return buf;
    return {};
}

}  // namespace miravel
