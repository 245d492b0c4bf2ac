/*
 * Asks through a two-button modal dialog whether unsaved changes may be dropped, and passes the
 * dialog's answer on unchanged.
 */
#include "ui/shared/reload_question.h"

#include <imgui.h>

#include "ui/core/modal_dialog.h"

namespace miravel {

std::optional<std::size_t> reload_question(GuiContext& gui) {
    return modal_dialog(gui, "Recarregar", {"Descartar e recarregar", "Cancelar"},
                        [] { ImGui::TextUnformatted("As alterações não salvas serão perdidas."); });
}

}  // namespace miravel
