/*
 * Exercises jobs that run on a worker thread and hand back one message. spawn_job starts a body
 * and returns a slot, and poll_job looks at the slot without waiting for the body to end. The slot
 * and the body share a control block and an operation counter, while CountingRepaint records the
 * redraw requests. The cases cover a result, an exception, a body still at work and a slot dropped
 * early.
 */
#include "ui/shell/jobs.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "ui/harness.h"

namespace miravel {
namespace {

using namespace std::chrono_literals;
using test::CountingRepaint;

// Stops after 5000 polls, a millisecond apart, so that a stuck worker cannot keep this loop going
// for ever.
template <class T>
JobPoll<T> poll_until_done(JobSlot<T>& slot, RepaintHandle& repaint) {
    for (int i = 0; i < 5000; ++i) {
        JobPoll<T> p = poll_job(slot, repaint);
        if (p.state != JobState::Pending) return p;
        std::this_thread::sleep_for(1ms);
    }
    return {};
}

TEST(Jobs, ReadyCarriesTheMessageAndCounters) {
    auto repaint = std::make_shared<CountingRepaint>();
    auto input = std::make_shared<int>(7);
    // The capture below moves the shared pointer into the job, leaving the test only this weak
    // one. Once it has expired, the body's captures are known to be destroyed.
    std::weak_ptr<int> input_alive = input;
    auto slot = spawn_job<int>(repaint, [input = std::move(input)](JobControl& control, std::atomic<std::uint64_t>& ops) {
        control.count += 3;
        ops += 2;
        return *input * 6;
    });
    JobPoll<int> p = poll_until_done(slot, *repaint);
    ASSERT_EQ(p.state, JobState::Ready);
    EXPECT_EQ(p.message, 42);
    EXPECT_EQ(slot.control->count.load(), 3u);
    EXPECT_EQ(slot.ops_done->load(), 2u);
    EXPECT_FALSE(slot.control->cancel.load());
    EXPECT_TRUE(input_alive.expired());  // the inputs went before the message
    EXPECT_GE(repaint->now.load(), 1);
    // The message is taken once; then the worker's end is gone.
    EXPECT_EQ(poll_until_done(slot, *repaint).state, JobState::Disconnected);
}

TEST(Jobs, FailingBodyIsDisconnectedWithoutRepaint) {
    auto repaint = std::make_shared<CountingRepaint>();
    auto slot = spawn_job<int>(repaint, [](JobControl&, std::atomic<std::uint64_t>&) -> int {
        throw std::runtime_error("falhou");
    });
    JobPoll<int> p = poll_until_done(slot, *repaint);
    EXPECT_EQ(p.state, JobState::Disconnected);
    EXPECT_FALSE(p.message);
    EXPECT_EQ(repaint->now.load(), 0);
}

TEST(Jobs, PendingAsksForARepaintLaterAndKeepsTheSlot) {
    auto repaint = std::make_shared<CountingRepaint>();
    // Holds the worker back until set_value, so both polls below are certain to find it pending
    // and the count of exactly 2 is reliable.
    std::promise<void> go;
    auto released = go.get_future().share();
    auto slot = spawn_job<std::string>(repaint, [released](JobControl&, std::atomic<std::uint64_t>&) {
        released.wait();
        return std::string("pronto");
    });
    EXPECT_EQ(poll_job(slot, *repaint).state, JobState::Pending);
    EXPECT_EQ(poll_job(slot, *repaint).state, JobState::Pending);
    EXPECT_EQ(repaint->later.load(), 2);
    go.set_value();
    JobPoll<std::string> p = poll_until_done(slot, *repaint);
    ASSERT_EQ(p.state, JobState::Ready);
    EXPECT_EQ(*p.message, "pronto");
}

TEST(Jobs, DroppedSlotLetsTheWorkerFinishWithoutCancel) {
    auto repaint = std::make_shared<CountingRepaint>();
    std::promise<void> go;
    auto released = go.get_future().share();
    // Carries the cancel flag as the worker saw it back to the test.
    auto finished = std::make_shared<std::promise<bool>>();
    auto done = finished->get_future();
    std::shared_ptr<JobControl> control;
    {
        auto slot = spawn_job<int>(repaint, [released, finished](JobControl& c, std::atomic<std::uint64_t>&) {
            released.wait();
            finished->set_value(c.cancel.load());
            return 1;
        });
        control = slot.control;
    }  // the tab is closed: its slot goes
    // Released only after the slot is destroyed, so the worker reads the flag after the drop.
    go.set_value();
    ASSERT_EQ(done.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(done.get());
    EXPECT_FALSE(control->cancel.load());
}

}  // namespace
}  // namespace miravel
