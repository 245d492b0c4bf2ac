#include "engine/folder_scan_pool.h"

namespace miravel {

ScanPool::ScanPool(std::size_t helpers) {
    threads_.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) threads_.emplace_back([this] { work(); });
}

ScanPool::~ScanPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

bool ScanPool::hand_out(Group& group, std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (idle_ <= queue_.size()) return false;
        ++group.open;
        queue_.push_back(Task{&group, std::move(task)});
    }
    wake_.notify_one();
    return true;
}

void ScanPool::finish(Group& group) {
    {
        std::lock_guard lock(mutex_);
        --group.open;
    }
    done_.notify_all();
}

void ScanPool::wait(Group& group) {
    std::unique_lock lock(mutex_);
    while (group.open > 0) {
        if (!queue_.empty()) {
            Task task = std::move(queue_.back());
            queue_.pop_back();
            lock.unlock();
            task.run();
            finish(*task.group);
            lock.lock();
            continue;
        }
        done_.wait(lock, [&] { return group.open == 0 || !queue_.empty(); });
    }
}

void ScanPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        idle_hint_.store(idle_, std::memory_order_relaxed);
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        --idle_;
        idle_hint_.store(idle_, std::memory_order_relaxed);
        if (stop_) return;
        Task task = std::move(queue_.back());
        queue_.pop_back();
        lock.unlock();
        task.run();
        finish(*task.group);
        lock.lock();
    }
}

}  // namespace miravel
