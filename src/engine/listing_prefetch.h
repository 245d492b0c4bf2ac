#pragma once
// Lists folders ahead of a folder scan on a few helper threads, so that the
// scan finds most listings ready instead of waiting for one system call per
// entry in turn.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/dir.h"
#include "platform/io_error.h"

namespace miravel {

using DirListing = IoResult<std::vector<DirEntry>>;

inline constexpr std::size_t kPrefetchMaxHeldEntries = 1 << 17;

class ListingPrefetch {
public:
    explicit ListingPrefetch(std::size_t threads);
    ~ListingPrefetch();  // waits for the listing in progress, drops the rest
    ListingPrefetch(const ListingPrefetch&) = delete;
    ListingPrefetch& operator=(const ListingPrefetch&) = delete;

    // Asks for these folders to be listed. The one asked for first is served
    // first among them; later requests go before earlier ones, which suits a
    // depth-first scan.
    void request(const std::vector<std::string>& paths);
    // The listing of a folder: the prefetched one, or listed here and now when
    // no helper has started on it.
    DirListing take(const std::string& path);

private:
    struct Slot {
        enum State { Queued, Running, Done, Claimed } state = Queued;
        std::unique_ptr<DirListing> result;
        std::size_t entries = 0;
    };
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;   // helpers: new work or stop
    std::condition_variable ready_;  // take(): a listing finished
    std::vector<std::string> stack_;
    std::unordered_map<std::string, Slot> slots_;
    // Entries listed but not yet taken: the helpers pause at a cap, so that a
    // scan stopped by the entry limit never holds much more than it counts.
    std::size_t held_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace miravel
