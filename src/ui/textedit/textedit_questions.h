#pragma once
// The editor's question before saving over a file changed on disk; its
// reload question is the text comparison's (ui/textcmp/reload_question.h).

#include <cstddef>
#include <optional>

#include "platform/gui_context.h"
#include "ui/shared/reload_question.h"

namespace miravel {

// "O arquivo mudou no disco": 0 "Substituir mesmo assim", 1 "Cancelar".
std::optional<std::size_t> changed_on_disk_question(GuiContext& gui);

}  // namespace miravel
