#pragma once
// How many threads the process runs at this moment.

#include <cstddef>
#include <optional>

namespace miravel {

// The threads of this process, the calling one included; none when the
// system does not tell.
std::optional<std::size_t> process_thread_count();

}  // namespace miravel
