#pragma once
// The most memory the settings tests' program held at once through
// operator new while a measure was running.

#include <cstddef>

namespace miravel::test {

void start_alloc_peak();
// Bytes above what was held at the start.
std::size_t alloc_peak();

}  // namespace miravel::test
