#pragma once
// The per-frame rebuilds of the text comparison, kept until the rows, the
// documents or the display choices change (the tab's generation number).

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/textdiff.h"
#include "ui/textcmp/textcmp_display.h"

namespace miravel {

struct TextViewCache {
    // Display list, for (generation, filter, context, hide_unimportant).
    bool entries_valid = false;
    std::uint64_t entries_generation = 0;
    LineFilter entries_filter = LineFilter::All;
    bool entries_context = false;
    bool entries_hide = false;
    std::vector<DisplayEntry> entries;

    // Hunks, for (generation, hide_unimportant).
    bool hunks_valid = false;
    std::uint64_t hunks_generation = 0;
    bool hunks_hide = false;
    std::vector<Hunk> hunks;

    // Byte length of the longest line of both documents.
    bool longest_valid = false;
    std::uint64_t longest_generation = 0;
    std::size_t longest = 0;

    // Character diffs of Changed rows, by row index.
    std::uint64_t diffs_generation = 0;
    std::unordered_map<std::size_t, CharDiff> diffs;
};

}  // namespace miravel
