/*
 * Runs the bodies of the comparison, merge and writing jobs on real workers and checks what
 * arrives in their slots. Each test spawns a job with inputs captured by value, then polls the
 * slot as a tab would until a message arrives. Two tests hold a worker at a gate, a promise and
 * shared future, so that the slot can be replaced or destroyed at a known moment before the body
 * runs. The slot, the control and the repaint handle are shared between threads, and the tests
 * check who still holds them at the end.
 */
#include "ui/core/job_bodies.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "support/test_support.h"
#include "ui/core/jobs.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace miravel {
namespace {

// Stands in for the window and counts the requests to wake it. The counters are atomic because a
// worker calls in from its own thread while the test reads them.
class RecordingRepaint final : public RepaintHandle {
public:
    void request_repaint() override { ++now_; }
    void request_repaint_after(std::chrono::nanoseconds) override { ++later_; }
    int now() const { return now_.load(); }

private:
    std::atomic<int> now_{0};
    std::atomic<int> later_{0};
};

// Polls until the job is no longer pending, as a tab does frame after frame.
template <class T>
JobPoll<T> poll_until_done(JobSlot<T>& slot, RepaintHandle& repaint) {
    // A bound against hanging. When it passes, the last poll is returned while still Pending, so
    // callers must check the state before they touch the message.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        JobPoll<T> p = poll_job(slot, repaint);
        if (p.state != JobState::Pending || std::chrono::steady_clock::now() > deadline) return p;
        std::this_thread::sleep_for(1ms);
    }
}

// Returns false after 20 seconds instead of blocking for ever on a worker that never raises its
// flag.
bool wait_for(const std::atomic<bool>& flag) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class JobBodies : public ::testing::Test {
protected:
    void SetUp() override {
        // "a" is equal in L and R, "b" exists in L alone, and B starts empty.
        for (const char* d : {"L", "R", "B"}) fs::create_directories(dir.file(d));
        test::write_file(dir.file("L/a"), "a");
        test::write_file(dir.file("L/b"), "bb");
        test::write_file(dir.file("R/a"), "a");
    }
    test::TempDir dir;
    // Shared, so that a worker can still ask for a repaint after the test has let go of its own
    // reference.
    std::shared_ptr<RecordingRepaint> repaint = std::make_shared<RecordingRepaint>();
};

TEST_F(JobBodies, AComparisonArrivesWithItsTree) {
    auto slot = spawn_job<FolderCompareMessage>(
        repaint, [in = FolderCompareInputs{dir.file("L"), dir.file("R"), Options{}}](JobControl& c,
                                                                                    std::atomic<std::uint64_t>& ops) {
            return folder_compare_job(in, c, ops);
        });
    JobPoll<FolderCompareMessage> done = poll_until_done(slot, *repaint);
    ASSERT_EQ(done.state, JobState::Ready);
    ASSERT_TRUE(done.message && done.message->ok());
    const FolderComparison& c = done.message->value();
    EXPECT_EQ(c.left_root, dir.file("L"));
    EXPECT_EQ(c.root.children.size(), 2u);
    EXPECT_EQ(slot.control->count.load(), 2u);  // the entries the scan visited
    // A comparison writes nothing, so the counter of operations stays at zero while the scan's own
    // count moves.
    EXPECT_EQ(slot.ops_done->load(), 0u);
    EXPECT_GE(repaint->now(), 1);  // the worker woke the window
}

TEST_F(JobBodies, ErrorResultsAreMessagesToo) {
    // The base path is left empty. The job still ends as Ready with an error inside the message;
    // Disconnected is kept for a slot with nothing more to come.
    auto slot = spawn_job<FolderMergeMessage>(repaint, [in = FolderMergeInputs{dir.file("L"), "", dir.file("R"), "*.*"}](
                                                            JobControl& c, std::atomic<std::uint64_t>& ops) {
        return folder_merge_job(in, c, ops);
    });
    JobPoll<FolderMergeMessage> done = poll_until_done(slot, *repaint);
    ASSERT_EQ(done.state, JobState::Ready);
    ASSERT_FALSE(done.message->ok());
    EXPECT_EQ(done.message->error(), "Informe a pasta da base.");
}

