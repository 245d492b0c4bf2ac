/*
 * Drives the line and character comparison with small hand-worked inputs and with random texts
 * from fixed seeds. Tables of cases pair a rule edit with the result it must give, first for the
 * keys and bigram scores that the comparison rests on, then for the rows that compare_texts
 * returns. Where a result is too large to write out, the tests compute it a second, plainer way
 * and ask for the same answer: reference_block for similarity alignment, diff_lines over the keys
 * for long texts, rows_equal_or_minor for texts_equal_under. The remaining tests cover copying a
 * block of rows into a document and the byte ranges of character diffs.
 */
#include "engine/textdiff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/diff_check.h"

namespace miravel {
namespace {

using K = TextRowKind;
constexpr auto Lf = LineEnding::Lf;
constexpr auto CrLf = LineEnding::CrLf;
// Stands for the absent side of a row, so an expected row reads as left index, right index, kind.
constexpr std::optional<std::size_t> none = std::nullopt;

// Gives the same ending to all the lines, the last one included. A test about endings therefore
// passes a different e for each side.
std::vector<TextLine> lines(std::initializer_list<const char*> texts, LineEnding e = Lf) {
    std::vector<TextLine> out;
    for (const char* t : texts) out.push_back(TextLine{t, e});
    return out;
}

// Starts from default rules and applies one edit, so a case names just what differs from the
// defaults. The parameter is a plain function pointer, which a lambda converts to only while it
// captures nothing.
Importance rules_with(void (*edit)(Importance&)) {
    Importance r;
    edit(r);
    return r;
}

// The white space rules act on separate places: with embedded_ws off, " a  b\tc " becomes " abc ",
// its outer spaces kept because leading and trailing still count. Multi-byte spaces go as whole
// characters, while a truncated sequence such as "\xE2\x80" stays in the key untouched.
TEST(LineKey, RulesEraseTheirKindOfDifference) {
    struct Case {
        const char* name;
        void (*edit)(Importance&);
        std::string text;
        std::string key;
    } cases[] = {
        {"defaults keep everything", [](Importance&) {}, "  A b \t", "  A b \t"},
        {"no leading", [](Importance& r) { r.leading_ws = false; }, " \t a b  ", "a b  "},
        {"no trailing", [](Importance& r) { r.trailing_ws = false; }, "  a b \t", "  a b"},
        {"no embedded removes, not collapses", [](Importance& r) { r.embedded_ws = false; }, " a  b\tc ", " abc "},
        {"unicode white space", [](Importance& r) { r.leading_ws = r.trailing_ws = r.embedded_ws = false; },
         "\xC2\xA0x\xE3\x80\x80y\xE2\x80\xAF", "xy"},
        {"trailing multi-byte white space", [](Importance& r) { r.trailing_ws = false; }, "é\xE2\x80\xA8 \xC2\x85",
         "é"},
        {"stray bytes are not white space", [](Importance& r) { r.trailing_ws = r.leading_ws = false; },
         "\x80 a \xE2\x80", "\x80 a \xE2\x80"},
        // A line of white space only is trailing white space too: ignoring
        // trailing white space ignores all of it, even while leading counts.
        {"blank line without trailing", [](Importance& r) { r.trailing_ws = false; }, " \t ", ""},
        {"blank line with both counting", [](Importance&) {}, " \t ", " \t "},
        {"blank line without leading", [](Importance& r) { r.leading_ws = false; }, "   ", ""},
        {"case folds the whole key", [](Importance& r) { r.case_ = false; }, "ÁGUA Ção X", "água ção x"},
        {"ascii case", [](Importance& r) { r.case_ = false; r.trailing_ws = false; }, "ABC def  ", "abc def"},
    };
    for (const auto& c : cases) EXPECT_EQ(line_key(rules_with(c.edit), c.text), c.key) << c.name;
}

// The ending is put on after the white space rules have run. With trailing_ws off and line_endings
// on, "a " with CrLf gives "a\r\n": the space is dropped, yet the CR and LF, white space
// themselves, survive. A line without an ending adds nothing, so its key differs from that of the
// same text with one.
TEST(LineKey, LineEndingsOnlyWhenTheyCount) {
    Importance r;
    EXPECT_EQ(append_line_ending(r, {"a ", CrLf}), "a ");
    r.line_endings = true;
    r.trailing_ws = false;
    EXPECT_EQ(append_line_ending(r, {"a ", CrLf}), "a\r\n");
    EXPECT_EQ(append_line_ending(r, {"a", LineEnding::Cr}), "a\r");
    EXPECT_EQ(append_line_ending(r, {"a", LineEnding::None}), "a");
}

TEST(Bigrams, SortedTrimmedAndCapped) {
    // Trimming leaves "ab xa", whose five characters give four overlapping pairs. The space inside
    // the line takes part in two of them, and the result is ordered by character value, so the
    // pair that starts with the space comes first.
    EXPECT_EQ(line_bigrams("  ab xa\t"), (std::vector<Bigram>{{U' ', U'x'}, {U'a', U'b'}, {U'b', U' '}, {U'x', U'a'}}));
    EXPECT_TRUE(line_bigrams("a").empty());
    EXPECT_TRUE(line_bigrams("   ").empty());
    EXPECT_EQ(line_bigrams("é€"), (std::vector<Bigram>{{U'é', U'€'}}));
    // 400 characters give 399 overlapping pairs; the other 600 add none.
    EXPECT_EQ(line_bigrams(std::string(1000, 'q')).size(), 399u);
    // Only the first 400 characters count: a change after them is invisible.
    std::string a(400, 'a'), b(400, 'a');
    a += "xyz";
    b += "uvw";
    EXPECT_EQ(line_bigrams(a), line_bigrams(b));
}

TEST(Bigrams, Similarity) {
    // The score is twice the shared pairs over the pairs of both lines together. "abcd" has 3
    // pairs and "abcd x" has 5, with 3 in common: 2 * 3 / (3 + 5) = 0.75.
    EXPECT_FLOAT_EQ(bigram_similarity(line_bigrams("abcd"), line_bigrams("abcd x")), 0.75f);
    EXPECT_EQ(bigram_similarity(line_bigrams("abcd"), line_bigrams("abcd")), 1.0f);
    // A line of one character has no pairs, so even two identical ones score 0 and not 1. The
    // score alone can't tell that two short lines are equal.
    EXPECT_EQ(bigram_similarity(line_bigrams("a"), line_bigrams("a")), 0.0f);
    // Pairs counted with multiplicity: "aaa" has two "aa", "aa" one.
    EXPECT_FLOAT_EQ(bigram_similarity(line_bigrams("aaa"), line_bigrams("aa")), 2.0f / 3.0f);
}

// Minor means that the texts differ but their keys agree; Changed means that the keys differ too.
// Identical texts stay Equal even with a rule switched off, and so do lines that differ in nothing
// but an ending that doesn't count.
TEST(CompareTexts, RulesDecideBetweenMinorAndChanged) {
    struct Case {
        const char* name;
        void (*edit)(Importance&);
        std::vector<TextLine> left, right;
        TextRowKind kind;
    } cases[] = {
        {"trailing ignored", [](Importance& r) { r.trailing_ws = false; }, lines({"abc"}), lines({"abc  "}), K::Minor},
        {"trailing counts", [](Importance&) {}, lines({"abc"}), lines({"abc  "}), K::Changed},
        {"embedded ignored", [](Importance& r) { r.embedded_ws = false; }, lines({"a b"}), lines({"ab"}), K::Minor},
        {"case ignored", [](Importance& r) { r.case_ = false; }, lines({"ABC"}), lines({"abc"}), K::Minor},
        {"endings ignored", [](Importance&) {}, lines({"x"}, Lf), lines({"x"}, CrLf), K::Equal},
        {"endings count", [](Importance& r) { r.line_endings = true; }, lines({"x"}, Lf), lines({"x"}, CrLf),
         K::Changed},
        {"identical", [](Importance& r) { r.case_ = false; }, lines({"Abc"}), lines({"Abc"}), K::Equal},
        {"tab against empty, trailing ignored", [](Importance& r) { r.trailing_ws = false; }, lines({"\t"}),
         lines({""}), K::Minor},
        {"tab against empty, both counted", [](Importance&) {}, lines({"\t"}), lines({""}), K::Changed},
        {"one against one is changed whatever the score", [](Importance&) {}, lines({"abc"}), lines({"xyz"}),
         K::Changed},
    };
    for (const auto& c : cases) {
        auto rows = compare_texts(c.left, c.right, rules_with(c.edit));
        // Stops here if the count is off, since rows[0] below needs a row to exist.
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(rows[0], (TextRow{0, 0, c.kind})) << c.name;
    }
}

// A blank line with no partner is Minor by default, and a line of spaces is blank for this purpose
// although the default rules count its white space. With orphan_lines_always set, such a line
// takes the kind of its side, as a line with text does.
TEST(CompareTexts, OrphanBlankLines) {
    auto right = lines({"x", "", "   "});
    Importance r;
    EXPECT_EQ(compare_texts({}, right, r),
              (std::vector<TextRow>{{none, 0, K::RightOnly}, {none, 1, K::Minor}, {none, 2, K::Minor}}));
    EXPECT_EQ(compare_texts(right, {}, r),
              (std::vector<TextRow>{{0, none, K::LeftOnly}, {1, none, K::Minor}, {2, none, K::Minor}}));
    r.orphan_lines_always = true;
    EXPECT_EQ(compare_texts({}, right, r),
              (std::vector<TextRow>{{none, 0, K::RightOnly}, {none, 1, K::RightOnly}, {none, 2, K::RightOnly}}));
    EXPECT_TRUE(compare_texts({}, {}, r).empty());
}

TEST(CompareTexts, InsertionSlidesIntoCommonLinesToEndOnABlank) {
    Importance r;
    // The common first lines are set aside before the diff; the inserted run
    // still moves up into them to end on the blank line.
    EXPECT_EQ(compare_texts(lines({"x", "", "z", "y"}), lines({"x", "", "z", "", "z", "y"}), r),
              (std::vector<TextRow>{{0, 0, K::Equal},
                                    {1, 1, K::Equal},
                                    {none, 2, K::RightOnly},
                                    {none, 3, K::Minor},
                                    {2, 4, K::Equal},
                                    {3, 5, K::Equal}}));
    // The same from the other side, and with a line added further on so
    // the diff itself runs.
    EXPECT_EQ(compare_texts(lines({"x", "", "z", "", "z", "y"}), lines({"x", "", "z", "y"}), r),
              (std::vector<TextRow>{{0, 0, K::Equal},
                                    {1, 1, K::Equal},
                                    {2, none, K::LeftOnly},
                                    {3, none, K::Minor},
                                    {4, 2, K::Equal},
                                    {5, 3, K::Equal}}));
    // Here a and b stand between the common start and the common last line, so both sides still
    // have lines to diff once those are set aside.
    EXPECT_EQ(compare_texts(lines({"x", "", "z", "a", "y"}), lines({"x", "", "z", "", "z", "a", "b", "y"}), r),
              (std::vector<TextRow>{{0, 0, K::Equal},
                                    {1, 1, K::Equal},
                                    {none, 2, K::RightOnly},
                                    {none, 3, K::Minor},
                                    {2, 4, K::Equal},
                                    {3, 5, K::Equal},
                                    {none, 6, K::RightOnly},
                                    {4, 7, K::Equal}}));
}

// Lines pair up by bigram score when it is high enough. "alpha beta" has 9 pairs and "alpha beta!"
// has 10, 9 of them shared, so they score 18/19 and are put side by side although their positions
// differ. Lines left over between such pairs, or a block with no such pair, are matched first with
// first, second with second, and the surplus stands alone.
TEST(CompareTexts, SimilarityAlignmentOfAChangedBlock) {
    Importance r;
    // The edited line sits beside its new form; the rest stand alone.
    EXPECT_EQ(compare_texts(lines({"alpha beta", "x"}), lines({"y", "alpha beta!"}), r),
              (std::vector<TextRow>{{none, 0, K::RightOnly}, {0, 1, K::Changed}, {1, none, K::LeftOnly}}));
    // Equal scores: the earliest pair wins.
    EXPECT_EQ(compare_texts(lines({"abcd"}), lines({"abcd x", "abcd y"}), r),
              (std::vector<TextRow>{{0, 0, K::Changed}, {none, 1, K::RightOnly}}));
    // Lines between two matched pairs are paired by position.
    EXPECT_EQ(compare_texts(lines({"first line here", "p", "q", "last line here"}),
                            lines({"first line here!", "r", "last line here!"}), r),
              (std::vector<TextRow>{{0, 0, K::Changed}, {1, 1, K::Changed}, {2, none, K::LeftOnly}, {3, 2, K::Changed}}));
    // Nothing similar enough: by position.
    EXPECT_EQ(compare_texts(lines({"ab", "cd"}), lines({"xy", "zw", "uv"}), r),
              (std::vector<TextRow>{{0, 0, K::Changed}, {1, 1, K::Changed}, {none, 2, K::RightOnly}}));
}

// Left lines distinct random words; right line j is left line j + 1 with a
// mark, so the best alignment is shifted by one from the positional one.
void shifted_block(std::size_t n_left, std::size_t n_right, std::vector<TextLine>& left, std::vector<TextLine>& right) {
    // The fixed seed makes a failure repeatable with the same standard library. The letters are
    // drawn as int and cast, because the standard doesn't allow char as the type of this
    // distribution.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (std::size_t i = 0; i < n_left; ++i) {
        std::string s;
        for (int k = 0; k < 30; ++k) s.push_back(static_cast<char>(letter(rng)));
        left.push_back({s, Lf});
    }
    for (std::size_t j = 0; j < n_right; ++j) right.push_back({left[(j + 1) % n_left].text + "!", Lf});
}

// 200 by 200 lines make 40,000 pairs, which are still aligned by similarity; one more left line
// takes the block over the limit.
TEST(CompareTexts, PairLimitOfSimilarityAlignment) {
    Importance r;
    {
        std::vector<TextLine> left, right;
        shifted_block(200, 200, left, right);
        auto rows = compare_texts(left, right, r);
        ASSERT_EQ(rows.size(), 201u);
        EXPECT_EQ(rows[0], (TextRow{0, none, K::LeftOnly}));
        EXPECT_EQ(rows[1], (TextRow{1, 0, K::Changed}));
        EXPECT_EQ(rows[200], (TextRow{none, 199, K::RightOnly}));
    }
    {
        std::vector<TextLine> left, right;
        shifted_block(201, 200, left, right);  // 40,200 pairs: by position
        auto rows = compare_texts(left, right, r);
        // 200 pairs by position and one left line over give 201 rows as well, the same count as in
        // the aligned case. It is the content of the first and last rows that tells the two apart.
        ASSERT_EQ(rows.size(), 201u);
        EXPECT_EQ(rows[0], (TextRow{0, 0, K::Changed}));
        EXPECT_EQ(rows[200], (TextRow{200, none, K::LeftOnly}));
    }
}

// The alignment of one changed block by the full scoring of every pair, as
// a plain reference: the pruned scoring must give the same rows.
std::vector<TextRow> reference_block(const std::vector<TextLine>& left, const std::vector<TextLine>& right) {
    // Expects the two sides to form one changed block from start to end: it emits no Equal or
    // Minor rows, so a line equal on both sides or a blank one would make it differ from
    // compare_texts.
    const std::size_t a = left.size(), b = right.size();
    std::vector<float> score(a * b);
    bool any = false;
    for (std::size_t i = 0; i < a; ++i)
        for (std::size_t j = 0; j < b; ++j) {
            score[i * b + j] = bigram_similarity(line_bigrams(left[i].text), line_bigrams(right[j].text));
            any = any || score[i * b + j] >= kSimilarityThreshold;
        }
    std::vector<TextRow> rows;
    // Left and right lines passed over since the last matched pair, waiting to be paired by
    // position.
    std::vector<std::size_t> pl, pr;
    // Turns the waiting lines into rows, k-th with k-th, and the longer side's surplus into
    // one-sided rows. With pl = {1, 2} and pr = {1} it emits {1, 1, Changed} and then {2, none,
    // LeftOnly}.
    const auto flush = [&] {
        for (std::size_t k = 0; k < std::max(pl.size(), pr.size()); ++k) {
            if (k < pl.size() && k < pr.size()) rows.push_back({pl[k], pr[k], K::Changed});
            else if (k < pl.size()) rows.push_back({pl[k], none, K::LeftOnly});
            else rows.push_back({none, pr[k], K::RightOnly});
        }
        // Both lists must be emptied, or the next flush would emit these lines again.
        pl.clear();
        pr.clear();
    };
    // With no pair at the threshold the whole block goes by position. The walk further down would
    // collect the same two lists, since all totals would be zero.
    if (!any) {
        for (std::size_t i = 0; i < a; ++i) pl.push_back(i);
        for (std::size_t j = 0; j < b; ++j) pr.push_back(j);
        flush();
        return rows;
    }
    // d(i, j) is the best total score that left lines from i on and right lines from j on can
    // reach. The extra row and column stay zero: once a side has run out there is nothing more to
    // gain. Cells depend on i + 1 and j + 1, hence the filling from the end backwards.
    std::vector<float> D((a + 1) * (b + 1), 0.0f);
    const auto d = [&](std::size_t i, std::size_t j) -> float& { return D[i * (b + 1) + j]; };
    for (std::size_t i = a; i-- > 0;)
        for (std::size_t j = b; j-- > 0;) {
            const float s = score[i * b + j];
            // Totals are zero or more, so -1 loses against both neighbours and a pair below the
            // threshold can't enter the alignment.
            const float diag = s >= kSimilarityThreshold ? s + d(i + 1, j + 1) : -1.0f;
            d(i, j) = std::max(std::max(diag, d(i + 1, j)), d(i, j + 1));
        }
    std::size_t i = 0, j = 0;
    while (i < a && j < b) {
        const float s = score[i * b + j];
        if (s >= kSimilarityThreshold && d(i, j) == s + d(i + 1, j + 1)) {
            // The waiting lines come before this pair on both sides, so their rows must go out
            // first to keep the indices rising.
            flush();
            rows.push_back({i++, j++, K::Changed});
        } else if (d(i, j) == d(i + 1, j)) {
            // Leaving out this left line costs nothing. When leaving out either side's line would
            // do, the left one goes first.
            pl.push_back(i++);
        } else {
            pr.push_back(j++);
        }
    }
    while (i < a) pl.push_back(i++);
    while (j < b) pr.push_back(j++);
    // Emits what follows the last matched pair, including the tail of the side that was longer.
    flush();
    return rows;
}

TEST(CompareTexts, PrunedScoringAlignsAsTheFullScoring) {
    // Words from a small set, of very different lengths, some non-ASCII:
    // many scores fall near the threshold and many pairs are pruned by length.
    std::mt19937 rng(7);
    const char* words[] = {"int", "x", "ção", "return", "a", "de", "for", "(i)", "€", "value_of_something", "ab"};
    // Gives 0 to n - 1, so n must be at least 1 and the literal passed for an array must match its
    // length: words has 11 entries.
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const auto line = [&](char side) {
        std::string s;
        // The inner pick chooses between lines of 1 to 3 words and lines of 1 to 12, which mixes
        // very short lines with long ones.
        for (int k = 1 + pick(pick(2) ? 3 : 12); k > 0; --k) (s += words[pick(11)]) += ' ';
        return s + side;  // never equal across sides, never blank: one changed block
    };
    std::size_t pruned_rounds = 0;
    for (int round = 0; round < 150; ++round) {
        std::vector<TextLine> left, right;
        // At most 25 lines a side, so 625 pairs: far below the 40,000 at which alignment by
        // similarity is still done.
        for (int k = 1 + pick(25); k > 0; --k) left.push_back({line('<'), Lf});
        for (int k = 1 + pick(25); k > 0; --k) right.push_back({line('>'), Lf});
        const auto want = reference_block(left, right);
        ASSERT_EQ(compare_texts(left, right, Importance{}), want) << "round " << round;
        // Adds one for a row with a single side, so the total counts rows over all the rounds and
        // not rounds.
        for (const TextRow& r : want) pruned_rounds += r.kind == K::Changed ? 0 : 1;
    }
    EXPECT_GT(pruned_rounds, 0u);  // the cases do not all pair every line
}

// One line against one line is a single Changed row, without regard to their length. The character
// diff gives up on this size, so its range covers all 3,000,000 bytes although one byte differs.
TEST(CompareTexts, OneHugeLineEachSide) {
    std::string a(3'000'000, 'q'), b = a;
    b[1'500'000] = 'z';
    const auto rows = compare_texts(lines({a.c_str()}), lines({b.c_str()}), Importance{});
    EXPECT_EQ(rows, (std::vector<TextRow>{{0, 0, K::Changed}}));
    const CharDiff d = diff_chars(a, b);  // too long to diff: whole lines
    EXPECT_EQ(d.left, (std::vector<ByteRange>{{0, a.size()}}));
}

// Matching B with B leaves four lines before it on the left and four after it on the right, so
// patience gives 4 + 1 + 4 = 9 rows. Myers matches the three x lines and pairs the ends as
// changed, which makes 5.
TEST(CompareTexts, AlignmentRuleChoosesTheLineDiff) {
    // Patience anchors on the unique A and B; Myers keeps the three x lines.
    auto left = lines({"A", "x", "x", "x", "B"});
    auto right = lines({"B", "x", "x", "x", "A"});
    Importance r;
    r.orphan_lines_always = true;
    auto patience = compare_texts(left, right, r);
    EXPECT_EQ(patience.size(), 9u);
    EXPECT_EQ(patience[4], (TextRow{4, 0, K::Equal}));
    r.alignment = Alignment::Myers;
    auto myers = compare_texts(left, right, r);
    ASSERT_EQ(myers.size(), 5u);
    for (std::size_t k = 1; k < 4; ++k) EXPECT_EQ(myers[k], (TextRow{k, k, K::Equal}));
}

TEST(CompareTexts, PropertyRowsCoverBothSidesInOrder) {
    std::mt19937 rng(42);
    const char* vocab[] = {"", " ", "a", "A", "a ", "b", "b\t", "int x;", "}", "{", "  return 0;", "ção"};
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int round = 0; round < 300; ++round) {
        std::vector<TextLine> left, right;
        // Can draw zero lines, so empty texts on one side or both are among the rounds. The 12
        // must match the length of vocab.
        for (int k = pick(40); k > 0; --k) left.push_back({vocab[pick(12)], pick(2) ? Lf : CrLf});
        for (int k = pick(40); k > 0; --k) right.push_back({vocab[pick(12)], pick(2) ? Lf : CrLf});
        Importance r;
        r.leading_ws = pick(2);
        r.trailing_ws = pick(2);
        r.embedded_ws = pick(2);
        r.case_ = pick(2);
        r.line_endings = pick(2);
        r.orphan_lines_always = pick(2);
        r.alignment = pick(2) ? Alignment::Myers : Alignment::Patience;
        // Half the rounds under an expired deadline: still one row per line.
        auto rows = round % 2 ? compare_texts(left, right, r) : compare_texts(left, right, r, DiffClock::now());
        // The next index due on each side. A row that has a side must carry exactly that index,
        // which rules out lines that are skipped, repeated or out of order.
        std::size_t nl = 0, nr = 0;
        for (const TextRow& row : rows) {
            ASSERT_TRUE(row.left || row.right);
            if (row.left) {
                ASSERT_EQ(*row.left, nl++);
            }
            if (row.right) {
                ASSERT_EQ(*row.right, nr++);
            }
            const bool both = row.left && row.right;
            if (row.kind == K::Equal) {
                ASSERT_TRUE(both);
                // Compares the text without its ending, since the two may differ there and still
                // be Equal when endings don't count.
                EXPECT_EQ(left[*row.left].text, right[*row.right].text);
            }
            EXPECT_FALSE(row.kind == K::LeftOnly && row.right);
            EXPECT_FALSE(row.kind == K::RightOnly && row.left);
            // A one-sided Minor row is a blank line with no partner and has no second key to
            // compare.
            if (row.kind == K::Minor && both) {
                EXPECT_EQ(append_line_ending(r, left[*row.left]), append_line_ending(r, right[*row.right]));
            }
        }
        // The loop can't notice lines missing after the last row; the final counts do.
        EXPECT_EQ(nl, left.size());
        EXPECT_EQ(nr, right.size());
    }
}

