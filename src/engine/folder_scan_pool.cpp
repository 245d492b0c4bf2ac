/*
 * Shares the indices of a for_each call between the calling thread and the helpers. The caller
 * publishes a level that lives on its stack, helpers claim indices from it through the atomic
 * counter and run them without the lock, and the caller returns once every index is done. Since
 * the caller works through its own level too, a task may itself call for_each without needing a
 * free helper.
 */
#include "engine/folder_scan_pool.h"

#include <algorithm>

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

void ScanPool::for_each(std::size_t n, const std::function<void(std::size_t)>& task) {
    if (n < 2 || threads_.empty()) {
        for (std::size_t i = 0; i < n; ++i) task(i);
        return;
    }
    Level level{n, &task};
    std::size_t wake = 0;
    {
        std::lock_guard lock(mutex_);
        levels_.push_back(&level);
        // One index is left for the calling thread, so at most n - 1 helpers are of use.
        wake = std::min(idle_, n - 1);
    }
    for (std::size_t i = 0; i < wake; ++i) wake_.notify_one();

    std::size_t mine = 0;
    for (std::size_t i; (i = level.next.fetch_add(1)) < n; ++mine) task(i);

    std::unique_lock lock(mutex_);
    // Unlisted under the lock before waiting, so no helper can find the level once this stack
    // frame is gone.
    levels_.erase(std::find(levels_.begin(), levels_.end(), &level));
    level.done += mine;
    done_.wait(lock, [&] { return level.done == n; });
}

void ScanPool::work() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        Level* level = nullptr;
        std::size_t index = 0;
        for (Level* l : levels_) {
            // On a used-up level this pushes the counter past n, which is harmless: only an index
            // below n is a claim.
            index = l->next.fetch_add(1);
            if (index < l->n) {
                level = l;
                break;
            }
        }
        if (!level) {
            ++idle_;
            wake_.wait(lock);
            --idle_;
            continue;
        }
        lock.unlock();
        (*level->task)(index);
        lock.lock();
        // The owner leaves once done reaches n; the level is not touched after.
        if (++level->done == level->n) done_.notify_all();
    }
}

}  // namespace miravel