TEST_F(JobBodies, AReplacedJobsMessageNeverArrives) {
    // Keeps the first worker waiting until its slot has been replaced. Without it the old job
    // could finish early and the test would prove nothing.
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    auto old_finished = std::make_shared<std::atomic<bool>>(false);
    auto slot = spawn_job<FolderCompareMessage>(
        repaint, [in = FolderCompareInputs{dir.file("L"), dir.file("R"), Options{}}, open, old_finished](
                     JobControl& c, std::atomic<std::uint64_t>& ops) {
            open.wait();
            auto r = folder_compare_job(in, c, ops);
            *old_finished = true;
            // The flag rises before the result is handed back, so waiting on it tells that the
            // body has ended, not that its message was sent. The pause near the end of the test
            // allows for that.
            return r;
        });

    // Starting another comparison: cancel the running one, then replace it.
    std::shared_ptr<JobControl> old_control = slot.control;
    // Must come before the replacement; afterwards slot.control belongs to the new job, and this
    // would cancel the wrong one.
    slot.control->cancel = true;
    slot = spawn_job<FolderCompareMessage>(repaint, [in = FolderCompareInputs{dir.file("B"), dir.file("R"), Options{}}](
                                                        JobControl& c, std::atomic<std::uint64_t>& ops) {
        return folder_compare_job(in, c, ops);
    });
    gate.set_value();
    ASSERT_TRUE(wait_for(*old_finished));

    JobPoll<FolderCompareMessage> done = poll_until_done(slot, *repaint);
    ASSERT_EQ(done.state, JobState::Ready);
    ASSERT_TRUE(done.message->ok());
    // The two jobs differ in their left folder, L against B, which tells whose message arrived.
    EXPECT_EQ(done.message->value().left_root, dir.file("B"));
    EXPECT_FALSE(slot.control->cancel.load());
    EXPECT_TRUE(old_control->cancel.load());
    // Nothing else ever arrives in the slot.
    std::this_thread::sleep_for(20ms);
    // The slot's single message has been taken and its worker is gone, so a further poll finds
    // neither a result nor a pending job.
    EXPECT_EQ(poll_job(slot, *repaint).state, JobState::Disconnected);
}

TEST_F(JobBodies, ADroppedSlotLetsTheWorkerFinishHarmlessly) {
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    PlanOp op;
    op.kind = OpKind::CopyToRight;
    op.rel_path = "b";
    op.left = dir.file("L/b");
    op.right = dir.file("R/b");
    std::shared_ptr<JobControl> control;
    {
        // The slot lives in this inner block alone and is destroyed while the worker is still
        // waiting at the gate.
        auto slot = spawn_job<FileOperationsMessage>(
            repaint, [in = FileOperationsInputs{{op}, true}, open, finished](JobControl& c,
                                                                             std::atomic<std::uint64_t>& ops) {
                open.wait();
                auto r = file_operations_job(in, c, ops);
                *finished = true;
                return r;
            });
        control = slot.control;
    }  // the tab is closed: its slot goes without setting cancel
    // A weak reference does not keep the handle alive. Once the fixture's own reference is reset,
    // what remains belongs to the worker, and expiry shows that it was released.
    std::weak_ptr<RecordingRepaint> window = repaint;
    repaint.reset();  // and the window too
    gate.set_value();
    ASSERT_TRUE(wait_for(*finished));
    EXPECT_FALSE(control->cancel.load());
    EXPECT_EQ(test::read_file(dir.file("R/b")), "bb");  // the operation completed
    // The worker lets go of everything it shared.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!window.expired() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(window.expired());
}

TEST_F(JobBodies, WritingJobsCountTheirOperations) {
    std::vector<PlanOp> ops;
    for (const char* name : {"a", "b"}) {
        PlanOp op;
        op.kind = OpKind::CopyToLeft;
        op.rel_path = name;
        // The left path is the destination of CopyToLeft and the right one its source, so the
        // files in L are copied into the empty B.
        op.left = dir.file(std::string("B/") + name);
        op.right = dir.file(std::string("L/") + name);
        ops.push_back(op);
    }
    auto plan_slot = spawn_job<FileOperationsMessage>(
        repaint, [in = FileOperationsInputs{ops, true}](JobControl& c, std::atomic<std::uint64_t>& n) {
            return file_operations_job(in, c, n);
        });
    JobPoll<FileOperationsMessage> plan = poll_until_done(plan_slot, *repaint);
    ASSERT_EQ(plan.state, JobState::Ready);
    EXPECT_EQ(plan.message->done, 2u);
    EXPECT_EQ(plan_slot.ops_done->load(), 2u);
    EXPECT_EQ(plan_slot.progress().done, 2u);
    EXPECT_EQ(plan_slot.progress().total, 2u);
    EXPECT_EQ(test::read_file(dir.file("B/b")), "bb");

    MergeItem item;
    item.rel_path = "x/a";
    item.left = dir.file("L/a");
    item.decision = MergeDecision::UseLeft;
    MergeItem manual = item;
    // A manual decision has nothing to write yet. The item counts as pending, but it still
    // advances the operation counter, so progress reaches 2 of 2 with one file written.
    manual.decision = MergeDecision::Manual;
    auto write_slot = spawn_job<FolderMergeWriteMessage>(
        repaint, [in = FolderMergeWriteInputs{{item, manual}, dir.file("out"), true}](JobControl& c,
                                                                                     std::atomic<std::uint64_t>& n) {
            return folder_merge_write_job(in, c, n);
        });
    JobPoll<FolderMergeWriteMessage> write = poll_until_done(write_slot, *repaint);
    ASSERT_EQ(write.state, JobState::Ready);
    EXPECT_EQ(write.message->written, 1u);
    EXPECT_EQ(write.message->pending, 1u);
    EXPECT_EQ(write_slot.ops_done->load(), 2u);
    EXPECT_EQ(write_slot.progress().total, 2u);
    // Neither "out" nor "out/x" existed before, so the job had to create the folders on the way to
    // the file.
    EXPECT_EQ(test::read_file(dir.file("out/x/a")), "a");
}

}  // namespace
}  // namespace miravel
