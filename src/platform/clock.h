#pragma once
// Process identity, the system clock and local time.

#include <cstdint>

namespace miravel {

std::uint32_t process_id();

// The precise system time in nanoseconds since 1970-01-01 UTC; 0 before 1970.
std::uint64_t system_time_ns();

struct LocalTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local date and time of an instant, with the time-zone offset that is in
// effect at that instant.
LocalTime local_time_at(std::int64_t unix_seconds);
std::int64_t unix_time_now();

}  // namespace miravel
