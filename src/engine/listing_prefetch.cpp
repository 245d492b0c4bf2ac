/*
 * Lists directories on worker threads before they are asked for. request() files a slot per path
 * and stacks the path, a worker pops it and stores the listing, and take() hands the result over
 * and drops the slot. One mutex guards slots, stack and the count of held entries; `wake_` rouses
 * workers and `ready_` rouses callers waiting in take().
 */
#include "engine/listing_prefetch.h"

namespace miravel {

ListingPrefetch::ListingPrefetch(std::size_t threads) {
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

// Queued paths are dropped, but a listing already running is finished before its thread joins.
ListingPrefetch::~ListingPrefetch() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void ListingPrefetch::request(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    {
        std::lock_guard lock(mutex_);
        // Pushed in reverse so that the first path is popped first; a path that already has a slot
        // is not queued again.
        for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
            if (slots_.try_emplace(*it).second) stack_.push_back(*it);
        }
    }
    wake_.notify_all();
}

DirListing ListingPrefetch::take(const std::string& path) {
    std::unique_lock lock(mutex_);
    auto it = slots_.find(path);
    if (it == slots_.end() || it->second.state == Slot::Queued || it->second.state == Slot::Claimed) {
        // Nobody is on it: list it here rather than wait.
        bool known = it != slots_.end();
        // The path may still be on the stack; this state makes a worker skip it.
        if (known) it->second.state = Slot::Claimed;
        lock.unlock();
        DirListing listing = read_directory(path);
        if (known) {
            lock.lock();
            slots_.erase(path);
        }
        return listing;
    }
    // Elements of the map keep their address while others are added.
    Slot& slot = it->second;
    ready_.wait(lock, [&] { return slot.state == Slot::Done; });
    DirListing listing = std::move(*slot.result);
    held_ -= slot.entries;
    slots_.erase(path);
    lock.unlock();
    // Giving up entries may bring `held_` back under the limit that pauses workers.
    wake_.notify_all();
    return listing;
}

void ListingPrefetch::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || (!stack_.empty() && held_ < kPrefetchMaxHeldEntries); });
        if (stop_) return;
        std::string path = std::move(stack_.back());
        stack_.pop_back();
        auto it = slots_.find(path);
        if (it == slots_.end() || it->second.state != Slot::Queued) continue;  // taken meanwhile
        Slot& slot = it->second;
        slot.state = Slot::Running;
        lock.unlock();
        // Read without the lock, so other threads can go on meanwhile.
        auto listing = std::make_unique<DirListing>(read_directory(path));
        lock.lock();
        // The slot is still there: take() waits for a running listing.
        slot.entries = *listing ? (*listing)->size() : 0;
        held_ += slot.entries;
        slot.result = std::move(listing);
        slot.state = Slot::Done;
        ready_.notify_all();
    }
}

}  // namespace miravel
