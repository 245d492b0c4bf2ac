#pragma once
// Windows and popups that size themselves to their content settle over a few
// frames (one measures, the next places), but the window draws only after
// input. Called once a frame after the last window has ended, this asks for
// another frame while anything shown appeared, went, or changed its size.

#include "platform/gui_context.h"

namespace miravel {

// True when the frame differs from the one before in its windows, their
// sizes and content extents, or its open popups. After many changing frames
// in a row it answers false until a frame is stable again, so that a layout
// that never settles cannot keep the window drawing.
bool layout_changed_this_frame();

// Asks the window for a frame now when layout_changed_this_frame().
void request_frames_while_layout_settles(GuiContext& gui);

}  // namespace miravel
