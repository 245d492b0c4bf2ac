/*
 * Turns operation and filter kinds into their labels and lays out the two folder fields in one
 * row.
 */
#include "ui/shared/folder_shared.h"

#include <imgui.h>

#include <algorithm>

#include "ui/widgets/widgets.h"

namespace miravel {

const char* op_kind_label(OpKind kind) {
    switch (kind) {
        case OpKind::CopyToRight: return "copiar →";
        case OpKind::CopyToLeft: return "← copiar";
        case OpKind::DeleteLeft: return "excluir na esquerda";
        case OpKind::DeleteRight: return "excluir na direita";
        case OpKind::MkdirRight: return "criar pasta →";
        case OpKind::MkdirLeft: return "← criar pasta";
    }
    // Reached only by a value outside the cases above; with no default label, a compiler can warn
    // of an unhandled kind.
    return "";
}

const char* folder_filter_label(FolderFilter filter) {
    switch (filter) {
        case FolderFilter::All: return "Tudo";
        case FolderFilter::Differences: return "Diferenças";
        case FolderFilter::Equal: return "Iguais";
    }
    return "";
}

void folder_path_pickers(GuiContext& gui, const Palette& palette, std::string& left, std::string& right,
                         bool& submitted) {
    ImGui::Dummy(ImVec2(6, 1));
    ImGui::SameLine(0, 0);
    // With 848 points left after the lead, each field gets (848 - 48) / 2 = 400; the gap between
    // them takes 20 of the 48.
    const float width = std::max((ImGui::GetContentRegionAvail().x - 48.0f) / 2.0f, 1.0f);
    // The flag is only set here, not cleared, so resetting it is left to the caller.
    if (path_field(gui, palette, "esquerda", "Pasta da esquerda", left, PathDialogKind::PickFolder, width))
        submitted = true;
    ImGui::SameLine(0, 0);
    ImGui::Dummy(ImVec2(20, 1));
    ImGui::SameLine(0, 0);
    if (path_field(gui, palette, "direita", "Pasta da direita", right, PathDialogKind::PickFolder, width))
        submitted = true;
}

}  // namespace miravel
