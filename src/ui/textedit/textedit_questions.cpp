/*
 * Asks in a modal dialog whether to save over a file that has changed on disk.
 */
#include "ui/textedit/textedit_questions.h"

#include <imgui.h>

#include "ui/core/modal_dialog.h"

namespace miravel {

namespace {

void edit_changed_on_disk_body() {
    // Zero wraps the text at the right edge of the window.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted("Outro programa alterou o arquivo depois de aberto.");
    ImGui::PopTextWrapPos();
}

}  // namespace

std::optional<std::size_t> changed_on_disk_question(GuiContext& gui) {
    return modal_dialog(gui, "O arquivo mudou no disco", {"Substituir mesmo assim", "Cancelar"},
                        edit_changed_on_disk_body);
}

}  // namespace miravel
