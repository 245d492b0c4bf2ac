#pragma once
// The status of one pair of same-named files under the folder rules.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/folder.h"
#include "platform/io_error.h"
#include "settings/records.h"

namespace miravel {

// Sets `status`, `content` and `error` of a node whose entries are filled in.
// A path is absent when its side has no entry. Never fails: read problems
// end up in the node as ReadError.
void compare_pair(CompareNode& node, const std::optional<std::string>& left_path,
                  const std::optional<std::string>& right_path, const Options& options);

// compare_pair in two steps: what the listing data and link targets decide,
// which tells whether the contents are still to be compared, and then the
// contents. The second step may run later and on another thread.
bool compare_pair_listing(CompareNode& node, const std::optional<std::string>& left_path,
                          const std::optional<std::string>& right_path, const Options& options);
void compare_pair_content(CompareNode& node, const std::string& left_path, const std::string& right_path,
                          const Options& options);

// A file pair whose contents are still to be compared.
struct PendingContent {
    CompareNode* node = nullptr;
    std::string left_path;
    std::string right_path;
};

// CRC-32 (IEEE, as zlib) of a file's bytes; 0 for an empty file.
IoResult<std::uint32_t> file_crc32(const std::string& path);

// Whether two files hold identical bytes; files of different sizes are not
// read.
IoResult<bool> files_equal_bytes(const std::string& path_a, const std::string& path_b);

// Whether two link targets name the same path, component by component.
bool same_link_target(const std::string& a, const std::string& b);

}  // namespace miravel
