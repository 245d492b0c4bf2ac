#pragma once
// Helper threads of one folder scan. A level hands a subfolder to a helper
// only while one is idle, and runs it itself otherwise: a tree of many small
// folders then costs a handoff per idle moment, not one per folder.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace miravel {

// The text of the first error that ends a scan, from whichever thread.
class ScanStop {
public:
    void set(std::string text) {
        std::lock_guard lock(mutex_);
        if (!stopped_.load()) text_ = std::move(text);
        stopped_.store(true);
    }
    bool is_set() const { return stopped_.load(std::memory_order_relaxed); }
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::string text_;
};

class ScanPool {
public:
    // The tasks handed out by one level.
    struct Group {
        std::size_t open = 0;  // guarded by the pool's mutex
    };

    explicit ScanPool(std::size_t helpers);
    ~ScanPool();  // waits for the helpers; every group must have been waited for
    ScanPool(const ScanPool&) = delete;
    ScanPool& operator=(const ScanPool&) = delete;

    // Queues `task` for an idle helper and says true, or says false when no
    // helper is idle: then the caller runs it itself.
    template <class F>
    bool try_hand_out(Group& group, F&& task) {
        if (idle_hint_.load(std::memory_order_relaxed) == 0) return false;
        return hand_out(group, std::function<void()>(std::forward<F>(task)));
    }
    // Returns when every task of the group has ended, running queued tasks
    // of any group meanwhile.
    void wait(Group& group);

private:
    struct Task {
        Group* group;
        std::function<void()> run;
    };
    bool hand_out(Group& group, std::function<void()> task);
    void work();
    void finish(Group& group);

    std::mutex mutex_;
    std::condition_variable wake_;  // helpers: a task or the end
    std::condition_variable done_;  // waiters: a task ended
    std::vector<Task> queue_;       // the newest first out: it is the deepest
    std::size_t idle_ = 0;
    std::atomic<std::size_t> idle_hint_{0};  // idle_ without the lock, for the quick "no"
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace miravel
