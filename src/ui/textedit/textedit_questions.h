#pragma once
// The editor's two questions. The reload question has the texts of the text
// comparison's, so the two can become one.

#include <cstddef>
#include <optional>

#include "platform/gui_context.h"

namespace miravel {

// "Recarregar": 0 "Descartar e recarregar", 1 "Cancelar".
std::optional<std::size_t> reload_question(GuiContext& gui);
// "O arquivo mudou no disco": 0 "Substituir mesmo assim", 1 "Cancelar".
std::optional<std::size_t> changed_on_disk_question(GuiContext& gui);

}  // namespace miravel
