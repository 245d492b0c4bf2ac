#pragma once
// Shared by a tab and the worker of its job.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace miravel {

// What a long job has got through, for the tab's banner: written by the
// worker, read by the tab while the job runs.
struct JobProgress {
    std::atomic<std::uint64_t> done{0};   // items finished (or started, as the job words it)
    std::atomic<std::uint64_t> total{0};  // items in all; 0 while not known

    void set_path(std::string path) {
        std::lock_guard lock(mutex_);
        path_ = std::move(path);
    }
    // The item being worked on; empty when the job names none.
    std::string path() const {
        std::lock_guard lock(mutex_);
        return path_;
    }

private:
    mutable std::mutex mutex_;
    std::string path_;
};

// One look at a job's progress.
struct ProgressSnapshot {
    std::uint64_t done = 0;
    std::optional<std::uint64_t> total;
    std::string path;
};

struct JobControl {
    std::atomic<std::uint64_t> count{0};  // entries a folder scan has visited
    std::atomic<bool> cancel{false};      // set by the tab, read by the engine
    JobProgress progress;

    ProgressSnapshot progress_snapshot() const {
        ProgressSnapshot s;
        s.done = progress.done.load();
        if (std::uint64_t t = progress.total.load()) s.total = t;
        s.path = progress.path();
        return s;
    }
};

}  // namespace miravel
