#pragma once
// The "Regras de comparação" window, shared by the folder tabs: it edits a
// copy of the rules, and only "Aplicar" hands the copy back.

#include <optional>

#include "platform/gui_context.h"
#include "settings/records.h"

namespace miravel {

// The body: check boxes, the tolerance, the content mode and the name
// filter, each writing its field of `rules` as it changes.
void folder_rules_panel(GuiContext& gui, Options& rules);
void folder_rules_body(GuiContext& gui, std::optional<Options>& edited_rules);

// The window while `edited_rules` is present. "Aplicar" takes the copy out
// and returns it; "Cancelar", Escape or the backdrop drop it.
std::optional<Options> rules_dialog(GuiContext& gui, std::optional<Options>& edited_rules);

}  // namespace miravel
