#pragma once
// Opening the window with the application inside it.

#include "ui/app/cmdline.h"

namespace miravel {

// Runs the window until it closes and returns the process exit code: 0 after
// a normal end, 1 when the window cannot be opened.
int start_window(StartupRequest request);

}  // namespace miravel
