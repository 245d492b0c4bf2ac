#pragma once
// Read-only walks over a comparison tree for the folder views.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/folder.h"

namespace miravel {

enum class FolderFilter : std::uint8_t { All, Differences, Equal };

struct TreeRow {
    const CompareNode* node = nullptr;
    std::size_t depth = 0;  // 0 for a child of the root
};

struct StatusCounts {
    std::uint64_t same = 0;
    std::uint64_t different = 0;  // LeftNewer, RightNewer or Different
    std::uint64_t left_only = 0;
    std::uint64_t right_only = 0;
    std::uint64_t errors = 0;     // nodes with an error text, folders included

    bool operator==(const StatusCounts&) const = default;
};

// Appends the rows under `node` in display order, descending into the folders
// whose relative path is in `expanded`.
void visible_rows(const CompareNode& node, std::size_t depth, FolderFilter filter,
                  const std::set<std::string>& expanded, std::vector<TreeRow>& rows);

// Adds the relative paths of the folders below `node`; with `only_differing`,
// only folders with a difference somewhere below them are added and entered.
void collect_folders(const CompareNode& node, bool only_differing, std::set<std::string>& expanded);

// Adds the node and everything below it to `counts`.
void count_by_status(const CompareNode& node, StatusCounts& counts);

// Bytes of each side's files at or below a node (what total_size gives).
struct SideSizes {
    std::uint64_t left = 0;
    std::uint64_t right = 0;

    bool operator==(const SideSizes&) const = default;
};
using FolderSizes = std::unordered_map<const CompareNode*, SideSizes>;

// The totals of `node`, and those of every folder at or below it put in
// `sizes`, in one walk of the tree: a tree's folders cost one pass, not one
// per folder asked.
SideSizes collect_folder_sizes(const CompareNode& node, FolderSizes& sizes);

// The absolute path of the node's item on one side, also where that side
// has no entry yet: the side's root joined with the relative path.
std::string resolve_node_path(const FolderComparison& comparison, const CompareNode& node, bool left);

}  // namespace miravel
