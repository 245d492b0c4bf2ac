/*
 * Adapts the sliding of changed runs to plain id sequences, wrapping the ids and the blank test as
 * index accessors for the template.
 */
#include "engine/seqdiff_compact.h"

#include "engine/seqdiff.h"

namespace miravel {

void compact_changes(std::span<const std::uint32_t> old_ids, std::span<const std::uint32_t> new_ids,
                     std::span<std::uint8_t> old_changed, std::span<std::uint8_t> new_changed,
                     const std::function<bool(std::uint32_t)>& blank) {
    const auto same_old = [&](std::size_t i, std::size_t j) { return old_ids[i] == old_ids[j]; };
    const auto same_new = [&](std::size_t i, std::size_t j) { return new_ids[i] == new_ids[j]; };
    // Calling an empty std::function throws, so it is tested first; without one no item is blank.
    const auto blank_old = [&](std::size_t i) { return blank && blank(old_ids[i]); };
    const auto blank_new = [&](std::size_t i) { return blank && blank(new_ids[i]); };
    compact_changes_with(old_changed, new_changed, same_old, same_new, blank_old, blank_new);
}

}  // namespace miravel
