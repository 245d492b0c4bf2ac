/*
 * Turns a folder comparison into an ordered list of file operations, without carrying any out.
 * Each build function wraps its rule for a single node in a decision, and run_collector walks the
 * tree from the root with it. collect_plan_ops asks the decision about each node it reaches and
 * has make_plan_op fill in the paths and sizes of the operations chosen. The order of the list
 * matters: a folder's deletion must follow those of its content, and a synchronisation puts
 * deletions before copies and new folders.
 */
#include "engine/plan.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "engine/folder_tree.h"

namespace miravel {

namespace {

// The slash test keeps siblings with a common prefix apart: selecting "docs" covers "docs/a.txt"
// but not "docs2/a.txt". SelectedPaths::contains must agree with this on what counts as selected.
bool is_selected(const std::string& rel_path, const std::vector<std::string>& selected) {
    for (const std::string& s : selected) {
        if (rel_path == s) return true;
        if (rel_path.size() > s.size() && rel_path.compare(0, s.size(), s) == 0 && rel_path[s.size()] == '/')
            return true;
    }
    return false;
}

// The selection as a set, so that a whole tree is planned in one pass over
// its nodes rather than one pass over the selection per node: a node is
// selected when its path or the path of one of its folders is in the set.
class SelectedPaths {
public:
    explicit SelectedPaths(const std::vector<std::string>& paths) {
        paths_.reserve(paths.size());
        for (const std::string& p : paths) paths_.insert(p);
    }

