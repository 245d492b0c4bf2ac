/*
 * Both overloads end in one utimensat call and differ in how they get seconds and nanoseconds.
 */
#include "platform/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace miravel {

namespace {

IoResult<void> set_mtime(const std::string& path, std::int64_t secs, long nsecs) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT keeps the access time, and tv_sec of this entry is ignored.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(secs);
    times[1].tv_nsec = nsecs;
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return last_os_error();
    return {};
}

}  // namespace

IoResult<void> set_modified_time(const std::string& path, ExactTime modified) {
    return set_mtime(path, modified.seconds, static_cast<long>(modified.nanoseconds));
}

IoResult<void> set_modified_time(const std::string& path, FileTime modified) {
    const std::int64_t since_epoch = modified - kUnixEpochTicks;  // 100-ns ticks
    std::int64_t secs = since_epoch / 10000000;
    std::int64_t rest = since_epoch % 10000000;
    // Division rounds towards zero, but tv_nsec must not be negative. One tick before the epoch
    // gives secs 0 and rest -1, corrected to secs -1 and rest 9999999, which is 999999900 ns.
    if (rest < 0) {
        rest += 10000000;
        --secs;
    }
    return set_mtime(path, secs, static_cast<long>(rest * 100));
}

}  // namespace miravel
