/*
 * Builds small trees with fixed file times on disk and turns a compared tree back into short
 * strings, so a scan test can check a whole level against one expected text.
 */
#include "folder_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace miravel::test {

void put_file(const std::string& root, const std::string& rel, const std::string& content, long long offset) {
    fs::path p = fs::path(root) / rel;
    fs::create_directories(p.parent_path());
    write_file(p.string(), content);
    // Both times are set to whole seconds, so files written at different moments with the same
    // offset carry exactly equal times.
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = kBaseTime + offset;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, p.c_str(), times, 0);
}

void put_folder(const std::string& root, const std::string& rel) { fs::create_directories(fs::path(root) / rel); }

const CompareNode* child_named(const CompareNode& node, const std::string& name) {
    // The returned pointer leads into node.children and dangles once that vector is changed or
    // destroyed.
    for (const auto& c : node.children)
        if (c.name == name) return &c;
    return nullptr;
}

const char* status_name(EntryStatus s) {
    switch (s) {
        case EntryStatus::Same: return "Same";
        case EntryStatus::LeftNewer: return "LeftNewer";
        case EntryStatus::RightNewer: return "RightNewer";
        case EntryStatus::Different: return "Different";
        case EntryStatus::LeftOnly: return "LeftOnly";
        case EntryStatus::RightOnly: return "RightOnly";
        case EntryStatus::ReadError: return "ReadError";
    }
    return "?";
}

std::string child_summary(const CompareNode& node) {
    std::string out;
    for (const auto& c : node.children) {
        // Works as a separator test because an entry always adds at least its colon.
        if (!out.empty()) out += ' ';
        out += c.name;
        if (c.is_dir) out += '/';
        out += ':';
        out += status_name(c.status);
    }
    return out;
}

}  // namespace miravel::test
