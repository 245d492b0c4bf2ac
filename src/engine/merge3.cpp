#include "engine/merge3.h"

#include <algorithm>

#include "engine/textdiff.h"

namespace miravel {

namespace {

void append_range(std::vector<std::string>& out, const std::vector<std::string>& from, std::size_t start,
                  std::size_t end) {
    end = std::min(end, from.size());
    if (start < end) out.insert(out.end(), from.begin() + static_cast<std::ptrdiff_t>(start),
                                from.begin() + static_cast<std::ptrdiff_t>(end));
}

void collect_changes(const std::vector<std::string>& base, const std::vector<std::string>& side, bool left,
                     std::vector<MergeChange>& out) {
    for (const DiffStep& s : diff_lines(base, side, false)) {
        if (s.op == DiffOp::Equal) continue;
        out.push_back({s.old_index, s.old_index + s.old_len, s.new_index, s.new_index + s.new_len, left});
    }
}

struct Group {
    std::vector<MergeChange> left, right;
    std::size_t left_end = 0, right_end = 0;
    std::size_t min_start = 0;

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
        case ChunkKind::BothSame: return ChunkChoice::Left;
        case ChunkKind::Conflict: return ChunkChoice::Undecided;
    }
    return ChunkChoice::Undecided;
}

std::vector<std::string> group_lines(const std::vector<std::string>& base, const std::vector<std::string>& side,
                                     const std::vector<MergeChange>& changes, std::size_t start, std::size_t end) {
    std::vector<std::string> out;
    std::size_t pos = start;
    for (const MergeChange& c : changes) {
        append_range(out, base, pos, c.base_start);
        append_range(out, side, c.side_start, c.side_end);
        pos = std::max(pos, c.base_end);
    }
    append_range(out, base, pos, end);
    return out;
}

MergeChunk clone_line_range(const std::vector<std::string>& base, std::size_t start, std::size_t end) {
    MergeChunk chunk;
    append_range(chunk.base, base, start, end);
    chunk.left = chunk.base;
    chunk.right = chunk.base;
    chunk.kind = ChunkKind::Unchanged;
    chunk.choice = ChunkChoice::Base;
    return chunk;
}

std::vector<MergeChunk> merge3_texts(const std::vector<std::string>& base, const std::vector<std::string>& left,
                                     const std::vector<std::string>& right) {
    std::vector<MergeChange> changes;
    collect_changes(base, left, true, changes);
    collect_changes(base, right, false, changes);
    // Stable: for the same base range a left change stays before a right one.
    std::stable_sort(changes.begin(), changes.end(), [](const MergeChange& a, const MergeChange& b) {
        return a.base_start != b.base_start ? a.base_start < b.base_start : a.base_end < b.base_end;
    });

    std::vector<Group> groups;
    for (const MergeChange& c : changes) {
        if (groups.empty() || !groups.back().joins(c)) groups.emplace_back();
        groups.back().add(c);
    }

    std::vector<MergeChunk> chunks;
    std::size_t covered = 0;
    for (const Group& g : groups) {
        const std::size_t start = std::max(covered, g.min_start);
        const std::size_t end = std::max(start, g.max_end());
        if (covered < start) chunks.push_back(clone_line_range(base, covered, start));
        MergeChunk chunk;
        append_range(chunk.base, base, start, end);
        chunk.left = group_lines(base, left, g.left, start, end);
        chunk.right = group_lines(base, right, g.right, start, end);
        if (g.left.empty()) chunk.kind = ChunkKind::RightChanged;
        else if (g.right.empty()) chunk.kind = ChunkKind::LeftChanged;
        else chunk.kind = chunk.left == chunk.right ? ChunkKind::BothSame : ChunkKind::Conflict;
        chunk.choice = default_choice(chunk.kind);
        chunks.push_back(std::move(chunk));
        covered = end;
    }
    if (covered < base.size()) chunks.push_back(clone_line_range(base, covered, base.size()));
    return chunks;
}

std::vector<std::string> merge_hunk_resolved_lines(const MergeChunk& chunk) {
    switch (chunk.choice) {
        case ChunkChoice::Undecided:
        case ChunkChoice::Base: return chunk.base;
        case ChunkChoice::Left: return chunk.left;
        case ChunkChoice::Right: return chunk.right;
        case ChunkChoice::LeftThenRight: {
            std::vector<std::string> out = chunk.left;
            out.insert(out.end(), chunk.right.begin(), chunk.right.end());
            return out;
        }
        case ChunkChoice::RightThenLeft: {
            std::vector<std::string> out = chunk.right;
            out.insert(out.end(), chunk.left.begin(), chunk.left.end());
            return out;
        }
        case ChunkChoice::Edited: return chunk.edited;
    }
    return chunk.base;
}

std::vector<std::string> merged_lines(const std::vector<MergeChunk>& chunks) {
    std::vector<std::string> out;
    for (const MergeChunk& c : chunks) {
        std::vector<std::string> lines = merge_hunk_resolved_lines(c);
        out.insert(out.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    }
    return out;
}

}  // namespace miravel
