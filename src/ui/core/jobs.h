#pragma once
// Background jobs: one engine operation on a detached worker thread of its
// own, one message back through a channel, polled from the frame without
// blocking. Everything the worker shares with the tab is kept alive by shared
// ownership, so dropping a slot (closing a tab) never waits and never harms
// the worker; its message is then discarded.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/job_control.h"
#include "platform/gui_context.h"
#include "platform/repaint.h"

namespace miravel {

namespace detail {

template <class T>
struct JobChannel {
    std::mutex mutex;
    std::optional<T> message;
    bool sender_gone = false;
    bool receiver_gone = false;
};

struct WorkerTask {
    virtual ~WorkerTask() = default;
    virtual void run() = 0;
};

// Starts the task on a new detached thread. When no thread can be started the
// task is dropped unrun, which the slot reports as Disconnected.
void start_worker(std::unique_ptr<WorkerTask> task);

}  // namespace detail

// The receiving end of a job's channel; dropping it makes the worker's send
// a no-op.
template <class T>
class JobReceiver {
public:
    explicit JobReceiver(std::shared_ptr<detail::JobChannel<T>> channel) : channel_(std::move(channel)) {}
    JobReceiver(JobReceiver&&) noexcept = default;
    JobReceiver& operator=(JobReceiver&& other) noexcept {
        if (this != &other) {
            release();
            channel_ = std::move(other.channel_);
        }
        return *this;
    }
    JobReceiver(const JobReceiver&) = delete;
    JobReceiver& operator=(const JobReceiver&) = delete;
    ~JobReceiver() { release(); }

    detail::JobChannel<T>& channel() { return *channel_; }

private:
    void release() {
        if (!channel_) return;
        std::lock_guard lock(channel_->mutex);
        channel_->receiver_gone = true;
        channel_->message.reset();
    }

    std::shared_ptr<detail::JobChannel<T>> channel_;
};

// A tab's handle on one running job; a present slot means the tab is busy.
// The operations counter is the `done` of the control's progress record.
template <class T>
struct JobSlot {
    JobReceiver<T> receiver;
    std::shared_ptr<JobControl> control;
    std::shared_ptr<std::atomic<std::uint64_t>> ops_done;

    ProgressSnapshot progress() const { return control->progress_snapshot(); }
};

enum class JobState { Ready, Disconnected, Pending };

template <class T>
struct JobPoll {
    JobState state = JobState::Pending;
    std::optional<T> message;  // present exactly when Ready
};

inline constexpr std::chrono::nanoseconds kJobPollInterval = std::chrono::milliseconds(120);

// Starts `body(control, ops_done) -> T` on a worker. The body owns copies of
// its inputs; they are released before the message is sent.
template <class T, class Body>
JobSlot<T> spawn_job(std::shared_ptr<RepaintHandle> repaint, Body body) {
    auto channel = std::make_shared<detail::JobChannel<T>>();
    auto control = std::make_shared<JobControl>();
    std::shared_ptr<std::atomic<std::uint64_t>> ops_done(control, &control->progress.done);

    struct Task final : detail::WorkerTask {
        std::shared_ptr<detail::JobChannel<T>> channel;
        std::shared_ptr<JobControl> control;
        std::shared_ptr<std::atomic<std::uint64_t>> ops_done;
        std::shared_ptr<RepaintHandle> repaint;
        std::optional<Body> body;

        // The sending end goes with the task, whether it ran or not.
        ~Task() override {
            std::lock_guard lock(channel->mutex);
            channel->sender_gone = true;
        }

        void run() override {
            std::optional<T> message;
            try {
                message.emplace((*body)(*control, *ops_done));
            } catch (...) {
                // A failing body ends the worker without a message.
            }
            body.reset();
            if (!message) return;
            {
                std::lock_guard lock(channel->mutex);
                if (!channel->receiver_gone) channel->message = std::move(message);
            }
            if (repaint) repaint->request_repaint();
        }
    };

    auto task = std::make_unique<Task>();
    task->channel = channel;
    task->control = control;
    task->ops_done = ops_done;
    task->repaint = std::move(repaint);
    task->body.emplace(std::move(body));
    detail::start_worker(std::move(task));
    return JobSlot<T>{JobReceiver<T>(std::move(channel)), std::move(control), std::move(ops_done)};
}

template <class T, class Body>
JobSlot<T> spawn_job(GuiContext& gui, Body body) {
    return spawn_job<T>(gui.repaint_handle(), std::move(body));
}

// One look at the slot, never blocking; asks for a repaint after 120 ms while
// the job is still pending.
template <class T>
JobPoll<T> poll_job(JobSlot<T>& slot, RepaintHandle& repaint) {
    JobPoll<T> poll;
    {
        auto& ch = slot.receiver.channel();
        std::lock_guard lock(ch.mutex);
        if (ch.message) {
            poll.state = JobState::Ready;
            poll.message = std::move(ch.message);
            ch.message.reset();
            return poll;
        }
        if (ch.sender_gone) {
            poll.state = JobState::Disconnected;
            return poll;
        }
    }
    repaint.request_repaint_after(kJobPollInterval);
    return poll;
}

template <class T>
JobPoll<T> poll_job(JobSlot<T>& slot, GuiContext& gui) {
    return poll_job(slot, *gui.repaint_handle());
}

// The end of a tab's job, or nothing while the slot is empty or the job
// still runs (a repaint is then asked after 120 ms). On an end the slot is
// dropped: Ready carries the message, Disconnected means the worker ended
// without sending one.
template <class T>
std::optional<JobPoll<T>> poll_job_slot(std::optional<JobSlot<T>>& slot, GuiContext& gui) {
    if (!slot) return std::nullopt;
    JobPoll<T> poll = poll_job(*slot, gui);
    if (poll.state == JobState::Pending) return std::nullopt;
    slot.reset();
    return poll;
}

// What becomes of the job a new one replaces: its message is discarded in
// either case; Cancel also sets its cancel flag so the worker stops early.
enum class Replaced : std::uint8_t { Cancel, LetRun };

// Starts `body` in the tab's slot, replacing the job that is there.
template <class T, class Body>
void restart_job(std::optional<JobSlot<T>>& slot, GuiContext& gui, Replaced replaced, Body body) {
    if (slot && replaced == Replaced::Cancel) slot->control->cancel = true;
    slot.reset();
    slot.emplace(spawn_job<T>(gui, std::move(body)));
}

}  // namespace miravel
