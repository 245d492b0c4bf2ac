/*
 * Flushes stdout and stderr itself, since _Exit runs no atexit handlers.
 */
#include "platform/process_end.h"

#include <cstdio>
#include <cstdlib>

namespace miravel {

void end_process_now(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace miravel