// Texts long enough for the comparison's own way of numbering the lines, in
// parts on several threads (the new side guessed from the old one, then
// looked up): its rows pair the same lines as the line diff of the keys does.
TEST(CompareTexts, LongTextsPairTheLinesTheirKeysDiffPairs) {
    std::mt19937 rng(7);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const char* common[] = {"", "}", "{", "  return 0;", "end"};
    std::vector<std::string> a;
    for (std::size_t i = 0; i < 40000; ++i)
        a.push_back(pick(5) == 0 ? common[pick(5)] : "line " + std::to_string(pick(30000)) + (pick(2) ? "  " : ""));
    std::vector<std::string> b;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // 55 of the 60 values copy the line as it is, so the two texts stay close while all five
        // kinds of edit turn up many times in 40,000 lines.
        switch (pick(60)) {
            case 0: b.push_back("new " + std::to_string(i)); break;                  // replaced
            case 1: break;                                                             // deleted
            case 2: b.push_back(common[pick(5)]); b.push_back(a[i]); break;            // inserted
            case 3: b.push_back(a[pick(a.size())]); break;                             // a line from elsewhere
            case 4: if (i > 0) b.push_back(a[i - 1]); b.push_back(a[i]); break;        // repeated
            default: b.push_back(a[i]);
        }
    }
    const LineList left = LineList::from_texts(a, Lf), right = LineList::from_texts(b, Lf);
    for (bool own_keys : {false, true}) {
        for (bool myers : {false, true}) {
            SCOPED_TRACE(testing::Message() << "own keys " << own_keys << " myers " << myers);
            Importance r;
            r.trailing_ws = !own_keys;
            r.alignment = myers ? Alignment::Myers : Alignment::Patience;
            std::vector<std::string> ka, kb;
            for (const auto& t : a) ka.push_back(line_key(r, t));
            for (const auto& t : b) kb.push_back(line_key(r, t));
            std::vector<std::pair<std::size_t, std::size_t>> want, got;
            for (const DiffStep& s : diff_lines(ka, kb, myers))
                if (s.op == DiffOp::Equal)
                    for (std::size_t k = 0; k < s.len(); ++k) want.emplace_back(s.old_index + k, s.new_index + k);
            // Collects the pairs whose keys agree. Changed rows are left out because they pair
            // lines that the key diff reports as different, and one-sided Minor rows because they
            // are unmatched blanks.
            for (const TextRow& row : compare_texts(left, right, r))
                if (row.kind == K::Equal || row.kind == K::Minor)
                    if (row.left && row.right) got.emplace_back(*row.left, *row.right);
            // Guards against a comparison of two nearly empty lists: more than 36,000 of the
            // 40,000 lines must be matched.
            EXPECT_GT(want.size(), a.size() * 9 / 10);
            EXPECT_EQ(got, want);
        }
    }
}

