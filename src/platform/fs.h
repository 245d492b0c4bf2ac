#pragma once
// File-system calls of the platform layer (Linux).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/io_error.h"

namespace miravel {

// 100-nanosecond ticks since 1601-01-01 UTC.
using FileTime = std::int64_t;
using Bytes = std::vector<std::uint8_t>;

// Ticks between 1601-01-01 and 1970-01-01.
inline constexpr FileTime kUnixEpochTicks = 116444736000000000LL;

// Ticks of a time given as seconds and nanoseconds since 1970.
inline FileTime file_time_from_unix(std::int64_t seconds, long nanoseconds) {
    return static_cast<FileTime>(seconds) * 10000000LL + nanoseconds / 100 + kUnixEpochTicks;
}

// A file time as the system keeps it, to the nanosecond.
struct ExactTime {
    std::int64_t seconds = 0;  // since 1970-01-01 UTC
    std::uint32_t nanoseconds = 0;
};

struct FileMeta {
    bool is_dir = false;
    bool is_link = false;     // a symbolic link (only when links are not followed)
    bool is_regular = false;  // a regular file (not a FIFO, socket or device)
    std::uint64_t size = 0;
    FileTime modified = 0;
    ExactTime modified_exact;  // the same time, not rounded to ticks
    bool read_only = false;   // no write bit for anyone
    std::uint32_t mode = 0;   // permission bits
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Metadata of a path, following symbolic links.
IoResult<FileMeta> file_metadata(const std::string& path);
// Metadata of the entry itself; a link is reported as a link.
IoResult<FileMeta> link_metadata(const std::string& path);

struct FileContent {
    Bytes bytes;
    FileMeta meta;          // of the file that was read, taken before reading
    bool over_cap = false;  // the file held more than the cap; bytes stop at the cap
};

// Reads a regular file whole, never more than `cap` bytes. Anything that is
// not a regular file (FIFO, socket, device) is refused without blocking.
IoResult<FileContent> read_regular_file(const std::string& path, std::uint64_t cap);

// A regular file opened for sequential reading in blocks.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    ~InputFile();

    // Refuses anything that is not a regular file, without blocking.
    static IoResult<InputFile> open(const std::string& path);
    // Opens `path` like open(), following no link in the `levels` folders
    // above the file nor in its own name: a path that passes through a link
    // there is refused. The folders above those are followed as usual.
    static IoResult<InputFile> open_below(const std::string& path, std::size_t levels);
    // Reads up to `size` bytes; 0 at the end of the file.
    IoResult<std::size_t> read(void* buffer, std::size_t size);
    // Reads up to `size` bytes at `offset`, without moving the read position;
    // fewer only at the end of the file.
    IoResult<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t size) const;
    const FileMeta& meta() const { return meta_; }
    // The open descriptor, for other calls of the platform layer.
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
    FileMeta meta_;
};

// A file created new for writing.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile();

    // Fails when a file of that name exists.
    static IoResult<OutputFile> create_new(const std::string& path, std::uint32_t mode = 0600);
    IoResult<void> write_all(const void* data, std::size_t size);
    IoResult<void> sync();
    IoResult<void> close();
    bool is_open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// link_metadata for an item `levels` folders below a chosen folder: refused
// when one of those folders is a link (see InputFile::open_below).
IoResult<FileMeta> link_metadata_below(const std::string& path, std::size_t levels);

// The folder that holds an item, opened without following a link in the
// `levels` folders above the item; for the *at calls on the item's name.
class ParentBelow {
public:
    ParentBelow(const ParentBelow&) = delete;
    ParentBelow& operator=(const ParentBelow&) = delete;
    ParentBelow(ParentBelow&& other) noexcept;
    ParentBelow& operator=(ParentBelow&&) = delete;
    ~ParentBelow();

    static IoResult<ParentBelow> open(const std::string& path, std::size_t levels);
    int fd() const { return fd_; }
    const std::string& leaf() const { return leaf_; }

private:
    ParentBelow() = default;
    int fd_ = -1;
    std::string leaf_;
};

IoResult<void> set_mode(const std::string& path, std::uint32_t mode);
// Renames `from` to `to`, replacing a file that exists at `to`.
IoResult<void> rename_replace(const std::string& from, const std::string& to);
IoResult<void> remove_file(const std::string& path);
// The absolute path with every link resolved; the path must exist.
IoResult<std::string> canonical_path(const std::string& path);
// The current working folder.
std::string current_directory();
// The process's file-creation mask, read without changing it.
std::uint32_t current_umask();

}  // namespace miravel
