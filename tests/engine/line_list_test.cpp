/*
 * Checks a line list built from shared blocks against a plain vector of lines that receives the
 * same edits. After an edit the two are compared through indexing, iteration, totals and joined
 * text, so an error in any one of these views shows up. Other tests look at sharing itself:
 * slices, snapshots and merge chunks must keep their contents while the list they came from
 * changes, and some must point at the same bytes. Splitting is covered with each ending style,
 * since the list's contents start there.
 */
#include "engine/line_list.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/merge3.h"
#include "engine/textfile.h"

namespace miravel {
namespace {

using Ref = std::vector<TextLine>;
constexpr auto None = LineEnding::None;
constexpr auto Lf = LineEnding::Lf;
constexpr auto CrLf = LineEnding::CrLf;
constexpr auto Cr = LineEnding::Cr;

// The tag goes into each text, as in "1-0", so lines from different calls can be told apart even
// at the same index.
Ref numbered(std::size_t n, std::size_t tag, LineEnding e = Lf) {
    Ref out;
    for (std::size_t i = 0; i < n; ++i) out.push_back({fmt::format("{}-{}", tag, i), e});
    return out;
}

std::string joined(const Ref& ref) {
    std::string out;
    for (const TextLine& l : ref) out += l.text + std::string(line_ending_text(l.ending));
    return out;
}

// Everything the list tells about its lines agrees with the reference.
void expect_same(const LineList& list, const Ref& ref) {
    ASSERT_EQ(list.size(), ref.size());
    EXPECT_EQ(list.empty(), ref.empty());
    // Indexed by the numeric value of LineEnding, so the enumerators have to stay within 0 to 3
    // and in the order ending_counts() uses.
    std::array<std::size_t, 4> counts{};
    for (std::size_t i = 0; i < ref.size(); ++i) {
        ASSERT_EQ(list[i], TextLineView(ref[i])) << "line " << i;
        ++counts[static_cast<std::size_t>(ref[i].ending)];
    }
    std::size_t k = 0;
    // Iterating is checked apart from indexing because the two may find their block in different
    // ways; k then shows that the loop neither stopped early nor ran on.
    for (TextLineView l : list) ASSERT_EQ(l, TextLineView(ref[k++]));
    EXPECT_EQ(k, ref.size());
    EXPECT_EQ(list.end() - list.begin(), static_cast<std::ptrdiff_t>(ref.size()));
    EXPECT_EQ(list.ending_counts(), counts);
    const std::string text = joined(ref);
    EXPECT_EQ(list.text_size(), text.size());
    EXPECT_EQ(join_lines(list), text);
}

// Replaces the half-open range [start, end). With start equal to end nothing is erased and the
// lines go in before start, which may also be the end of the list.
void ref_replace(Ref& ref, std::size_t start, std::size_t end, const Ref& lines) {
    ref.erase(ref.begin() + static_cast<std::ptrdiff_t>(start), ref.begin() + static_cast<std::ptrdiff_t>(end));
    ref.insert(ref.begin() + static_cast<std::ptrdiff_t>(start), lines.begin(), lines.end());
}

TEST(LineList, EditsMatchAVector) {
    // The cases are written in terms of the block size so that they keep hitting block edges if it
    // changes. For example, B - 2 to B + 3 removes two lines from the first block and three from
    // the second.
    const std::size_t B = kLineBlockLines;
    struct Case {
        const char* name;
        std::size_t size;
        std::size_t start, end;
        std::size_t inserted;
    } cases[] = {
        {"insert into empty", 0, 0, 0, 3},
        {"delete everything", 5, 0, 5, 0},
        {"append at the end", 2 * B + 7, 2 * B + 7, 2 * B + 7, 5},
        {"insert at the start", 3 * B, 0, 0, 1},
        {"replace across a block edge", 3 * B, B - 2, B + 3, 4},
        {"delete a whole block and more", 4 * B, B - 1, 2 * B + 1, 0},
        {"replace all with more than a block", 2 * B, 0, 2 * B, 3 * B + 5},
        {"replace one line", 2 * B, B + 17, B + 18, 1},
        {"empty range, nothing inserted", 10, 4, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref ref = numbered(c.size, 0);
        LineList list = ref;
        // The new lines end in CrLf and the old ones in Lf, so the ending counts and the text size
        // reveal a wrong number removed or added.
        const Ref fresh = numbered(c.inserted, 1, CrLf);
        list.replace(c.start, c.end, fresh);
        ref_replace(ref, c.start, c.end, fresh);
        expect_same(list, ref);
    }
}

TEST(LineList, RandomEditsMatchAVectorAndCopiesStayAsTheyWere) {
    std::mt19937 rng(20261226);
    // Here n is included, so pick(ref.size()) may give the position after the last line, while an
    // existing line needs size - 1 and a list that is not empty.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
    const LineEnding endings[] = {None, Lf, CrLf, Cr};

    Ref ref = numbered(5 * kLineBlockLines + 300, 0);
    LineList list = ref;
    std::vector<std::pair<LineList, Ref>> copies;
    for (std::size_t round = 1; round <= 400; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Ten equally likely kinds: 0 to 5 replace a range, 6 and 7 change one ending, 8 and 9
        // copy a slice. On an empty list the last four do nothing.
        const std::size_t kind = pick(9);
        if (kind <= 5) {
            // Mostly short edits, sometimes long ones.
            const std::size_t start = pick(ref.size());
            // Kind 0 removes up to three blocks and kind 1, two lines below, inserts up to two;
            // otherwise at most three lines go out or come in.
            const std::size_t span = kind == 0 ? pick(3 * kLineBlockLines) : pick(3);
            const std::size_t end = std::min(ref.size(), start + span);
            const Ref fresh = numbered(kind == 1 ? pick(2 * kLineBlockLines) : pick(3), round, endings[pick(3)]);
            list.replace(start, end, fresh);
            ref_replace(ref, start, end, fresh);
        } else if (kind <= 7 && !ref.empty()) {
            const std::size_t i = pick(ref.size() - 1);
            const LineEnding e = endings[pick(3)];
            list.set_ending(i, e);
            ref[i].ending = e;
        } else if (!ref.empty()) {
            // A slice of itself put back elsewhere.
            const std::size_t a = pick(ref.size() - 1), b = std::min(ref.size(), a + pick(2000));
            // Copied before the edit, because the insertion shifts the lines that a and b refer
            // to.
            const Ref part(ref.begin() + static_cast<std::ptrdiff_t>(a), ref.begin() + static_cast<std::ptrdiff_t>(b));
            const LineList slice = list.slice(a, b);
            const std::size_t at = pick(ref.size());
            list.replace(at, at, slice);
            ref_replace(ref, at, at, part);
        }
        expect_same(list, ref);
        if (round % 10 == 0 && !ref.empty()) {
            // Reading on from any line crosses the pieces as indexing does.
            const std::size_t from = pick(ref.size() - 1);
            LineList::Reader reader(list, from);
            for (std::size_t i = from; i < ref.size(); ++i) ASSERT_EQ(reader.next(), TextLineView(ref[i])) << i;
        }
        // Ten states are kept in all. They are compared only after the last round, so an edit that
        // wrote into a shared block would show in the older copies.
        if (round % 40 == 0) copies.emplace_back(list, ref);
    }
    for (const auto& [copy, was] : copies) expect_same(copy, was);
    // Repeated edits do not leave the list in ever smaller pieces.
    EXPECT_LT(list.piece_count(), 4 * (list.size() / kLineBlockLines + 1) + 16);
}

TEST(LineList, SliceAndAppendShareLines) {
    Ref ref = numbered(3 * kLineBlockLines, 0);
    const LineList list = ref;
    // Ten lines, five from each side of a block edge, so the slice spans two blocks.
    LineList out = list.slice(kLineBlockLines - 5, kLineBlockLines + 5);
    out.append(list, 0, 2);
    // Source and target are the same object, so the 12 lines present at the start must be added
    // once, giving 24.
    out.append(out);  // appending itself
    Ref want(ref.begin() + kLineBlockLines - 5, ref.begin() + kLineBlockLines + 5);
    want.push_back(ref[0]);
    want.push_back(ref[1]);
    // A separate copy is needed because a vector may not insert a range of its own elements.
    const Ref twice = want;
    want.insert(want.end(), twice.begin(), twice.end());
    expect_same(out, want);
    EXPECT_EQ(out[0].text.data(), list[kLineBlockLines - 5].text.data());  // the same bytes, not a copy
    expect_same(list, ref);
}

TEST(LineList, SplitsEveryEndingStyle) {
    // Long texts of a single ending style, CR only included, and a mix.
    for (const char* ending : {"\n", "\r\n", "\r"}) {
        std::string text;
        Ref ref;
        // Compared as string views, since == on two const char pointers would compare addresses.
        const LineEnding e = std::string_view(ending) == "\n" ? Lf : std::string_view(ending) == "\r" ? Cr : CrLf;
        for (std::size_t i = 0; i < 3 * kLineBlockLines + 11; ++i) {
            ref.push_back({fmt::format("line {}", i), e});
            text += ref.back().text + ending;
        }
        // The last line has no ending and must still come out as a line, marked None.
        text += "tail";
        ref.push_back({"tail", None});
        SCOPED_TRACE(testing::PrintToString(std::string(ending)));
        expect_same(split_lines(text), ref);
    }
    // A CR directly before an LF forms one ending with it, so the five characters make four empty
    // lines. No further empty line follows the final CR.
    expect_same(split_lines("\r\r\n\n\r"), Ref{{"", Cr}, {"", CrLf}, {"", Lf}, {"", Cr}});
    expect_same(split_lines("a\rb\nc\r\nd"), Ref{{"a", Cr}, {"b", Lf}, {"c", CrLf}, {"d", None}});
}

TEST(TextSnapshot, BehavesAsACopy) {
    TextDocument doc;
    std::string original;
    for (std::size_t i = 0; i < 5000; ++i) original += fmt::format("linha {}\r\n", i);
    doc.lines = split_lines(original);

    std::vector<LineList> undo;
    for (std::size_t k = 0; k < 60; ++k) {
        // Stored before the edit, so undo[k] is the state that edit k starts from and undo.front()
        // is the untouched text.
        undo.push_back(doc.lines);
        // Each edit swaps one line for one, so the size stays 5000 and the second loop can
        // recompute the position. For k = 6 it is 5862 % 5000 = 862. The 60 positions are all
        // different, so no edit hides an earlier one.
        replace_lines(doc, (k * 977) % doc.lines.size(), (k * 977) % doc.lines.size() + 1,
                      {fmt::format("editada {}", k)});
    }
    replace_lines(doc, 0, doc.lines.size(), std::vector<std::string>{});
    EXPECT_TRUE(doc.lines.empty());
    EXPECT_EQ(join_lines(undo.front()), original);
    // Each snapshot differs from the next by exactly the edit made after it.
    for (std::size_t k = 0; k + 1 < undo.size(); ++k) {
        const std::size_t at = (k * 977) % 5000;
        ASSERT_EQ(undo[k + 1].size(), undo[k].size());
        EXPECT_EQ(undo[k + 1][at].text, fmt::format("editada {}", k));
        // Only the text was passed to replace_lines; the new line has to take on the CrLf used in
        // the document.
        EXPECT_EQ(undo[k + 1][at].ending, CrLf);
        LineList back = undo[k + 1];
        // Putting the old line back must give a list equal to the earlier snapshot, even if the
        // two are now divided into pieces differently.
        back.replace(at, at + 1, undo[k].slice(at, at + 1));
        EXPECT_EQ(back, undo[k]);
    }
    doc.lines = undo.front();  // undo all the way
    EXPECT_EQ(join_lines(doc.lines), original);
}

TEST(Merge3, ChunksKeepEachLineEnding) {
    const LineList base = split_lines("a\r\nb\r\nc\r\nd\r\ne\r\n");
    // Left changes the text and the ending of the second line, while right only adds a last line
    // without an ending, so the two changes do not overlap.
    const LineList left = split_lines("a\r\nB\nc\r\nd\r\ne\r\n");
    const LineList right = split_lines("a\r\nb\r\nc\r\nd\r\ne\r\nf");
    const auto chunks = merge3_texts(base, left, right);
    // The chunks are a, then b against B, then c to e, then the added f.
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[1].kind, ChunkKind::LeftChanged);
    EXPECT_EQ(chunks[1].left, (LineList{{"B", Lf}}));
    EXPECT_EQ(chunks[1].base, (LineList{{"b", CrLf}}));
    EXPECT_EQ(chunks[3].kind, ChunkKind::RightChanged);
    EXPECT_EQ(chunks[3].right, (LineList{{"f", None}}));
    EXPECT_EQ(chunks[2].base[0].text.data(), base[2].text.data());  // a range of the base, not a copy
    // Each changed chunk gives the lines of the side that changed it, endings included, so the
    // result mixes CrLf, Lf and None instead of settling on one style.
    EXPECT_EQ(merged_lines(chunks),
              (LineList{{"a", CrLf}, {"B", Lf}, {"c", CrLf}, {"d", CrLf}, {"e", CrLf}, {"f", None}}));
}

}  // namespace
}  // namespace miravel
