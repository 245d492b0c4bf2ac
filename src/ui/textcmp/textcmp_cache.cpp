/*
 * Keeps what is computed from a tab's rows and documents, so that drawing a frame need not work it
 * out again. Each getter compares the tab's generation, and where they matter the display choices,
 * with the values stored beside its result and rebuilds on a mismatch. Code that changes the rows
 * or documents therefore has to change the generation too. The returned references point into the
 * tab's cache, and the next rebuild replaces their contents.
 */
#include "ui/textcmp/textcmp.h"

namespace miravel {

namespace {

// Character diffs are kept for about a screenful of rows at a time.
constexpr std::size_t kDiffCacheRows = 512;

}  // namespace

const std::vector<DisplayEntry>& textcmp_cached_display_list(TextCompareView& tab) {
    TextViewCache& c = tab.cache;
    if (!c.entries_valid || c.entries_generation != tab.generation || c.entries_filter != tab.filter ||
        c.entries_context != tab.context || c.entries_hide != tab.hide_unimportant) {
        c.entries = textcmp_display_list(tab.rows, tab.filter, tab.context, tab.hide_unimportant);
        c.entries_valid = true;
        c.entries_generation = tab.generation;
        c.entries_filter = tab.filter;
        c.entries_context = tab.context;
        c.entries_hide = tab.hide_unimportant;
    }
    return c.entries;
}

const std::vector<Hunk>& textcmp_cached_hunks(TextCompareView& tab) {
    TextViewCache& c = tab.cache;
    if (!c.hunks_valid || c.hunks_generation != tab.generation || c.hunks_hide != tab.hide_unimportant) {
        c.hunks = textcmp_hunk_ranges(tab.rows, tab.hide_unimportant);
        c.hunks_valid = true;
        c.hunks_generation = tab.generation;
        c.hunks_hide = tab.hide_unimportant;
    }
    return c.hunks;
}

// Measured in bytes, not characters or columns, and 0 when neither document has a line.
std::size_t textcmp_cached_longest_line(TextCompareView& tab) {
    TextViewCache& c = tab.cache;
    if (!c.longest_valid || c.longest_generation != tab.generation) {
        std::size_t longest = 0;
        for (const TextDocument& doc : tab.docs)
            for (const TextLineView line : doc.lines) longest = std::max(longest, line.text.size());
        c.longest = longest;
        c.longest_valid = true;
        c.longest_generation = tab.generation;
    }
    return c.longest;
}

// Returned by value, because a later call may clear the map. A row out of range or lacking a side
// gets an empty diff, which is kept as well.
CharDiff textcmp_cached_char_diff(TextCompareView& tab, std::size_t row) {
    TextViewCache& c = tab.cache;
    // The size is tested before inserting, so the map can reach 513 entries; the next call then
    // drops them all at once.
    if (c.diffs_generation != tab.generation || c.diffs.size() > kDiffCacheRows) {
        c.diffs.clear();
        c.diffs_generation = tab.generation;
    }
    auto it = c.diffs.find(row);
    if (it != c.diffs.end()) return it->second;
    CharDiff diff;
    if (row < tab.rows.size()) {
        const TextRow& r = tab.rows[row];
        if (r.left && r.right && *r.left < tab.docs[0].lines.size() && *r.right < tab.docs[1].lines.size())
            diff = diff_chars(tab.docs[0].lines[*r.left].text, tab.docs[1].lines[*r.right].text);
    }
    return c.diffs.emplace(row, std::move(diff)).first->second;
}

}  // namespace miravel
