#include "platform/process_memory.h"

#include <malloc.h>

namespace miravel {

void release_large_blocks_at_once() {
    // Setting the bound also turns off its moving.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

}  // namespace miravel
