/*
 * Owns a read-only descriptor of a regular file and reads from it at given offsets. A descriptor
 * of -1 means that the object holds none; moving hands the descriptor over, and the destructor
 * closes what is left. Reads go through pread, so calls share no file position.
 */
#include "platform/random_access_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace miravel {

RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept : fd_(other.fd_), size_(other.size_) {
    other.fd_ = -1;
}

RandomAccessFile& RandomAccessFile::operator=(RandomAccessFile&& other) noexcept {
    // Without this test, self-assignment would close the descriptor it is meant to keep.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

RandomAccessFile::~RandomAccessFile() {
    if (fd_ >= 0) ::close(fd_);
}

IoResult<RandomAccessFile> RandomAccessFile::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return last_os_error();
    RandomAccessFile f;
    f.fd_ = fd;  // closed by f on every way out
    struct stat st;
    if (::fstat(fd, &st) != 0) return last_os_error();
    // Opening a folder read-only succeeds, so it has to be refused here.
    if (S_ISDIR(st.st_mode)) return Err<IoError>{IoError::from_errno(EISDIR)};
    if (!S_ISREG(st.st_mode)) {
        return Err<IoError>{IoError::with_message(IoErrorKind::Unsupported, "o item não é um arquivo comum")};
    }
    // O_NONBLOCK was needed only while opening.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    f.size_ = static_cast<std::uint64_t>(st.st_size);
    return f;
}

IoResult<std::size_t> RandomAccessFile::read_at(std::uint64_t offset, void* buffer, std::size_t size) const {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t got = 0;
    // pread may return less than asked; only 0 means the end.
    while (got < size) {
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

}  // namespace miravel
