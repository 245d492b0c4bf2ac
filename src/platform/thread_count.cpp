#include "platform/thread_count.h"

#include <dirent.h>

namespace miravel {

std::optional<std::size_t> process_thread_count() {
    // One entry per thread, named by its id.
    DIR* dir = ::opendir("/proc/self/task");
    if (!dir) return std::nullopt;
    std::size_t count = 0;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    ::closedir(dir);
    return count;
}

}  // namespace miravel
