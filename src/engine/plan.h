#pragma once
// Plans of file operations built from a folder comparison: copies of the
// selection, deletions of the selection, and synchronisation under a mode.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/folder.h"
#include "engine/plan_op.h"
#include "settings/records.h"

namespace miravel {

struct Plan {
    std::vector<PlanOp> ops;
    std::vector<std::string> errors;  // nodes left out because they carry an error
};

// Maps one node to its operation, or to none.
using PlanDecision = std::function<std::optional<OpKind>(const CompareNode&)>;

Plan build_copy_plan(const FolderComparison& comparison, const std::vector<std::string>& selected,
                     bool toward_right);
// A deletion on both sides lists every left deletion first.
Plan build_delete_plan(const FolderComparison& comparison, const std::vector<std::string>& selected,
                       bool on_left, bool on_right);
// Deletions come first, each folder's after everything inside it.
Plan build_sync_plan(const FolderComparison& comparison, SyncMode mode);

// Walks the tree in pre-order, a folder's deletion coming after everything
// inside it; a node with an error is reported and left out with all below it.
// `ancestors` holds the folders from the root down to the node's parent.
void collect_plan_ops(const FolderComparison& comparison, const CompareNode& node,
                      std::vector<const CompareNode*>& ancestors, const PlanDecision& decision,
                      std::vector<PlanOp>& ops, std::vector<std::string>& errors);

// The side paths come from resolve_node_path.
PlanOp make_plan_op(const FolderComparison& comparison, const CompareNode& node, OpKind kind);

std::optional<OpKind> copy_selection_decision(const CompareNode& node, bool toward_right,
                                              const std::vector<std::string>& selected);
std::optional<OpKind> delete_selection_decision(const CompareNode& node, bool on_left,
                                                const std::vector<std::string>& selected);
std::optional<OpKind> sync_mode_decision(const CompareNode& node, SyncMode mode);

}  // namespace miravel
