/*
 * Exercises a three-way line merge: base, left and right go in, and an ordered list of chunks
 * comes out, each holding the lines of all three texts, a kind and a choice. merged_lines then
 * turns the chunks into a result by reading each choice, so changing a choice is enough to resolve
 * a conflict. Fixed examples pin the chunk borders, and a randomized test checks that the chunks
 * rebuild all three inputs. The small helpers convert between plain strings and line lists, so
 * expectations can be written as literals.
 */
#include "engine/merge3.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace miravel {
namespace {

using Lines = std::vector<std::string>;
using CK = ChunkKind;
using CC = ChunkChoice;

LineList L(const Lines& texts) { return LineList::from_texts(texts, LineEnding::Lf); }

// The base comes first, then left and right; swapping the sides would exchange LeftChanged and
// RightChanged.
std::vector<MergeChunk> merge3(const Lines& base, const Lines& left, const Lines& right) {
    return merge3_texts(L(base), L(left), L(right));
}

// An expected chunk in plain strings. The choice is not listed because expect_chunks derives it
// from the kind.
struct Want {
    CK kind;
    Lines base, left, right;
};

void expect_chunks(const std::vector<MergeChunk>& got, const std::vector<Want>& want) {
    // A wrong count ends this helper before the index can run past the shorter vector. The calling
    // test itself carries on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "chunk " << k);
        EXPECT_EQ(got[k].kind, want[k].kind);
        EXPECT_EQ(line_texts(got[k].base), want[k].base);
        EXPECT_EQ(line_texts(got[k].left), want[k].left);
        EXPECT_EQ(line_texts(got[k].right), want[k].right);
        EXPECT_EQ(got[k].choice, default_choice(want[k].kind));
    }
}

TEST(Merge3, IdenticalAndEmptyTexts) {
    Lines t{"a", "b"};
    expect_chunks(merge3(t, t, t), {{CK::Unchanged, t, t, t}});
    EXPECT_TRUE(merge3_texts({}, {}, {}).empty());
}

TEST(Merge3, ChangesMoreThanTwoLinesApartStaySeparate) {
    // Edits at 1 and 5 leave 2, 3 and 4 untouched between them, which is just enough to keep two
    // separate chunks.
    Lines base{"1", "2", "3", "4", "5", "6", "7"};
    Lines left{"1L", "2", "3", "4", "5", "6", "7"};
    Lines right{"1", "2", "3", "4", "5R", "6", "7"};
    expect_chunks(merge3(base, left, right), {
                                                       {CK::LeftChanged, {"1"}, {"1L"}, {"1"}},
                                                       {CK::Unchanged, {"2", "3", "4"}, {"2", "3", "4"}, {"2", "3", "4"}},
                                                       {CK::RightChanged, {"5"}, {"5"}, {"5R"}},
                                                       {CK::Unchanged, {"6", "7"}, {"6", "7"}, {"6", "7"}},
                                                   });
    // Two unchanged lines between the changes are not enough.
    Lines right4{"1", "2", "3", "4R", "5", "6", "7"};
    expect_chunks(merge3(base, left, right4),
                  {
                      {CK::Conflict, {"1", "2", "3", "4"}, {"1L", "2", "3", "4"}, {"1", "2", "3", "4R"}},
                      {CK::Unchanged, {"5", "6", "7"}, {"5", "6", "7"}, {"5", "6", "7"}},
                  });
}

TEST(Merge3, AdjacentChangesConflict) {
    // The edits touch different lines, b and c, but no common line separates them, so neither side
    // can be taken alone without losing the other's edit.
    expect_chunks(merge3({"a", "b", "c"}, {"a", "B", "c"}, {"a", "b", "C"}),
                  {
                      {CK::Unchanged, {"a"}, {"a"}, {"a"}},
                      {CK::Conflict, {"b", "c"}, {"B", "c"}, {"b", "C"}},
                  });
}

