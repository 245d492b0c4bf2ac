#pragma once
// The application's own dialogs, drawn from the pending Modal at the end of
// every frame.

#include <string>

#include "platform/gui_context.h"
#include "ui/app/app.h"

namespace miravel {

// Draws the pending Modal, if any, and carries out its answer.
void show_modals(App& app, GuiContext& gui);

// The rows of the help dialog's table of shortcuts.
void shortcut_table();

// The text without leading and trailing Unicode white space.
std::string trim_white_space(const std::string& s);

}  // namespace miravel
