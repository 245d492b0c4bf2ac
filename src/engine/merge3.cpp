/*
 * Merges two edited versions of a base by diffing each against it, sorting the changes of both by
 * base position and gathering nearby ones into groups. Each group becomes one chunk, and the base
 * lines between groups become Unchanged chunks, so the chunks cover the base in order without
 * gaps. Every chunk starts with the default choice for its kind. merged_lines later reads the
 * choices and joins the lines they select, so a choice has to be set before that call to have an
 * effect.
 */
#include "engine/merge3.h"

#include <algorithm>

#include "engine/textdiff.h"

namespace miravel {

namespace {

std::vector<std::string_view> texts_of(const LineList& lines) {
    std::vector<std::string_view> out;
    out.reserve(lines.size());
    for (TextLineView l : lines) out.push_back(l.text);
    return out;
}

// Equal steps are dropped, so gaps between changes stand for untouched lines. A pure insertion has
// an empty base range, a pure deletion an empty side range.
void collect_changes(std::span<const std::string_view> base, std::span<const std::string_view> side, bool left,
                     std::vector<MergeChange>& out) {
    for (const DiffStep& s : diff_lines(base, side, false)) {
        if (s.op == DiffOp::Equal) continue;
        out.push_back({s.old_index, s.old_index + s.old_len, s.new_index, s.new_index + s.new_len, left});
    }
}

// Changes of both sides that have to be settled together in one chunk. The ends are kept per side
// because joins() allows a different distance for each.
struct Group {
    std::vector<MergeChange> left, right;
    std::size_t left_end = 0, right_end = 0;
    std::size_t min_start = 0;

    // A change joins when it starts at most two lines past the end of the other side's changes, or
    // no later than the end of its own side's. With a left change over base [3, 5), a right change
    // starting at 7 joins and one at 8 does not; a left change starting at 6 does not join either.
    bool joins(const MergeChange& c) const {
        const bool has_other = c.left ? !right.empty() : !left.empty();
        const bool has_same = c.left ? !left.empty() : !right.empty();
        const std::size_t other_end = c.left ? right_end : left_end;
        const std::size_t same_end = c.left ? left_end : right_end;
        return (has_other && c.base_start <= other_end + 2) || (has_same && c.base_start <= same_end);
    }

    void add(const MergeChange& c) {
        if (left.empty() && right.empty()) min_start = c.base_start;
        min_start = std::min(min_start, c.base_start);
        if (c.left) {
            left.push_back(c);
            left_end = std::max(left_end, c.base_end);
        } else {
            right.push_back(c);
            right_end = std::max(right_end, c.base_end);
        }
    }

    std::size_t max_end() const { return std::max(left.empty() ? 0 : left_end, right.empty() ? 0 : right_end); }
};

}  // namespace

ChunkChoice default_choice(ChunkKind kind) {
    switch (kind) {
        case ChunkKind::Unchanged: return ChunkChoice::Base;
        case ChunkKind::LeftChanged: return ChunkChoice::Left;
        case ChunkKind::RightChanged: return ChunkChoice::Right;
        // The texts agree but the line endings may not, so this choice also decides for the left
        // side's endings.
        case ChunkKind::BothSame: return ChunkChoice::Left;
        case ChunkKind::Conflict: return ChunkChoice::Undecided;
    }
    return ChunkChoice::Undecided;
}

bool same_texts(const LineList& a, const LineList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].text != b[i].text) return false;
    return true;
}

LineList group_lines(const LineList& base, const LineList& side, const std::vector<MergeChange>& changes,
                     std::size_t start, std::size_t end) {
    LineList out;
    std::size_t pos = start;
    for (const MergeChange& c : changes) {
        out.append(base, pos, c.base_start);
        out.append(side, c.side_start, c.side_end);
        pos = std::max(pos, c.base_end);
    }
    out.append(base, pos, end);
    return out;
}

MergeChunk clone_line_range(const LineList& base, std::size_t start, std::size_t end) {
    MergeChunk chunk;
    chunk.base = base.slice(start, end);
    chunk.left = chunk.base;
    chunk.right = chunk.base;
    chunk.kind = ChunkKind::Unchanged;
    chunk.choice = ChunkChoice::Base;
    return chunk;
}

std::vector<MergeChunk> merge3_texts(const LineList& base, const LineList& left, const LineList& right) {
    std::vector<MergeChange> changes;
    {
        const std::vector<std::string_view> base_texts = texts_of(base);
        // The temporary list of texts lives until the call returns, which is enough because the
        // collected changes hold indices and no views.
        collect_changes(base_texts, texts_of(left), true, changes);
        collect_changes(base_texts, texts_of(right), false, changes);
    }
    // Stable: for the same base range a left change stays before a right one.
    std::stable_sort(changes.begin(), changes.end(), [](const MergeChange& a, const MergeChange& b) {
        // At the same start the shorter base range goes first, so an insertion comes before a
        // replacement of the line it precedes.
        return a.base_start != b.base_start ? a.base_start < b.base_start : a.base_end < b.base_end;
    });

    std::vector<Group> groups;
    for (const MergeChange& c : changes) {
        // Testing the last group alone is enough because the changes arrive sorted by base_start.
        if (groups.empty() || !groups.back().joins(c)) groups.emplace_back();
        groups.back().add(c);
    }

    std::vector<MergeChunk> chunks;
    std::size_t covered = 0;
    for (const Group& g : groups) {
        const std::size_t start = std::max(covered, g.min_start);
        const std::size_t end = std::max(start, g.max_end());
        // A left change over [3, 5) in a base of ten lines gives the chunks [0, 3), [3, 5) and,
        // after the loop, [5, 10). No empty chunk is added when a group starts right at `covered`.
        if (covered < start) chunks.push_back(clone_line_range(base, covered, start));
        MergeChunk chunk;
        chunk.base = base.slice(start, end);
        chunk.left = group_lines(base, left, g.left, start, end);
        chunk.right = group_lines(base, right, g.right, start, end);
        // A side without changes has the base's lines here, so the kind follows from which sides
        // took part. When both did, the whole stretch is compared, including base lines between
        // their changes.
        if (g.left.empty()) chunk.kind = ChunkKind::RightChanged;
        else if (g.right.empty()) chunk.kind = ChunkKind::LeftChanged;
        else chunk.kind = same_texts(chunk.left, chunk.right) ? ChunkKind::BothSame : ChunkKind::Conflict;
        chunk.choice = default_choice(chunk.kind);
        chunks.push_back(std::move(chunk));
        covered = end;
    }
    if (covered < base.size()) chunks.push_back(clone_line_range(base, covered, base.size()));
    return chunks;
}

LineList merge_hunk_resolved_lines(const MergeChunk& chunk) {
    switch (chunk.choice) {
        // An open conflict contributes its base lines, so merged_lines gives a full text even
        // before all conflicts are decided.
        case ChunkChoice::Undecided:
        case ChunkChoice::Base: return chunk.base;
        case ChunkChoice::Left: return chunk.left;
        case ChunkChoice::Right: return chunk.right;
        case ChunkChoice::LeftThenRight: {
            LineList out = chunk.left;
            out.append(chunk.right);
            return out;
        }
        case ChunkChoice::RightThenLeft: {
            LineList out = chunk.right;
            out.append(chunk.left);
            return out;
        }
        case ChunkChoice::Edited: return chunk.edited;
    }
    return chunk.base;
}

LineList merged_lines(const std::vector<MergeChunk>& chunks) {
    LineList out;
    for (const MergeChunk& c : chunks) out.append(merge_hunk_resolved_lines(c));
    return out;
}

}  // namespace miravel
