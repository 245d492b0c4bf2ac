/*
 * Encodes a picture as PNG in memory and writes it to a path. The file is opened, and so
 * truncated, before the encoding starts.
 */
#include "platform/screenshot_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/picture_codec.h"

namespace miravel {

IoResult<void> write_png_file(const std::string& path, std::uint32_t width, std::uint32_t height,
                              const std::uint8_t* rgba) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return last_os_error();
    auto png = encode_png(width, height, rgba);
    if (!png) {
        ::close(fd);
        return make_err(IoError::with_message(IoErrorKind::InvalidData, png.error()));
    }
    const std::uint8_t* p = png->data();
    std::size_t left = png->size();
    // write may take only part of the data, so the rest is offered again.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The error is taken before close, which may change errno.
            auto err = n < 0 ? last_os_error() : make_err(IoError::of_kind(IoErrorKind::WriteZero));
            ::close(fd);
            return err;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only here.
    if (::close(fd) != 0) return last_os_error();
    return {};
}

}  // namespace miravel