TEST(DiffLines, KeysAsStringsOrViews) {
    // Removing "2" and adding "4" turns a into b. With so little choice, both algorithms must
    // return identical steps.
    std::vector<std::string> a{"1", "2", "3"}, b{"1", "3", "4"};
    auto steps = diff_lines(a, b, false);
    EXPECT_EQ(test::check_steps(a, b, steps), 2u);
    EXPECT_EQ(diff_lines(a, b, true), steps);
}

TEST(DiffLines, ABlankThatBecomesTextIsOneChange) {
    // The second of two blank lines becomes text, and a blank line goes in at
    // the top. Long enough for Myers to set the unique lines aside first,
    // which used to delete the first blank and insert the text after the
    // second: two changes where one will do.
    std::vector<std::string> a, b{""};
    for (int i = 1; i <= 30; ++i) {
        a.push_back("line " + std::to_string(i));
        b.push_back("line " + std::to_string(i));
    }
    a.insert(a.end(), {"", "", "end"});
    b.insert(b.end(), {"", "text", "end"});
    using S = DiffStep;
    const std::vector<DiffStep> want = {S{DiffOp::Insert, 0, 0, 0, 1}, S{DiffOp::Equal, 0, 31, 1, 31},
                                        S{DiffOp::Replace, 31, 1, 32, 1}, S{DiffOp::Equal, 32, 1, 33, 1}};
    for (bool myers : {true, false}) {
        EXPECT_EQ(diff_lines(a, b, myers), want) << myers;
        Importance r;
        r.alignment = myers ? Alignment::Myers : Alignment::Patience;
        const auto rows = compare_texts(LineList::from_texts(a, Lf), LineList::from_texts(b, Lf), r);
        // 1 inserted, 31 equal, 1 changed and 1 more equal row. The inserted blank shows as Minor,
        // since orphan blank lines don't count by default.
        ASSERT_EQ(rows.size(), 34u);
        EXPECT_EQ(rows[0], (TextRow{none, 0, K::Minor}));
        EXPECT_EQ(rows[32], (TextRow{31, 32, K::Changed}));
        for (std::size_t k = 1; k < 32; ++k) EXPECT_EQ(rows[k], (TextRow{k - 1, k, K::Equal}));
    }
}

