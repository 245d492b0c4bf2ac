#pragma once
// The bytes of a regular file for reading only: mapped into memory where the
// system allows it, so large files are compared without a copy, else read.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "platform/fs.h"

namespace miravel {

// Owns either a read-only mapping or bytes read into memory. A mapped file
// that another program shortens while it is mapped reads as zeros past its
// new end instead of ending the process.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(Bytes bytes);  // NOLINT: bytes already in memory are file bytes too
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    ~FileBytes();

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t operator[](std::size_t i) const { return data_[i]; }
    const std::uint8_t* begin() const { return data_; }
    const std::uint8_t* end() const { return data_ + size_; }
    std::span<const std::uint8_t> span() const { return {data_, size_}; }
    bool mapped() const { return map_ != nullptr; }
    friend bool operator==(const FileBytes& a, const Bytes& b) {
        return a.size_ == b.size() && (a.size_ == 0 || std::memcmp(a.data_, b.data(), a.size_) == 0);
    }

    // Takes over a mapping of `size` bytes made by the platform layer.
    static FileBytes adopt_mapping(void* map, std::size_t size);

private:
    void release();

    Bytes owned_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    void* map_ = nullptr;
};

struct MappedContent {
    FileBytes bytes;
    FileMeta meta;          // of the file that was opened
    bool over_cap = false;  // the file holds more than the cap; bytes stop at the cap
};

// Maps a regular file, never more than `cap` bytes; reads it whole where it
// cannot be mapped. Anything that is not a regular file is refused without
// blocking, as by read_regular_file.
IoResult<MappedContent> map_regular_file(const std::string& path, std::uint64_t cap);

}  // namespace miravel
