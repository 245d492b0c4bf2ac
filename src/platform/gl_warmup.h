#pragma once
// Loading and starting the OpenGL driver is the longest step of opening the
// window (a software driver brings a whole compiler with it). A worker does
// it on an X connection of its own while SDL starts, so that the window's own
// OpenGL set-up finds the driver loaded. Nothing happens where the window
// will not be on X11.

#include <memory>

namespace miravel {

class OpenGlWarmup {
public:
    OpenGlWarmup() = default;
    OpenGlWarmup(const OpenGlWarmup&) = delete;
    OpenGlWarmup& operator=(const OpenGlWarmup&) = delete;
    ~OpenGlWarmup() { window_ready(); }

    // Before SDL starts; never waits.
    void start();
    // The window's OpenGL context exists: the worker may close its
    // connection. Never waits.
    void window_ready();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace miravel