TEST(Merge3, BothSidesTheSame) {
    auto same = merge3({"a", "b", "c"}, {"a", "X", "c"}, {"a", "X", "c"});
    expect_chunks(same, {
                            {CK::Unchanged, {"a"}, {"a"}, {"a"}},
                            {CK::BothSame, {"b"}, {"X"}, {"X"}},
                            {CK::Unchanged, {"c"}, {"c"}, {"c"}},
                        });
    // A deletion made by both sides gives a BothSame chunk with empty sides, and its default
    // choice drops b from the result.
    auto deleted = merge3({"a", "b", "c"}, {"a", "c"}, {"a", "c"});
    expect_chunks(deleted, {
                               {CK::Unchanged, {"a"}, {"a"}, {"a"}},
                               {CK::BothSame, {"b"}, {}, {}},
                               {CK::Unchanged, {"c"}, {"c"}, {"c"}},
                           });
    EXPECT_EQ(line_texts(merged_lines(deleted)), (Lines{"a", "c"}));
}

TEST(Merge3, InsertionsAtTheSamePlace) {
    // Both insertions fall between a and b, so the conflict has an empty base range and, while
    // undecided, contributes no lines.
    auto chunks = merge3({"a", "b"}, {"a", "L", "b"}, {"a", "R1", "R2", "b"});
    expect_chunks(chunks, {
                              {CK::Unchanged, {"a"}, {"a"}, {"a"}},
                              {CK::Conflict, {}, {"L"}, {"R1", "R2"}},
                              {CK::Unchanged, {"b"}, {"b"}, {"b"}},
                          });
    EXPECT_EQ(line_texts(merged_lines(chunks)), (Lines{"a", "b"}));  // undecided: the base lines
    // The choice is read when the lines are merged, so setting it on the existing chunk resolves
    // the conflict without a new comparison.
    chunks[1].choice = CC::LeftThenRight;
    EXPECT_EQ(line_texts(merged_lines(chunks)), (Lines{"a", "L", "R1", "R2", "b"}));
}

TEST(Merge3, EmptyBase) {
    // The right side equals the empty base, so the whole left text counts as a change by the left
    // alone.
    expect_chunks(merge3({}, {"x", "y"}, {}), {{CK::LeftChanged, {}, {"x", "y"}, {}}});
}

TEST(Merge3, ResolvedLinesPerChoice) {
    // Each source gets its own text, so a wrong choice shows up at once. Undecided falls back to
    // the base lines.
    MergeChunk c;
    c.base = L({"b"});
    c.left = L({"l1", "l2"});
    c.right = L({"r"});
    c.edited = L({"e"});
    struct Case {
        CC choice;
        Lines lines;
    } cases[] = {
        {CC::Undecided, {"b"}},          {CC::Base, {"b"}},
        {CC::Left, {"l1", "l2"}},        {CC::Right, {"r"}},
        {CC::LeftThenRight, {"l1", "l2", "r"}}, {CC::RightThenLeft, {"r", "l1", "l2"}},
        {CC::Edited, {"e"}},
    };
    for (const auto& k : cases) {
        c.choice = k.choice;
        EXPECT_EQ(line_texts(merge_hunk_resolved_lines(c)), k.lines) << int(k.choice);
    }
}

TEST(Merge3, GroupLinesAndCloneRange) {
    Lines base{"0", "1", "2", "3", "4"};
    Lines side{"0", "X", "2", "Y", "Z", "4"};
    std::vector<MergeChange> changes{{1, 2, 1, 2, true}, {3, 4, 3, 5, true}};
    EXPECT_EQ(line_texts(group_lines(L(base), L(side), changes, 1, 5)), (Lines{"X", "2", "Y", "Z", "4"}));
    EXPECT_EQ(line_texts(group_lines(L(base), L(side), {}, 1, 3)), (Lines{"1", "2"}));
    MergeChunk c = clone_line_range(L(base), 1, 3);
    EXPECT_EQ(c.kind, CK::Unchanged);
    EXPECT_EQ(c.choice, CC::Base);
    EXPECT_EQ(line_texts(c.left), (Lines{"1", "2"}));
    EXPECT_EQ(c.right, c.base);
}

