#include "platform/window_repaint.h"

namespace miravel {

WindowRepaint::WindowRepaint(std::function<bool()> wake)
    : wake_(std::move(wake)), ui_thread_(std::this_thread::get_id()) {}

void WindowRepaint::wake_locked() {
    // One wake-up event in the queue is enough, however many requests come.
    if (wake_pending_.exchange(true)) return;
    if (!wake_()) wake_pending_.store(false);
}

void WindowRepaint::request_repaint() {
    std::lock_guard lock(mutex_);
    if (!alive_) return;
    now_ = true;
    wake_locked();
}

void WindowRepaint::request_repaint_after(std::chrono::nanoseconds delay) {
    std::lock_guard lock(mutex_);
    if (!alive_) return;
    auto when = Clock::now() + std::chrono::duration_cast<Clock::duration>(delay);
    if (deadline_ && *deadline_ <= when) return;
    deadline_ = when;
    // The loop computes its sleep from the deadline before it waits; a request
    // from a worker must wake it so that it sleeps with the new deadline.
    if (std::this_thread::get_id() != ui_thread_) wake_locked();
}

void WindowRepaint::disconnect() {
    std::lock_guard lock(mutex_);
    alive_ = false;
}

bool WindowRepaint::take_due(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    bool due = now_;
    now_ = false;
    if (deadline_ && *deadline_ <= now) {
        due = true;
        deadline_.reset();
    }
    return due;
}

std::optional<WindowRepaint::Clock::time_point> WindowRepaint::deadline() const {
    std::lock_guard lock(mutex_);
    return deadline_;
}

}  // namespace miravel
