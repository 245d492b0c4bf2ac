/*
 * Runs small jobs on worker threads through spawn_job and restart_job and polls their slots the
 * way a view does, checking what comes back, when a repaint is asked for and what state the shared
 * control block is left in. Promises act as gates: a job body waits on one, so the test can look
 * at the slot while the job is certainly still running, and then let it end. The polling loops are
 * bounded, so a job that does not end shows up as a failed check.
 */
#include "ui/core/jobs.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <stdexcept>
#include <thread>

#include "ui/harness.h"

namespace miravel {
namespace {

using namespace std::chrono_literals;
using test::CountingRepaint;

// Polls up to 5000 times with a sleep of 1 ms after each pending answer, so it gives up after at
// least 5 seconds. On giving up it returns a default JobPoll, which is why callers check the state
// before they use the message.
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
    std::weak_ptr<int> input_alive = input;
    // The closure takes over the last shared reference to the input, so the weak pointer expires
    // once the body is destroyed.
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
    // The return type is spelled out because a body that just throws would be deduced as void.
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
    std::promise<void> go;
    // A shared_future can be copied into the closure, which a plain future cannot.
    auto released = go.get_future().share();
    auto slot = spawn_job<std::string>(repaint, [released](JobControl&, std::atomic<std::uint64_t>&) {
        released.wait();
        return std::string("pronto");
    });
    EXPECT_EQ(poll_job(slot, *repaint).state, JobState::Pending);
    EXPECT_EQ(poll_job(slot, *repaint).state, JobState::Pending);
    // Checked before poll_until_done, whose own pending polls would raise the count: two polls,
    // two requests.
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
    auto finished = std::make_shared<std::promise<bool>>();
    auto done = finished->get_future();
    std::shared_ptr<JobControl> control;
    {
        auto slot = spawn_job<int>(repaint, [released, finished](JobControl& c, std::atomic<std::uint64_t>&) {
            released.wait();
            finished->set_value(c.cancel.load());
            return 1;
        });
        // This copy keeps the control block readable after the slot is destroyed.
        control = slot.control;
    }  // the tab is closed: its slot goes
    // The gate opens after the slot is gone, so the body reads the cancel flag as the drop left
    // it.
    go.set_value();
    ASSERT_EQ(done.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(done.get());
    EXPECT_FALSE(control->cancel.load());
}

// The tab's slot is polled into its message: nothing while the job runs,
// the end once, and the slot is gone with it.
TEST(Jobs, PollingTheTabsSlotTakesTheEndOnceAndDropsTheSlot) {
    test::FakeGui gui;
    std::optional<JobSlot<int>> slot;
    EXPECT_FALSE(poll_job_slot(slot, gui));
    std::promise<void> go;
    auto released = go.get_future().share();
    // The slot is still empty, so there is no older job for the cancel mode to act on.
    restart_job(slot, gui, Replaced::Cancel, [released](JobControl& c, std::atomic<std::uint64_t>& done) {
        c.progress.total = 4;
        c.progress.set_path("/a/b");
        done = 3;
        released.wait();
        return 5;
    });
    EXPECT_FALSE(poll_job_slot(slot, gui));
    EXPECT_TRUE(slot.has_value());
    EXPECT_GE(gui.repaint->later.load(), 1);
    go.set_value();
    std::optional<JobPoll<int>> end;
    for (int i = 0; i < 5000 && !end; ++i) {
        end = poll_job_slot(slot, gui);
        if (!end) std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(end);
    EXPECT_EQ(end->state, JobState::Ready);
    EXPECT_EQ(end->message, 5);
    EXPECT_FALSE(slot.has_value());
}

// The folder tabs cancel the job they replace; the binary tab lets it run.
// Either way the replaced job's message never reaches the slot.
TEST(Jobs, RestartCancelsOrLetsRunAndDiscardsTheOldMessage) {
    for (Replaced replaced : {Replaced::Cancel, Replaced::LetRun}) {
        test::FakeGui gui;
        std::optional<JobSlot<int>> slot;
        std::promise<void> go;
        auto released = go.get_future().share();
        auto saw_cancel = std::make_shared<std::promise<bool>>();
        auto old_end = saw_cancel->get_future();
        restart_job(slot, gui, Replaced::Cancel, [released, saw_cancel](JobControl& c, std::atomic<std::uint64_t>&) {
            released.wait();
            saw_cancel->set_value(c.cancel.load());
            return 1;
        });
        std::shared_ptr<JobControl> old_control = slot->control;
        // The new job answers -1 if it finds its own cancel flag set, so the 2 expected at the end
        // also shows that the cancel reached just the old control.
        restart_job(slot, gui, replaced, [](JobControl& c, std::atomic<std::uint64_t>&) {
            return c.cancel.load() ? -1 : 2;
        });
        EXPECT_NE(slot->control, old_control);
        // The old job reads its flag after both restarts, so it reports true for Cancel and false
        // for LetRun.
        go.set_value();
        ASSERT_EQ(old_end.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(old_end.get(), replaced == Replaced::Cancel);
        std::optional<JobPoll<int>> end;
        for (int i = 0; i < 5000 && !end; ++i) {
            end = poll_job_slot(slot, gui);
            if (!end) std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(end);
        EXPECT_EQ(end->message, 2);
    }
}

TEST(Jobs, ProgressIsReadWhileTheJobRuns) {
    auto repaint = std::make_shared<CountingRepaint>();
    std::promise<void> go, reported;
    auto released = go.get_future().share();
    auto slot = spawn_job<int>(repaint, [released, &reported](JobControl& c, std::atomic<std::uint64_t>& done) {
        done = 7;
        c.progress.set_path("pasta/arquivo.txt");
        reported.set_value();
        released.wait();
        // Written behind the gate, so the first snapshot has no total and the last one has 9.
        c.progress.total = 9;
        return 0;
    });
    // The promise orders the two threads: the count and path written before set_value are visible
    // once this wait returns.
    reported.get_future().wait();
    ProgressSnapshot p = slot.progress();
    EXPECT_EQ(p.done, 7u);
    EXPECT_FALSE(p.total);  // not known yet
    EXPECT_EQ(p.path, "pasta/arquivo.txt");
    go.set_value();
    ASSERT_EQ(poll_until_done(slot, *repaint).state, JobState::Ready);
    EXPECT_EQ(slot.progress().total, 9u);
}

}  // namespace
}  // namespace miravel
