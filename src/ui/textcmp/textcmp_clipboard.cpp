// The clipboard of "Copiar linha para a área de transferência". The window
// has no clipboard call of its own yet; the toolkit's reaches SDL through its
// platform backend, and in tests stays inside the toolkit.

#include <imgui.h>

#include <string>

#include "ui/textcmp/textcmp_ui.h"

namespace miravel {

void textcmp_copy_to_clipboard(std::string_view text) {
    const std::string copy(text);  // the toolkit wants a terminated string
    ImGui::SetClipboardText(copy.c_str());
}

}  // namespace miravel