TEST(DiffLines, ASlidingInsertionEndsOnABlankLine) {
    // "z" and a blank go in before the old "z": the inserted run could also
    // be the blank and "z" after it; it ends on the blank line.
    const std::vector<std::string> a{"x", "", "z", "y"}, b{"x", "", "z", "", "z", "y"};
    using S = DiffStep;
    const std::vector<DiffStep> want = {S{DiffOp::Equal, 0, 2, 0, 2}, S{DiffOp::Insert, 2, 0, 2, 2},
                                        S{DiffOp::Equal, 2, 2, 4, 2}};
    EXPECT_EQ(diff_lines(a, b, true), want);
    EXPECT_EQ(diff_lines(a, b, false), want);
}

// The two numbers after rows are a half-open range: 1, 4 means rows 1 to 3. The last argument
// picks the side that is rewritten, 1 for right and 0 for left, and source holds the lines of the
// other side. The target is edited in place, so the blocks work on copies or on documents of their
// own.
TEST(CopyBlock, ReplacesDeletesAndInserts) {
    TextDocument target;
    target.lines = lines({"r0", "r1", "r2", "r3", "r4", "r5"});
    std::vector<TextLine> source = lines({"l0", "l1", "l2"});
    std::vector<TextRow> rows{
        {0, 0, K::Equal},   {none, 1, K::RightOnly}, {none, 2, K::RightOnly}, {none, 3, K::RightOnly},
        {none, 4, K::Equal}, {1, none, K::LeftOnly}, {2, none, K::LeftOnly},   {none, 5, K::RightOnly},
    };
    {
        TextDocument t = target;
        copy_block(rows, 1, 4, source, t, 1);  // right-only rows: their right lines go
        EXPECT_EQ(t.lines, lines({"r0", "r4", "r5"}));
    }
    {
        TextDocument t = target;
        copy_block(rows, 5, 7, source, t, 1);  // after right line 4: inserted as lines 5 on
        EXPECT_EQ(t.lines, lines({"r0", "r1", "r2", "r3", "r4", "l1", "l2", "r5"}));
    }
    {
        TextDocument t = target;
        std::vector<TextRow> first{{0, none, K::LeftOnly}, {1, 0, K::Changed}};
        copy_block(first, 0, 1, source, t, 1);  // no earlier row with a right line: at the start
        EXPECT_EQ(t.lines, lines({"l0", "r0", "r1", "r2", "r3", "r4", "r5"}));
    }
    {
        TextDocument t;
        t.lines = lines({"a", "b", "c"});
        std::vector<TextLine> src = lines({"B1", "B2"});
        std::vector<TextRow> changed{{0, 0, K::Equal}, {1, 0, K::Changed}, {none, 1, K::RightOnly}, {2, 2, K::Equal}};
        // Rows 1 and 2 hold one left line and two right lines, so one line goes out and two come
        // in, and the document grows from three lines to four.
        copy_block(changed, 1, 3, src, t, 0);  // right texts over left line 1
        EXPECT_EQ(t.lines, lines({"a", "B1", "B2", "c"}));
    }
}

