#pragma once
// The application window: SDL2 with an OpenGL 3.3 core context and Dear ImGui
// drawn through its SDL2 and OpenGL3 backends, on the calling thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui_context.h"
#include "platform/result.h"

namespace miravel {

struct WindowOptions {
    std::string title;
    std::string app_id;  // the window class
    int width = 0;       // inner size in points
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    // Straight-alpha RGBA of a square icon; empty for none.
    std::uint32_t icon_size = 0;
    std::vector<std::uint8_t> icon_rgba;
    // Unattended runs: the window is shown without taking the focus.
    bool no_activation = false;

    // Start-up work that needs no window can overlap the window's set-up.
    // SDL's start may fork the process (without a session bus libdbus
    // launches one, and the child allocates before it execs): a child forked
    // while another thread holds a lock, the allocator's among them, waits
    // for it forever. So no thread may run before `starting`.
    // `before_library` runs right before SDL starts; `starting` once the
    // part of SDL's start that may fork is done, before the display is
    // opened; `before_toolkit` once the window and its OpenGL context exist
    // and before the toolkit's context is created (the toolkit's allocation
    // counters are not thread-safe, so no work that uses its allocator may
    // still run then). It may fill in the icon.
    std::function<void()> before_library;
    std::function<void()> starting;
    std::function<void(WindowOptions&)> before_toolkit;
};

using FrameHandlerFactory = std::function<std::unique_ptr<FrameHandler>(GuiContext&)>;

// Opens the window, builds the application with `factory` (once, after the
// toolkit is set up) and runs the event loop until the window closes. The
// error is the description of what could not be set up.
Result<void> run_window(WindowOptions options, const FrameHandlerFactory& factory);

}  // namespace miravel
