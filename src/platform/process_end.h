#pragma once
// Ending the process at once.

namespace miravel {

// Flushes the standard streams and ends the process with `code`, without
// running static destructors: detached workers may still be using shared
// state, and nothing of the program needs saving at this point.
[[noreturn]] void end_process_now(int code);

}  // namespace miravel
