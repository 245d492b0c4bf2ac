/*
 * Walks a finished comparison tree for display: picking the visible rows, gathering folders to
 * expand, counting results and summing sizes. The walks are recursive, parent before children
 * except for the sizes, which need the children first. They leave the tree unchanged, but the rows
 * and the size table refer to nodes by address, so they hold only while the tree stays in place.
 */
#include "engine/folder_tree.h"

#include "platform/path.h"

namespace miravel {

namespace {

bool taken(const CompareNode& child, FolderFilter filter) {
    switch (filter) {
        case FolderFilter::All: return true;
        case FolderFilter::Differences: return child.has_differences();
        case FolderFilter::Equal: return child.has(EntryStatus::Same);
    }
    return true;
}

}  // namespace

void visible_rows(const CompareNode& node, std::size_t depth, FolderFilter filter,
                  const std::set<std::string>& expanded, std::vector<TreeRow>& rows) {
    for (const CompareNode& child : node.children) {
        if (!taken(child, filter)) continue;
        rows.push_back(TreeRow{&child, depth});
        // An expanded folder inside a collapsed one gives no rows, yet its path stays in the set
        // and shows again when the parent is opened.
        if (child.is_dir && expanded.count(child.rel_path)) visible_rows(child, depth + 1, filter, expanded, rows);
    }
}

void collect_folders(const CompareNode& node, bool only_differing, std::set<std::string>& expanded) {
    for (const CompareNode& child : node.children) {
        if (!child.is_dir) continue;
        if (only_differing && !child.has_differences()) continue;
        expanded.insert(child.rel_path);
        collect_folders(child, only_differing, expanded);
    }
}

void count_by_status(const CompareNode& node, StatusCounts& counts) {
    // Counted apart from the status, so a file with both an error text and the status Different
    // raises two counters.
    if (node.error) ++counts.errors;
    if (!node.is_dir) {
        switch (node.status) {
            case EntryStatus::Same: ++counts.same; break;
            case EntryStatus::LeftNewer:
            case EntryStatus::RightNewer:
            case EntryStatus::Different: ++counts.different; break;
            case EntryStatus::LeftOnly: ++counts.left_only; break;
            case EntryStatus::RightOnly: ++counts.right_only; break;
            // Adds nothing here, since errors are counted by the error text above.
            case EntryStatus::ReadError: break;
        }
    }
    for (const CompareNode& child : node.children) count_by_status(child, counts);
}

// Files only return their sizes; folders are also stored. A folder with files of 10 and 5 bytes on
// the left and 0 and 7 on the right gets 15 and 7.
SideSizes collect_folder_sizes(const CompareNode& node, FolderSizes& sizes) {
    if (!node.is_dir) return {file_size(node, true), file_size(node, false)};
    SideSizes sum;
    for (const CompareNode& child : node.children) {
        const SideSizes s = collect_folder_sizes(child, sizes);
        sum.left += s.left;
        sum.right += s.right;
    }
    sizes[&node] = sum;
    return sum;
}

std::string resolve_node_path(const FolderComparison& comparison, const CompareNode& node, bool left) {
    const std::string& root = left ? comparison.left_root : comparison.right_root;
    // Names pair only when equal, so both sides spell every segment alike.
    return node.rel_path.empty() ? root : path_join(root, node.rel_path);
}

}  // namespace miravel
