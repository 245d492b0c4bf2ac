#include "platform/thread_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace miravel {
namespace {

TEST(ProcessThreadCount, FollowsThreadsAsTheyStartAndEnd) {
    const auto before = process_thread_count();
    ASSERT_TRUE(before.has_value());
    ASSERT_GE(*before, 1u);

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) threads.emplace_back([released] { released.wait(); });
    EXPECT_EQ(process_thread_count(), *before + 3);

    release.set_value();
    for (auto& t : threads) t.join();
    // A joined thread may linger in the task list for a moment while the
    // system finishes its exit.
    auto after = process_thread_count();
    for (int i = 0; i < 10000 && after != before; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        after = process_thread_count();
    }
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace miravel
