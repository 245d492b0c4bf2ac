#pragma once
// Three-way merge of line lists into chunks. Lines are compared by their texts
// alone; the chunks hold slices of the three lists, endings included, so they
// share the documents' storage instead of copying lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/line_list.h"
#include "engine/seqdiff.h"

namespace miravel {

enum class ChunkKind : std::uint8_t { Unchanged, LeftChanged, RightChanged, BothSame, Conflict };

// Which lines a chunk contributes; Edited takes the chunk's `edited` lines.
enum class ChunkChoice : std::uint8_t { Undecided, Base, Left, Right, LeftThenRight, RightThenLeft, Edited };

struct MergeChunk {
    LineList base;
    LineList left;
    LineList right;
    ChunkChoice choice = ChunkChoice::Undecided;
    LineList edited;  // the user's lines, used when choice is Edited
    ChunkKind kind = ChunkKind::Unchanged;

    bool operator==(const MergeChunk&) const = default;
};

// A stretch of the base replaced by one side: base [base_start, base_end)
// became that side's [side_start, side_end).
struct MergeChange {
    std::size_t base_start = 0;
    std::size_t base_end = 0;
    std::size_t side_start = 0;
    std::size_t side_end = 0;
    bool left = true;  // which side it belongs to
};

ChunkChoice default_choice(ChunkKind kind);

std::vector<MergeChunk> merge3_texts(const LineList& base, const LineList& left, const LineList& right);
// The lines a chunk yields under its choice.
LineList merge_hunk_resolved_lines(const MergeChunk& chunk);
LineList merged_lines(const std::vector<MergeChunk>& chunks);

// One side's lines for the base range [start, end), given that side's changes
// within it, in order.
LineList group_lines(const LineList& base, const LineList& side, const std::vector<MergeChange>& changes,
                     std::size_t start, std::size_t end);
// An Unchanged chunk of base lines [start, end).
MergeChunk clone_line_range(const LineList& base, std::size_t start, std::size_t end);
// Whether two lists hold the same texts, endings aside.
bool same_texts(const LineList& a, const LineList& b);

}  // namespace miravel
