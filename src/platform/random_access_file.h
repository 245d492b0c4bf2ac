#pragma once
// A regular file opened for reading at any offset.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/io_error.h"

namespace miravel {

class RandomAccessFile {
public:
    RandomAccessFile() = default;
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;
    RandomAccessFile(RandomAccessFile&& other) noexcept;
    RandomAccessFile& operator=(RandomAccessFile&& other) noexcept;
    ~RandomAccessFile();

    // Refuses folders and anything that is not a regular file, without
    // blocking on FIFOs or devices.
    static IoResult<RandomAccessFile> open(const std::string& path);

    // Reads up to `size` bytes at `offset`; fewer only at the end of the file.
    IoResult<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t size) const;
    // The size when the file was opened.
    std::uint64_t size() const { return size_; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace miravel
