#pragma once
// Helper threads of one folder scan. A level's subfolders are taken one by
// one with an atomic counter, by the level's own thread and by helpers with
// nothing to do; the lock is only taken per level and per stolen folder.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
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
    explicit ScanPool(std::size_t helpers);
    ~ScanPool();
    ScanPool(const ScanPool&) = delete;
    ScanPool& operator=(const ScanPool&) = delete;

    // Runs task(i) for every i below n and returns when all have run. This
    // thread takes them in order while idle helpers take from the oldest
    // level that still has some, which is the shallowest: the biggest pieces.
    void for_each(std::size_t n, const std::function<void(std::size_t)>& task);

private:
    struct Level {
        std::size_t n;
        const std::function<void(std::size_t)>* task;
        std::atomic<std::size_t> next{0};  // the next index to take
        std::size_t done = 0;              // guarded by the mutex
    };
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;  // helpers: a level or the end
    std::condition_variable done_;  // owners: an index taken by a helper ended
    std::vector<Level*> levels_;    // oldest first
    std::size_t idle_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace miravel
