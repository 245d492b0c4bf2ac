#include "ui/core/jobs.h"

#include <system_error>
#include <thread>

namespace miravel::detail {

void start_worker(std::unique_ptr<WorkerTask> task) {
    try {
        std::thread([task = std::move(task)]() mutable {
            task->run();
            task.reset();
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the task (and with it the sending end) is dropped here.
    }
}

}  // namespace miravel::detail
