/*
 * Serves decoders the bytes of one window and collects the rows they produce. Small exact reads go
 * through a read-ahead block held in the window, so even const reads change shared state;
 * streaming reads go straight to the source.
 */
#include "platform/picture_decoder.h"

#include <algorithm>

namespace miravel::picture_io {

bool Window::read(std::uint64_t offset, void* buffer, std::size_t n) const {
    // Subtracting after the first test keeps a huge offset from wrapping the sum.
    if (offset > length || n > length - offset) return false;
    if (n > kSmallRead) {
        auto got = source->read_at(base + offset, buffer, n);
        return got.ok() && *got == n;
    }
    if (offset < cache_start || offset + n > cache_start + cache.size()) {
        // Near the end the block shrinks: with length 100000 and offset 70000 it holds 30000
        // bytes, not 65536.
        cache.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, length - offset)));
        auto got = source->read_at(base + offset, cache.data(), cache.size());
        if (!got) {
            cache.clear();
            return false;
        }
        // Trimmed to what arrived, so later hits never see unfilled bytes.
        cache.resize(*got);
        cache_start = offset;
        if (cache.size() < n) return false;
    }
    std::memcpy(buffer, cache.data() + (offset - cache_start), n);
    return true;
}

std::int64_t Window::read_some(std::uint64_t offset, void* buffer, std::size_t n) const {
    if (offset >= length) return 0;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, length - offset));
    auto got = source->read_at(base + offset, buffer, n);
    if (!got) return -1;
    return static_cast<std::int64_t>(*got);
}

Err<PictureError> damaged(std::string detail) {
    return Err<PictureError>{PictureError{PictureErrorKind::Damaged, {}, std::move(detail)}};
}

RgbaRows::RgbaRows(std::uint32_t width, std::uint32_t height) : row_bytes_(std::size_t{width} * 4) {
    image_.width = width;
    image_.height = height;
    image_.pixels.reserve(row_bytes_ * height);
}

std::uint8_t* RgbaRows::next_row() {
    const std::size_t used = image_.pixels.size();
    if (used / row_bytes_ == image_.height) return nullptr;
    // Stays within the constructor's reserve, so row pointers handed out earlier remain valid.
    image_.pixels.resize(used + row_bytes_);
    return image_.pixels.data() + used;
}

std::uint8_t* RgbaRows::all_rows() {
    image_.pixels.resize(row_bytes_ * image_.height);
    return image_.pixels.data();
}

}  // namespace miravel::picture_io
