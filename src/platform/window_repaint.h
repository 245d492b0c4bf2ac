#pragma once
// The window's repaint handle: any thread may ask for a frame now or after a
// delay. The event loop sleeps until a wake-up event or the nearest deadline.
// Once the window is gone (disconnect) every request does nothing.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/repaint.h"

namespace miravel {

class WindowRepaint final : public RepaintHandle {
public:
    using Clock = std::chrono::steady_clock;

    // `wake` puts a wake-up event in the loop's queue (thread-safe) and says whether it could.
    explicit WindowRepaint(std::function<bool()> wake);

    void request_repaint() override;
    void request_repaint_after(std::chrono::nanoseconds delay) override;

    // After this, requests are ignored. Called before the window goes away.
    void disconnect();

    // Event loop side (UI thread).
    // Whether a frame is due now; clears the request and any passed deadline.
    bool take_due(Clock::time_point now);
    std::optional<Clock::time_point> deadline() const;
    // The loop has taken the wake-up event out of its queue.
    void wake_consumed() { wake_pending_.store(false); }

private:
    void wake_locked();

    mutable std::mutex mutex_;
    bool alive_ = true;
    std::function<bool()> wake_;
    std::thread::id ui_thread_;
    bool now_ = false;
    std::optional<Clock::time_point> deadline_;
    std::atomic<bool> wake_pending_{false};
};

}  // namespace miravel
