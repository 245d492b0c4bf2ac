#pragma once
// The one routine that draws every dialog of the program: a modal window over
// a dimmed backdrop with a heading, a scrolling body and a row of buttons.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui_context.h"

struct ImGuiWindow;

namespace miravel {

// Called every frame while the dialog is wanted. Returns the index of the
// button clicked in this frame; the last index when the dialog is dismissed
// (Escape, or a click on the backdrop); nothing while it stays open. The
// title is drawn as text, never used as an identifier or format.
std::optional<std::size_t> modal_dialog(GuiContext& gui, std::string_view title,
                                        const std::vector<std::string>& buttons,
                                        const std::function<void()>& body);

// Whether a dialog window was on screen when the current frame began.
bool modal_layer_open();
// The topmost dialog's window as the previous frame drew it, if any.
ImGuiWindow* top_dialog_window();

}  // namespace miravel
