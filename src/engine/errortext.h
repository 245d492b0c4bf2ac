#pragma once
// The Portuguese wording of I/O errors, and number and time formatting.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/fs.h"
#include "platform/io_error.h"

namespace miravel {

std::string describe_io_error(const IoError& error);

// Decimal digits with "." between groups of three: 1234567 -> "1.234.567".
std::string format_count(std::uint64_t n);

// A file time as local "%d/%m/%Y %H:%M:%S"; empty when absent.
std::string format_datetime(std::optional<FileTime> ticks);

// The current local time as "%H:%M:%S".
std::string clock_time_text();

}  // namespace miravel