    // Looks up the path, then each folder above it by cutting at the last slash: "a/b/c.txt",
    // "a/b", "a". The cost depends on the depth, not on the size of the selection.
    bool contains(const std::string& rel_path) const {
        std::string_view path = rel_path;
        while (true) {
            if (paths_.count(path)) return true;
            const auto slash = path.rfind('/');
            if (slash == std::string_view::npos) return false;
            path = path.substr(0, slash);
        }
    }

private:
    // The views point into the strings given to the constructor, so that vector must outlive this
    // object and stay unchanged.
    std::unordered_set<std::string_view> paths_;
};


// Tells which side an operation takes its size from; the three kinds not listed use the right.
bool reads_left(OpKind kind) {
    return kind == OpKind::CopyToRight || kind == OpKind::DeleteLeft || kind == OpKind::MkdirRight;
}

Plan run_collector(const FolderComparison& comparison, const PlanDecision& decision) {
    Plan plan;
    // Must start empty, because collect_plan_ops recognises the root by that.
    std::vector<const CompareNode*> ancestors;
    collect_plan_ops(comparison, comparison.root, ancestors, decision, plan.ops, plan.errors);
    return plan;
}

}  // namespace

PlanOp make_plan_op(const FolderComparison& comparison, const CompareNode& node, OpKind kind) {
    PlanOp op;
    op.rel_path = node.rel_path;
    op.left = resolve_node_path(comparison, node, true);
    op.right = resolve_node_path(comparison, node, false);
    op.bytes = total_size(node, reads_left(kind));
    op.is_dir = node.is_dir;
    // Says only that a non-folder exists on both sides, so it is also set when such a file is
    // deleted on one side.
    op.replaces = node.left && node.right && !node.is_dir;
    op.kind = kind;
    return op;
}

void collect_plan_ops(const FolderComparison& comparison, const CompareNode& node,
                      std::vector<const CompareNode*>& ancestors, const PlanDecision& decision,
                      std::vector<PlanOp>& ops, std::vector<std::string>& errors) {
    if (node.error) {
        // The root has an empty relative path, so the message needs a name for it.
        errors.push_back(fmt::format("{}: {}", node.rel_path.empty() ? "pasta base" : node.rel_path, *node.error));
        return;
    }
    if (!node.is_dir) {
        if (auto kind = decision(node)) ops.push_back(make_plan_op(comparison, node, *kind));
        return;
    }
    // The decision is not asked about the root, so the base folders themselves are neither created
    // nor deleted, even if the selection contains the root.
    const bool is_root = ancestors.empty() && node.rel_path.empty();
    const std::optional<OpKind> kind = is_root ? std::nullopt : decision(node);
    // A folder with content needs no creation of its own: copying the content
    // creates it.
    if (kind && (*kind == OpKind::MkdirRight || *kind == OpKind::MkdirLeft) && node.children.empty())
        ops.push_back(make_plan_op(comparison, node, *kind));
    // Pushed and popped around the children, so each sibling sees the same chain of folders.
    ancestors.push_back(&node);
    for (const CompareNode& child : node.children) collect_plan_ops(comparison, child, ancestors, decision, ops, errors);
    ancestors.pop_back();
    // Emitted after the recursion so that the content goes first: for a folder "a" holding "a/x"
    // the list has "a/x", then "a".
    if (kind && (*kind == OpKind::DeleteLeft || *kind == OpKind::DeleteRight))
        ops.push_back(make_plan_op(comparison, node, *kind));
}

namespace {

// Age is not weighed: a file that differs is copied in the requested direction even if the target
// is newer. A folder present on both sides needs nothing itself; its children are decided one by
// one.
std::optional<OpKind> copy_decision(const CompareNode& node, bool toward_right) {
    const auto& source = toward_right ? node.left : node.right;
    const auto& target = toward_right ? node.right : node.left;
    if (!source) return std::nullopt;
    if (node.is_dir) {
        if (target) return std::nullopt;
        return toward_right ? OpKind::MkdirRight : OpKind::MkdirLeft;
    }
    if (node.status == EntryStatus::Same) return std::nullopt;
    return toward_right ? OpKind::CopyToRight : OpKind::CopyToLeft;
}

// Only presence on the given side counts, so identical files are deleted too.
std::optional<OpKind> delete_decision(const CompareNode& node, bool on_left) {
    if (!(on_left ? node.left : node.right)) return std::nullopt;
    return on_left ? OpKind::DeleteLeft : OpKind::DeleteRight;
}

}  // namespace

std::optional<OpKind> copy_selection_decision(const CompareNode& node, bool toward_right,
                                              const std::vector<std::string>& selected) {
    if (!is_selected(node.rel_path, selected)) return std::nullopt;
    return copy_decision(node, toward_right);
}

std::optional<OpKind> delete_selection_decision(const CompareNode& node, bool on_left,
                                                const std::vector<std::string>& selected) {
    if (!is_selected(node.rel_path, selected)) return std::nullopt;
    return delete_decision(node, on_left);
}

std::optional<OpKind> sync_mode_decision(const CompareNode& node, SyncMode mode) {
    using K = OpKind;
    // Folders are judged by presence alone; their status is not read.
    if (node.is_dir) {
        const bool only_left = node.left && !node.right;
        const bool only_right = node.right && !node.left;
        if (!only_left && !only_right) return std::nullopt;
        switch (mode) {
            case SyncMode::UpdateLeft: return only_right ? std::optional(K::MkdirLeft) : std::nullopt;
            case SyncMode::UpdateRight: return only_left ? std::optional(K::MkdirRight) : std::nullopt;
            // One-sidedness was established above, so not only_left means only_right here and in
            // the mirror cases.
            case SyncMode::UpdateBoth: return only_left ? K::MkdirRight : K::MkdirLeft;
            case SyncMode::MirrorLeft: return only_left ? K::DeleteLeft : K::MkdirLeft;
            case SyncMode::MirrorRight: return only_left ? K::MkdirRight : K::DeleteRight;
        }
        return std::nullopt;
    }
    switch (node.status) {
        case EntryStatus::Same:
        case EntryStatus::ReadError: return std::nullopt;
        case EntryStatus::LeftNewer:
            // An update does not replace a newer file with an older one. MirrorLeft does, because
            // it makes the left equal to the right whatever the age.
            if (mode == SyncMode::UpdateLeft) return std::nullopt;
            return mode == SyncMode::MirrorLeft ? K::CopyToLeft : K::CopyToRight;
        case EntryStatus::RightNewer:
            if (mode == SyncMode::UpdateRight) return std::nullopt;
            return mode == SyncMode::MirrorRight ? K::CopyToRight : K::CopyToLeft;
        // Neither side is known to be newer, so only the mirror modes, which fix a direction, can
        // choose; the update modes leave the file alone.
        case EntryStatus::Different:
            if (mode == SyncMode::MirrorLeft) return K::CopyToLeft;
            if (mode == SyncMode::MirrorRight) return K::CopyToRight;
            return std::nullopt;
        case EntryStatus::LeftOnly:
            if (mode == SyncMode::UpdateLeft) return std::nullopt;
            // Mirroring to the left removes what the right lacks, while the remaining modes carry
            // the file over to the right.
            return mode == SyncMode::MirrorLeft ? K::DeleteLeft : K::CopyToRight;
        case EntryStatus::RightOnly:
            if (mode == SyncMode::UpdateRight) return std::nullopt;
            return mode == SyncMode::MirrorRight ? K::DeleteRight : K::CopyToLeft;
    }
    return std::nullopt;
}

Plan build_copy_plan(const FolderComparison& comparison, const std::vector<std::string>& selected,
                     bool toward_right) {
    const SelectedPaths set(selected);
    return run_collector(comparison, [&](const CompareNode& n) {
        return set.contains(n.rel_path) ? copy_decision(n, toward_right) : std::nullopt;
    });
}

Plan build_delete_plan(const FolderComparison& comparison, const std::vector<std::string>& selected, bool on_left,
                       bool on_right) {
    const SelectedPaths set(selected);
    Plan plan;
    // A decision yields at most one operation per node, so an item to be deleted on both sides
    // needs one walk for each side.
    for (bool left : {true, false}) {
        if (left ? !on_left : !on_right) continue;
        Plan pass = run_collector(comparison, [&](const CompareNode& n) {
            return set.contains(n.rel_path) ? delete_decision(n, left) : std::nullopt;
        });
        plan.ops.insert(plan.ops.end(), pass.ops.begin(), pass.ops.end());
        plan.errors.insert(plan.errors.end(), pass.errors.begin(), pass.errors.end());
    }
    return plan;
}

Plan build_sync_plan(const FolderComparison& comparison, SyncMode mode) {
    Plan plan = run_collector(comparison, [&](const CompareNode& n) { return sync_mode_decision(n, mode); });
    // A folder may take the place of a file or link of its name (and the other
    // way round): the deletions go first, so one run makes the sides equal.
    std::stable_partition(plan.ops.begin(), plan.ops.end(), [](const PlanOp& op) {
        return op.kind == OpKind::DeleteLeft || op.kind == OpKind::DeleteRight;
    });
    return plan;
}

}  // namespace miravel
