#pragma once
// A native error message box with a single OK button.

#include <string>

namespace miravel {

// Blocks until the user closes it; does nothing when no box can be shown.
void show_error_message_box(const std::string& title, const std::string& text);

}  // namespace miravel