// The member pointer selects which text to join, so one helper rebuilds base, left or right.
Lines concat(const std::vector<MergeChunk>& chunks, LineList MergeChunk::*side) {
    Lines out;
    for (const auto& c : chunks)
        for (const std::string& t : line_texts(c.*side)) out.push_back(t);
    return out;
}

TEST(Merge3, PropertyChunksRebuildAllThreeTexts) {
    // The fixed seed repeats the same rounds on each run with a given standard library, so a
    // failing round number can be reproduced.
    std::mt19937 rng(8);
    // Gives 0 to n - 1 and needs n of at least 1; the position pick below adds 1 to the size so
    // that an empty text still works.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto edit = [&](Lines t) {
        for (int e = pick(5); e > 0; --e) {
            // The position may equal the size. An insertion then appends, while a deletion or
            // replacement is skipped, as there is no line to act on.
            const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(t.size()) + 1));
            const int kind = pick(3);
            if (kind == 0) t.insert(t.begin() + static_cast<std::ptrdiff_t>(at), fmt::format("n{}", pick(4)));
            else if (at < t.size() && kind == 1) t.erase(t.begin() + static_cast<std::ptrdiff_t>(at));
            else if (at < t.size()) t[at] = fmt::format("c{}", pick(4));
        }
        return t;
    };
    for (int round = 0; round < 300; ++round) {
        Lines base;
        // Up to 24 lines drawn from just eight texts, so repeated lines and ambiguous alignments
        // are common.
        for (int k = pick(25); k > 0; --k) base.push_back(fmt::format("{}", pick(8)));
        // About one round in four copies left to right, which guarantees material for BothSame;
        // independent edits would seldom agree.
        Lines left = edit(base), right = pick(4) == 0 ? left : edit(base);
        auto chunks = merge3(base, left, right);
        SCOPED_TRACE(testing::Message() << "round " << round);
        EXPECT_EQ(concat(chunks, &MergeChunk::base), base);
        EXPECT_EQ(concat(chunks, &MergeChunk::left), left);
        EXPECT_EQ(concat(chunks, &MergeChunk::right), right);
        bool conflict = false;
        for (std::size_t k = 0; k < chunks.size(); ++k) {
            const MergeChunk& c = chunks[k];
            EXPECT_EQ(c.choice, default_choice(c.kind));
            conflict = conflict || c.kind == CK::Conflict;
            if (c.kind == CK::Unchanged) {
                EXPECT_FALSE(c.base.empty());
                EXPECT_EQ(c.left, c.base);
                EXPECT_EQ(c.right, c.base);
                // Two unchanged chunks in a row would mean that a single unchanged run had been
                // split.
                if (k > 0) {
                    EXPECT_NE(chunks[k - 1].kind, CK::Unchanged);
                }
            }
            if (c.kind == CK::BothSame) {
                EXPECT_EQ(c.left, c.right);
            }
            if (c.kind == CK::LeftChanged) {
                EXPECT_EQ(c.right, c.base);
            }
            if (c.kind == CK::RightChanged) {
                EXPECT_EQ(c.left, c.base);
            }
        }
        // Without conflicts the default merge holds both sides' edits.
        if (!conflict && left == right) {
            EXPECT_EQ(line_texts(merged_lines(chunks)), left);
        }
        // With right equal to base only the left has edits, so the default choices must reproduce
        // left exactly.
        if (!conflict && right == base) {
            EXPECT_EQ(line_texts(merged_lines(chunks)), left);
        }
        if (!conflict && left == base) {
            EXPECT_EQ(line_texts(merged_lines(chunks)), right);
        }
    }
}

}  // namespace
}  // namespace miravel
