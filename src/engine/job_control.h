#pragma once
// Shared by a tab and the worker of its job.

#include <atomic>
#include <cstdint>

namespace miravel {

struct JobControl {
    std::atomic<std::uint64_t> count{0};  // entries a folder scan has visited
    std::atomic<bool> cancel{false};      // set by the tab, read by the engine
};

}  // namespace miravel
