/*
 * Wraps the system's process id, real-time clock and local-time conversion in plain integer types.
 */
#include "platform/clock.h"

#include <time.h>
#include <unistd.h>

namespace miravel {

std::uint32_t process_id() { return static_cast<std::uint32_t>(::getpid()); }

std::uint64_t system_time_ns() {
    struct timespec ts;
    // 0 stands for a failed read as well as a time before 1970, which the unsigned result could
    // not hold.
    if (::clock_gettime(CLOCK_REALTIME, &ts) != 0 || ts.tv_sec < 0) return 0;
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ULL + static_cast<std::uint64_t>(ts.tv_nsec);
}

LocalTime local_time_at(std::int64_t unix_seconds) {
    // tzset each call so a changed TZ is honoured; localtime_r alone may not.
    ::tzset();
    time_t t = static_cast<time_t>(unix_seconds);
    struct tm tm {};
    LocalTime out;
    // On failure the caller gets the defaults of LocalTime, 1970-01-01 00:00:00.
    if (!::localtime_r(&t, &tm)) return out;
    // struct tm counts years from 1900 and months from 0.
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    return out;
}

std::int64_t unix_time_now() {
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec);
}

}  // namespace miravel
