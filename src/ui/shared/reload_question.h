#pragma once
// The question asked before reloading over unsaved changes; the text editor
// asks it too.

#include <cstddef>
#include <optional>

#include "platform/gui_context.h"

namespace miravel {

// "Recarregar": 0 "Descartar e recarregar", 1 "Cancelar".
std::optional<std::size_t> reload_question(GuiContext& gui);

}  // namespace miravel
