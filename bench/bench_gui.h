#pragma once
// The window interface for benchmarks of whole tab frames: no window, no
// dialogs, no textures, repaints dropped.

#include "platform/windowless_gui.h"

namespace miravel::bench {

using BenchGui = WindowlessGui;

}  // namespace miravel::bench
