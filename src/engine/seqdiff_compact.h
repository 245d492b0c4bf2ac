#pragma once

// The sliding of runs of changes, over items seen only through accessors, so
// callers that keep part of the items out of the id sequences (such as
// common first and last lines) still slide over them.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace miravel {

namespace compact_detail {

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The first changed item at or after `i`, or `n`: most items are unchanged,
// so they are skipped a word at a time.
inline std::size_t next_changed(const std::uint8_t* f, std::size_t i, std::size_t n) {
    const void* hit = i < n ? std::memchr(f + i, 1, n - i) : nullptr;
    return hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - f) : n;
}

// The gaps of a side that hold changed items, in order. Gap g lies after the
// g-th unchanged item (gap 0 before the first), and both sides' gaps line up:
// the g-th unchanged items of the two sides are a pair.
inline std::vector<std::size_t> changed_gaps(std::span<const std::uint8_t> changed) {
    std::vector<std::size_t> gaps;
    const std::uint8_t* const f = changed.data();
    const std::size_t n = changed.size();
    std::size_t i = 0, before = 0;  // changed items before i
    while (i < n) {
        i = next_changed(f, i, n);
        if (i == n) break;
        gaps.push_back(i - before);
        while (i < n && f[i]) ++i, ++before;
    }
    return gaps;
}

// Slides the runs of changed items of one side. A run [s, e) moves down by
// one when same(s, e) (and up when same(s-1, e-1)): the unchanged items
// then read the same, so they still pair with the same items of the other
// side. A run first goes up as far as it can, then down, absorbing the runs it
// meets, until a pass absorbs nothing; of the places the last pass went
// through it keeps the lowest that shares a gap with the other side's
// changes, else the lowest that ends on a blank item, else the lowest.
// `budget` bounds the steps: on inputs where sliding would go on for long
// the runs stay where they are, which is as valid. True when a run moved.
template <class Same, class Blank>
bool slide_side(Same&& same, Blank&& blank, std::span<std::uint8_t> fx, const std::vector<std::size_t>& other,
                std::size_t& budget) {
    const std::size_t n = fx.size();
    std::size_t i = 0, g = 0;  // g: unchanged items before i
    bool moved = false;
    while (i < n && budget > 0) {
        if (!fx[i]) {
            const std::size_t next = next_changed(fx.data(), i, n);
            g += next - i;
            i = next;
            continue;
        }
        std::size_t s = i, e = i;
        while (e < n && fx[e]) ++e;
        const std::size_t first_s = s, first_e = e;
        for (;;) {
            const std::size_t len = e - s, from = s;
            while (s > 0 && same(s - 1, e - 1) && budget > 0) {
                fx[--s] = 1;
                fx[--e] = 0;
                --g;
                --budget;
                while (s > 0 && fx[s - 1]) --s;
            }
            if (s == from && !(e < n && same(s, e))) break;  // it has nowhere to go
            std::size_t joined = kNone, blank_end = kNone;
            const auto note = [&] {
                if (std::binary_search(other.begin(), other.end(), g)) joined = e;
                else if (blank(e - 1)) blank_end = e;
            };
            note();
            while (e < n && same(s, e) && budget > 0) {
                fx[s++] = 0;
                fx[e++] = 1;
                ++g;
                --budget;
                while (e < n && fx[e]) ++e;
                note();
            }
            if (e - s != len) continue;  // it absorbed another run: slide again
            const std::size_t target = joined != kNone ? joined : (blank_end != kNone ? blank_end : e);
            while (e > target) {
                fx[--e] = 0;
                fx[--s] = 1;
                --g;
            }
            break;
        }
        moved = moved || s != first_s || e != first_e;
        i = e;
    }
    return moved;
}

}  // namespace compact_detail

// Slides the runs of changed items as compact_changes does. same_old(i, j)
// and same_new(i, j) tell whether two items of a side are equal;
// blank_old(i) and blank_new(i) whether an item is a blank line.
template <class SameOld, class SameNew, class BlankOld, class BlankNew>
void compact_changes_with(std::span<std::uint8_t> old_changed, std::span<std::uint8_t> new_changed,
                          SameOld&& same_old, SameNew&& same_new, BlankOld&& blank_old, BlankNew&& blank_new) {
    using namespace compact_detail;
    std::size_t budget = 8 * (old_changed.size() + new_changed.size()) + 1024;
    // A join can take a run of each side moving towards the other, so the
    // sides take turns while runs still move (rarely more than twice).
    for (int round = 0; round < 4; ++round) {
        bool moved = slide_side(same_old, blank_old, old_changed, changed_gaps(new_changed), budget);
        moved = slide_side(same_new, blank_new, new_changed, changed_gaps(old_changed), budget) || moved;
        if (!moved || budget == 0) break;
    }
}

}  // namespace miravel
