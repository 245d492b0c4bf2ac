#pragma once
// Loading and starting the OpenGL driver is the longest step of opening the
// window (a software driver brings a whole compiler with it). A worker does
// it on an X connection of its own while SDL connects to the display, so
// that the window's own OpenGL set-up finds the driver loaded. Nothing
// happens where the window will not be on X11.

#include <memory>
#include <thread>

namespace miravel {

class OpenGlWarmup {
public:
    OpenGlWarmup() = default;
    OpenGlWarmup(const OpenGlWarmup&) = delete;
    OpenGlWarmup& operator=(const OpenGlWarmup&) = delete;
    // Waits for the worker, which ends soon after window_ready: once the
    // window is gone nothing of it runs (a message box shown next forks).
    ~OpenGlWarmup();

    // Once threads may run; never waits.
    void start();
    // The window's OpenGL context exists: the worker may close its
    // connection. Never waits.
    void window_ready();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

}  // namespace miravel
