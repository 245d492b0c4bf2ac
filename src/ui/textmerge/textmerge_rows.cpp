// The row lists of the merge panes, rebuilt only when the hunks, their
// decisions or the filter change: a frame then only looks rows up.

#include "ui/textmerge/textmerge.h"

#include <algorithm>

namespace miravel {

const MergeRows& textmerge_rows(TextMergeView& tab) {
    MergeRows& r = tab.rows;
    // Only the generation is compared, so a change to the hunks, their choices or the filter shows
    // up here only once tab.generation has changed too.
    if (r.generation == tab.generation) return r;
    r.generation = tab.generation;
    const std::size_t n = tab.hunks.size();
    r.resolved.assign(n, LineList());
    for (auto& s : r.starts) s.assign(n, 0);
    r.output_start.assign(n, 0);
    r.listed.clear();
    r.source_end.clear();
    r.result_end.clear();
    r.undecided = 0;
    r.conflicts = 0;
    std::size_t left = 0, base = 0, right = 0, out = 0;
    std::uint64_t source_rows = 0, result_rows = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const MergeChunk& h = tab.hunks[i];
        r.resolved[i] = merge_hunk_resolved_lines(h);
        // The starts are taken before this hunk is added, and hunks the filter hides still count.
        // Left sizes 3, 2, 4 give starts 0, 3, 5.
        r.starts[0][i] = left;
        r.starts[1][i] = base;
        r.starts[2][i] = right;
        r.output_start[i] = out;
        left += h.left.size();
        base += h.base.size();
        right += h.right.size();
        out += r.resolved[i].size();
        if (h.choice == ChunkChoice::Undecided) ++r.undecided;
        if (h.kind == ChunkKind::Conflict) ++r.conflicts;
        if (tab.filter == TextMergeFilter::Changes && h.kind == ChunkKind::Unchanged) continue;
        const std::size_t lines = std::max({h.left.size(), h.base.size(), h.right.size(), std::size_t{1}});
        std::size_t results = r.resolved[i].size();
        // A changed hunk that resolves to no lines still takes one result row; an empty unchanged
        // hunk takes none.
        if (results == 0 && h.kind != ChunkKind::Unchanged) results = 1;
        source_rows += lines;
        result_rows += results;
        r.listed.push_back(i);
        // Running totals parallel to listed, each one past the hunk's last row: hunks of 5 and 3
        // source rows store 5 and 8.
        r.source_end.push_back(source_rows);
        r.result_end.push_back(result_rows);
    }
    return r;
}

}  // namespace miravel