TEST(DiffChars, RangesAndTheirJoining) {
    // Ranges are byte offsets with the end excluded, and nearby ones are joined. In "abcdef"
    // against "abXdeY" the two equal bytes "de" are swallowed, giving {2, 6}; in "abcdefg" against
    // "abXdefY" the three bytes "def" keep {2, 3} and {6, 7} apart. A side with nothing of its own
    // gets no range, as the left one does for "ac" against "abc".
    struct Case {
        std::string left, right;
        std::vector<ByteRange> l, r;
    } cases[] = {
        {"same", "same", {}, {}},
        {"", "", {}, {}},
        {"abc", "xbz", {{0, 3}}, {{0, 3}}},
        {"abcdef", "abXdeY", {{2, 6}}, {{2, 6}}},
        {"abcdefg", "abXdefY", {{2, 3}, {6, 7}}, {{2, 3}, {6, 7}}},
        {"ac", "abc", {}, {{1, 2}}},
        {"abc", "ac", {{1, 2}}, {}},
        {"aé", "ae", {{1, 3}}, {{1, 2}}},
        // A gap of one three-byte character is not bridged.
        {"x€yz", "a€bz", {{0, 1}, {4, 5}}, {{0, 1}, {4, 5}}},
        {"", "new", {}, {{0, 3}}},
    };
    for (const auto& c : cases) {
        CharDiff d = diff_chars(c.left, c.right);
        EXPECT_EQ(d.left, c.l) << c.left << " / " << c.right;
        EXPECT_EQ(d.right, c.r) << c.left << " / " << c.right;
    }
}

