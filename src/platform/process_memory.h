#pragma once
// How the process's heap gives memory back.

namespace miravel {

// Blocks of a mebibyte and more are mapped on their own and unmapped when
// freed. The allocator's default moves that bound up each time such a block
// is freed, after which a comparison's large temporary tables (key tables,
// diff lists) land in the heap and stay resident beside the next ones.
// Call once, before the first allocation that matters.
void release_large_blocks_at_once();

}  // namespace miravel
