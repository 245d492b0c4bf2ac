#pragma once
// Folder listings with the data the folder comparison needs per entry.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/io_error.h"

namespace miravel {

struct DirEntry {
    std::string name;          // the raw bytes of the name, not checked for UTF-8
    bool is_dir = false;       // a folder; a link to a folder is not one
    bool is_link = false;      // a symbolic link, to anything
    bool is_regular = false;   // a regular file (not a FIFO, socket or device)
    std::uint64_t size = 0;    // bytes of a regular file; 0 for anything else
    FileTime modified = 0;     // last-write time
};

// A folder opened for reading its names; closed with the object.
class DirStream {
public:
    DirStream(const DirStream&) = delete;
    DirStream& operator=(const DirStream&) = delete;
    DirStream(DirStream&& other) noexcept : dir_(other.dir_) { other.dir_ = nullptr; }
    DirStream& operator=(DirStream&&) = delete;
    ~DirStream();

    static IoResult<DirStream> open(const std::string& path);
    // The next name, "." and ".." left out; nullptr at the end.
    IoResult<const char*> next();
    // The open folder, for the *at calls on its names.
    int fd() const;

private:
    DirStream() = default;
    void* dir_ = nullptr;  // DIR*
};

// The entries of a folder in the order the system gives them, links not
// followed; "." and ".." never appear. An entry that vanishes between the
// listing and its metadata is left out. Any other failure fails the whole
// listing.
IoResult<std::vector<DirEntry>> read_directory(const std::string& path);

}  // namespace miravel
