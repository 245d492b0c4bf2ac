#pragma once
// What the folder comparison and the synchronisation tabs share: the plan
// awaiting confirmation, the labels of operations and filters, and the row
// of the two folder path fields.

#include <string>
#include <vector>

#include "engine/folder_tree.h"
#include "engine/plan_op.h"
#include "platform/gui_context.h"
#include "ui/core/theme.h"

namespace miravel {

// A plan of file operations awaiting the user's confirmation; a tab holds at
// most one, and a new one replaces it.
struct PendingOperation {
    std::string heading;
    std::vector<PlanOp> ops;
    std::vector<std::string> read_errors;
};

// "copiar →", "← copiar", "excluir na esquerda", "excluir na direita",
// "criar pasta →", "← criar pasta".
const char* op_kind_label(OpKind kind);

// "Tudo", "Diferenças", "Iguais".
const char* folder_filter_label(FolderFilter filter);

// The fields "Pasta da esquerda" and "Pasta da direita" side by side in the
// current row; sets `submitted` when either reports a finished edit (Enter,
// or a folder picked with its browse button).
void folder_path_pickers(GuiContext& gui, const Palette& palette, std::string& left, std::string& right,
                         bool& submitted);

}  // namespace miravel
