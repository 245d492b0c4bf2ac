#pragma once
// How any thread asks the window to draw again. Workers hold it through a
// shared pointer; once the window is gone the requests do nothing.

#include <chrono>

namespace miravel {

class RepaintHandle {
public:
    virtual ~RepaintHandle() = default;
    // Thread-safe.
    virtual void request_repaint() = 0;
    virtual void request_repaint_after(std::chrono::nanoseconds delay) = 0;
};

}  // namespace miravel