// 4000 characters are diffed and 4001 are not. One side over the limit is enough for both to be
// reported whole, even the single "a".
TEST(DiffChars, LongTextsAreNotDiffed) {
    std::string a(4000, 'a'), b = a;
    b[10] = 'b';
    EXPECT_EQ(diff_chars(a, b), (CharDiff{{{10, 11}}, {{10, 11}}}));
    // 4000 two-byte characters are still diffed.
    std::string wide;
    for (int i = 0; i < 4000; ++i) wide += "é";
    EXPECT_TRUE(diff_chars(wide, wide).left.empty());
    std::string longer = a + "a";
    EXPECT_EQ(diff_chars(longer, "a"), (CharDiff{{{0, 4001}}, {{0, 1}}}));
    // When the diff is given up, an empty text gets the empty range {0, 0}, whereas a normal diff
    // of "" against "new" lists no range for it.
    EXPECT_EQ(diff_chars("", longer), (CharDiff{{{0, 0}}, {{0, 4001}}}));
}

// The literals are split after the escape because b is a hex digit and would otherwise be read as
// part of it.
TEST(DiffChars, BadBytesAndExpiredDeadline) {
    // Two different invalid bytes are different characters.
    CharDiff d = diff_chars("a\xFF" "b", "a\xFE" "b");
    EXPECT_EQ(d, (CharDiff{{{1, 2}}, {{1, 2}}}));
    EXPECT_EQ(diff_chars("ab\xE2\x82", "ab\xE2\x82").left.size(), 0u);
    // Out of time: coarser, still on character boundaries within the texts.
    CharDiff c = diff_chars("çaXbç", "çaYbç", DiffClock::now());
    // ç takes two bytes and a one, so X and Y lie at byte 3.
    EXPECT_EQ(c, (CharDiff{{{3, 4}}, {{3, 4}}}));
}


