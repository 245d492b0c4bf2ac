#include "engine/folder_tree.h"

#include <string_view>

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

const std::string& side_name(const CompareNode& node, bool left) {
    const auto& mine = left ? node.left : node.right;
    const auto& other = left ? node.right : node.left;
    if (mine) return mine->name;
    if (other) return other->name;
    return node.name;
}

// The folder child with exactly this relative path.
const CompareNode* folder_child(const CompareNode& parent, std::string_view prefix) {
    for (const CompareNode& c : parent.children)
        if (c.is_dir && c.rel_path == prefix) return &c;
    return nullptr;
}

}  // namespace

void visible_rows(const CompareNode& node, std::size_t depth, FolderFilter filter,
                  const std::set<std::string>& expanded, std::vector<VisibleRow>& rows) {
    for (const CompareNode& child : node.children) {
        if (!taken(child, filter)) continue;
        rows.push_back(VisibleRow{&child, depth});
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
    if (node.error) ++counts.errors;
    if (!node.is_dir) {
        switch (node.status) {
            case EntryStatus::Same: ++counts.same; break;
            case EntryStatus::LeftNewer:
            case EntryStatus::RightNewer:
            case EntryStatus::Different: ++counts.different; break;
            case EntryStatus::LeftOnly: ++counts.left_only; break;
            case EntryStatus::RightOnly: ++counts.right_only; break;
            case EntryStatus::ReadError: break;
        }
    }
    for (const CompareNode& child : node.children) count_by_status(child, counts);
}

std::string resolve_node_path(const FolderComparison& comparison, const CompareNode& node, bool left) {
    std::string path = left ? comparison.left_root : comparison.right_root;
    if (node.rel_path.empty()) return path;

    // Walk down through the ancestors, each spelled by its own entries.
    const CompareNode* parent = &comparison.root;
    std::string_view rel = node.rel_path;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = rel.find('/', start);
        if (slash == std::string_view::npos) break;
        const CompareNode* folder = parent ? folder_child(*parent, rel.substr(0, slash)) : nullptr;
        path = path_join(path, folder ? std::string_view(side_name(*folder, left)) : rel.substr(start, slash - start));
        parent = folder;
        start = slash + 1;
    }
    return path_join(path, side_name(node, left));
}

}  // namespace miravel
