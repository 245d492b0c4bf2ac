/*
 * Checks how repaint requests become wakes of an event loop, using a callback that counts its
 * calls in place of a real queue. Immediate requests share one pending wake until it is consumed,
 * while delayed ones keep a deadline that take_due compares with the time it is given.
 */
#include "platform/window_repaint.h"

#include <gtest/gtest.h>

#include <thread>

namespace miravel {
namespace {

using namespace std::chrono_literals;

TEST(WindowRepaint, WakesOnceUntilConsumedAndNeverAfterDisconnect) {
    int wakes = 0;
    WindowRepaint repaint([&] {
        ++wakes;
        return true;
    });
    const auto now = WindowRepaint::Clock::now();
    EXPECT_FALSE(repaint.take_due(now));

    repaint.request_repaint();
    repaint.request_repaint();
    EXPECT_EQ(wakes, 1);  // one event in the queue is enough
    EXPECT_TRUE(repaint.take_due(now));
    EXPECT_FALSE(repaint.take_due(now));
    repaint.wake_consumed();
    repaint.request_repaint();
    EXPECT_EQ(wakes, 2);

    repaint.wake_consumed();
    // The earlier wake is consumed first, so the missing third wake can only come from the
    // disconnect and not from an event still pending.
    repaint.disconnect();
    repaint.request_repaint();
    repaint.request_repaint_after(1ms);
    EXPECT_EQ(wakes, 2);
    EXPECT_FALSE(repaint.deadline());
}

TEST(WindowRepaint, KeepsTheNearestDeadline) {
    int wakes = 0;
    WindowRepaint repaint([&] {
        ++wakes;
        return true;
    });
    repaint.request_repaint_after(10s);
    repaint.request_repaint_after(20ms);
    repaint.request_repaint_after(5s);
    ASSERT_TRUE(repaint.deadline());
    const auto at = *repaint.deadline();
    // The deadline was set from an earlier clock reading, so at most 20 ms can remain.
    EXPECT_LE(at - WindowRepaint::Clock::now(), 20ms);
    EXPECT_EQ(wakes, 0);  // on the loop's own thread the next wait sees the deadline
    EXPECT_FALSE(repaint.take_due(at - 1ms));
    EXPECT_TRUE(repaint.take_due(at));
    EXPECT_FALSE(repaint.deadline());

    // A worker's request must wake the sleeping loop.
    std::thread([&] { repaint.request_repaint_after(1s); }).join();
    // join has finished the worker, so the plain int can be read without a race.
    EXPECT_EQ(wakes, 1);
}

TEST(WindowRepaint, FailedWakeIsRetried) {
    int attempts = 0;
    // False on the first call, true from the second on.
    WindowRepaint repaint([&] { return ++attempts > 1; });
    repaint.request_repaint();  // the queue refused the event
    repaint.request_repaint();
    EXPECT_EQ(attempts, 2);
}

}  // namespace
}  // namespace miravel