// The slow answer that texts_equal_under must agree with: build all the rows and look for one that
// is neither Equal nor Minor. A blank line on one side is Minor and passes unless
// orphan_lines_always is set, and two empty texts give no rows and so count as equal.
bool rows_equal_or_minor(const LineList& left, const LineList& right, const Importance& rules) {
    for (const TextRow& row : compare_texts(left, right, rules))
        if (row.kind != K::Equal && row.kind != K::Minor) return false;
    return true;
}

TEST(TextsEqualUnder, AgreesWithTheRowsOfCompareTexts) {
    struct Case {
        const char* name;
        void (*edit)(Importance&);
        std::vector<TextLine> left, right;
        bool equal;
    } cases[] = {
        {"one word changed", [](Importance&) {}, lines({"a", "b", "c"}), lines({"a", "B", "c"}), false},
        {"blank lines added", [](Importance&) {}, lines({"a", "b"}), lines({"", "a", "  ", "b", ""}), true},
        {"blank lines count", [](Importance& r) { r.orphan_lines_always = true; }, lines({"a", "b"}),
         lines({"a", "", "b"}), false},
        {"a line added at the end", [](Importance&) {}, lines({"a"}), lines({"a", "b"}), false},
        {"case ignored", [](Importance& r) { r.case_ = false; }, lines({"Abc", "x"}), lines({"aBC", "", "x"}), true},
        {"trailing ignored", [](Importance& r) { r.trailing_ws = false; }, lines({"a  ", "b"}), lines({"a", "b\t"}),
         true},
        {"endings count", [](Importance& r) { r.line_endings = true; }, lines({"a"}, Lf), lines({"a"}, CrLf), false},
        {"both empty", [](Importance&) {}, lines({}), lines({}), true},
    };
    for (const Case& c : cases) {
        const Importance r = rules_with(c.edit);
        EXPECT_EQ(texts_equal_under(c.left, c.right, r), c.equal) << c.name;
        // Checks the reference against the same expected value, so the random rounds below can
        // rely on it.
        EXPECT_EQ(rows_equal_or_minor(c.left, c.right, r), c.equal) << c.name;
    }

    // Random texts of few distinct lines, blank ones among them, under
    // several rules.
    std::mt19937 rng(11);
    const char* pool[] = {"x", "X", " x", "x ", "", "  ", "\t", "y", "a b", "ab", "A B"};
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    void (*edits[])(Importance&) = {
        [](Importance&) {},
        [](Importance& r) { r.orphan_lines_always = true; },
        [](Importance& r) { r.case_ = false, r.embedded_ws = false; },
        [](Importance& r) { r.leading_ws = false, r.trailing_ws = false, r.alignment = Alignment::Myers; },
    };
    std::size_t equal_rounds = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<TextLine> left, right;
        for (int k = pick(7); k > 0; --k) left.push_back({pool[pick(11)], Lf});
        // The right side mostly a few edits away from the left.
        right = left;
        for (int k = pick(3); k > 0; --k) {
            // Any position including the end, found afresh in each turn because an insertion
            // invalidates iterators. At the end there is no line to overwrite, so that case must
            // insert.
            const auto at = right.begin() + pick(static_cast<int>(right.size()) + 1);
            if (pick(2) || at == right.end()) right.insert(at, {pool[pick(11)], Lf});
            else *at = {pool[pick(11)], Lf};
        }
        // Takes the four rule sets in turn, 100 rounds for each.
        const Importance r = rules_with(edits[round % 4]);
        const bool want = rows_equal_or_minor(left, right, r);
        ASSERT_EQ(texts_equal_under(left, right, r), want) << "round " << round;
        equal_rounds += want;
    }
    EXPECT_GT(equal_rounds, 40u);  // both answers are exercised
    EXPECT_LT(equal_rounds, 360u);
}

}  // namespace
}  // namespace miravel
