#include "engine/seqdiff.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/diff_check.h"

namespace miravel {
namespace {

using namespace std::chrono_literals;
using test::check_steps;
using test::lcs_length;
using Ids = std::vector<std::uint32_t>;

DiffDeadline later() { return diff_deadline_in(60s); }
DiffDeadline expired() { return DiffClock::now() - 1s; }

Ids ids(std::string_view s) { return Ids(s.begin(), s.end()); }

std::vector<DiffStep> run(const Ids& a, const Ids& b, DiffAlgorithm algo, DiffDeadline deadline) {
    return diff_ids(a, b, algo, deadline);
}

constexpr DiffAlgorithm kBoth[] = {DiffAlgorithm::Myers, DiffAlgorithm::Patience};

TEST(SeqDiff, ShapesOfSmallDiffs) {
    using S = DiffStep;
    const auto E = DiffOp::Equal, D = DiffOp::Delete, I = DiffOp::Insert, R = DiffOp::Replace;
    struct Case {
        std::string a, b;
        std::vector<DiffStep> steps;
    } cases[] = {
        {"", "", {}},
        {"", "xy", {S{I, 0, 0, 0, 2}}},
        {"xy", "", {S{D, 0, 2, 0, 0}}},
        {"abc", "abc", {S{E, 0, 3, 0, 3}}},
        {"abc", "xyz", {S{R, 0, 3, 0, 3}}},
        {"abc", "abXc", {S{E, 0, 2, 0, 2}, S{I, 2, 0, 2, 1}, S{E, 2, 1, 3, 1}}},
        {"abXc", "abc", {S{E, 0, 2, 0, 2}, S{D, 2, 1, 2, 0}, S{E, 3, 1, 2, 1}}},
        // A deletion next to an insertion is one Replace.
        {"abXc", "abYZc", {S{E, 0, 2, 0, 2}, S{R, 2, 1, 2, 2}, S{E, 3, 1, 4, 1}}},
    };
    for (const auto& c : cases) {
        for (DiffAlgorithm algo : kBoth) {
            auto steps = run(ids(c.a), ids(c.b), algo, later());
            EXPECT_EQ(steps, c.steps) << c.a << " / " << c.b << " algo " << int(algo);
        }
    }
}

TEST(SeqDiff, MyersFindsAShortestScript) {
    // The classic example: five edits.
    Ids a = ids("abcabba"), b = ids("cbabac");
    EXPECT_EQ(check_steps(a, b, run(a, b, DiffAlgorithm::Myers, later())), 5u);
}

TEST(SeqDiff, PatienceAnchorsOnUniqueItems) {
    // Myers may pair the two z's; Patience keeps the unique A together (and
    // the inserted z slides down past the equal one).
    Ids a = ids("zAz"), b = ids("Azz");
    using S = DiffStep;
    std::vector<DiffStep> want = {S{DiffOp::Delete, 0, 1, 0, 0}, S{DiffOp::Equal, 1, 2, 0, 2},
                                  S{DiffOp::Insert, 3, 0, 2, 1}};
    EXPECT_EQ(run(a, b, DiffAlgorithm::Patience, later()), want);

    // Unique lines out of order: the longest increasing run of them is kept.
    Ids c = ids("ABCDE"), d = ids("EBCDA");
    auto steps = run(c, d, DiffAlgorithm::Patience, later());
    check_steps(c, d, steps);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1], (S{DiffOp::Equal, 1, 3, 1, 3}));
}

// Random sequences over a few symbols (many repeats) or many (many unique
// items); b is sometimes an edited copy of a.
struct Generator {
    std::mt19937 rng;
    explicit Generator(unsigned seed) : rng(seed) {}

    std::uint32_t pick(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng); }

    Ids random(std::size_t len, std::uint32_t alphabet) {
        Ids v(len);
        for (auto& x : v) x = pick(alphabet);
        return v;
    }

    Ids edited(const Ids& a, std::uint32_t alphabet, std::size_t edits) {
        Ids b = a;
        for (std::size_t e = 0; e < edits; ++e) {
            const std::size_t at = b.empty() ? 0 : pick(static_cast<std::uint32_t>(b.size() + 1));
            switch (pick(3)) {
                case 0:
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), pick(alphabet));
                    break;
                case 1:
                    if (at < b.size()) b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
                default:
                    if (at < b.size()) b[at] = pick(alphabet);
            }
        }
        return b;
    }
};

TEST(SeqDiff, PropertyCompleteOrderedMatchingAndMinimal) {
    Generator g(20240601);
    for (int round = 0; round < 400; ++round) {
        const std::uint32_t alphabet = round % 4 == 0 ? 1000 : 1 + g.pick(6);
        Ids a = g.random(g.pick(70), alphabet);
        Ids b = round % 2 ? g.edited(a, alphabet, g.pick(12)) : g.random(g.pick(70), alphabet);
        SCOPED_TRACE(testing::Message() << "round " << round);
        const std::size_t shortest = a.size() + b.size() - 2 * lcs_length(a, b);
        EXPECT_EQ(check_steps(a, b, run(a, b, DiffAlgorithm::Myers, later())), shortest);
        EXPECT_GE(check_steps(a, b, run(a, b, DiffAlgorithm::Patience, later())), shortest);
    }
}

TEST(SeqDiff, LongerInputsStayShortestAfterSettingAsideUnmatchedItems) {
    // Long enough to set aside the items that do not occur on the other side.
    Generator g(77);
    for (int round = 0; round < 12; ++round) {
        const std::uint32_t alphabet = round % 3 == 0 ? 4 : (round % 3 == 1 ? 300 : 5000);
        Ids a = g.random(300 + g.pick(900), alphabet);
        Ids b = g.edited(a, alphabet, 5 + g.pick(120));
        SCOPED_TRACE(testing::Message() << "round " << round);
        const std::size_t shortest = a.size() + b.size() - 2 * lcs_length(a, b);
        EXPECT_EQ(check_steps(a, b, run(a, b, DiffAlgorithm::Myers, later())), shortest);
        check_steps(a, b, run(a, b, DiffAlgorithm::Patience, later()));
    }
}

TEST(SeqDiff, ExpiredDeadlineStillCoversEverything) {
    Generator g(5);
    for (int round = 0; round < 200; ++round) {
        const std::uint32_t alphabet = 1 + g.pick(round % 2 ? 8 : 400);
        Ids a = g.random(g.pick(300), alphabet);
        Ids b = g.edited(a, alphabet, g.pick(20));
        for (DiffAlgorithm algo : kBoth) {
            SCOPED_TRACE(testing::Message() << "round " << round << " algo " << int(algo));
            auto steps = run(a, b, algo, expired());
            check_steps(a, b, steps);
            // Only the common prefix and suffix are matched: at most one change.
            EXPECT_LE(steps.size(), 3u);
        }
    }
}

TEST(SeqDiff, DeadlinePassingMidwayStillCoversEverything) {
    // Far too much work for a millisecond: two unrelated runs over two symbols.
    Generator g(9);
    Ids a = g.random(200000, 2), b = g.random(200000, 2);
    for (DiffAlgorithm algo : kBoth) {
        auto steps = run(a, b, algo, diff_deadline_in(1ms));
        check_steps(a, b, steps);
    }
}

std::size_t cost_of(const Ids& a, const Ids& b, std::uint64_t exact_work, DiffReport* report = nullptr) {
    DiffOptions options;
    options.exact_work = exact_work;
    return check_steps(a, b, diff_ids(a, b, DiffAlgorithm::Myers, later(), report, options));
}

// Where being exact is cheap, Myers gives a shortest script. Unrelated runs
// over three kinds of item, as a stretch of code rewritten where blank lines
// and closing braces recur, are searched exactly at once. Long inputs are
// first diffed by the cut search alone, which here a lure leads astray: a
// block of a few unique items among many shared ones, swapped with a block
// of unique items only, has the cut at unique items keep the wrong block,
// at more than twice the edits. A search bounded by that script's length
// then finds a shorter one, and the exact diff follows.
TEST(SeqDiff, MyersIsShortestWhereTheExactSearchIsCheap) {
    std::mt19937 rng(2);
    Ids a(450), b(450);
    for (auto& x : a) x = rng() % 3;
    for (auto& x : b) x = rng() % 3;
    DiffReport report;
    EXPECT_EQ(cost_of(a, b, kDiffExactScaled, &report), a.size() + b.size() - 2 * lcs_length(a, b));
    EXPECT_EQ(report.bounded_splits, 0u);
    EXPECT_FALSE(report.deadline_hit);
    EXPECT_LT(report.search_work, diff_exact_work(a.size() + b.size()));

    Generator g(7);
    const auto edited = [&](const Ids& v, int edits) { return g.edited(v, 4, static_cast<std::size_t>(edits)); };
    const Ids r1 = g.random(8000, 4), r2 = g.random(8000, 4);
    Ids unique_only, few_unique;
    for (std::uint32_t i = 0; i < 300; ++i) unique_only.push_back(1000 + i);
    for (std::uint32_t i = 0; i < 1600; ++i) few_unique.push_back(i % 16 == 0 ? 5000 + i : 20 + g.pick(4));
    const auto join = [](std::initializer_list<Ids> parts) {
        Ids out;
        for (const Ids& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const Ids x = join({r1, unique_only, few_unique, r2});
    const Ids y = join({edited(r1, 700), few_unique, unique_only, edited(r2, 700)});
    const std::size_t shortest = test::shortest_edits(x, y);
    DiffReport cut_report;
    EXPECT_GT(cost_of(x, y, 0, &cut_report), 2 * shortest);
    EXPECT_GT(cut_report.bounded_splits, 0u);
    EXPECT_EQ(cost_of(x, y, kDiffExactScaled), shortest);
}

// Versions of a body of code-like text: functions with the lines sources
// repeat (blank lines, braces, returns) among mostly unique ones, whole
// modules dropped and added, functions dropped, added, moved and rewritten.
class CodeText {
public:
    explicit CodeText(unsigned seed) : rng_(seed) {}

    using Function = std::vector<std::string>;
    using Module = std::vector<Function>;

    std::vector<Module> modules(int count) {
        std::vector<Module> out;
        for (int k = 0; k < count; ++k) out.push_back(module());
        return out;
    }

    // The next version, `churn` setting how much changes (percent).
    std::vector<Module> next(const std::vector<Module>& old, unsigned churn) {
        std::vector<Module> out;
        for (const Module& m : old) {
            if (pick(100) < churn / 2) continue;
            if (pick(100) < churn / 2) out.push_back(module());
            Module n;
            Function moved;
            for (const Function& f : m) {
                const unsigned roll = pick(100);
                if (roll < churn / 4) continue;
                if (roll < churn / 2) n.push_back(function());
                const bool rewritten = pick(100) < churn;
                Function nf;
                for (const std::string& line : f) {
                    if (rewritten && pick(3) == 0) nf.push_back(statement());
                    else if (pick(100) >= 2) nf.push_back(line);
                }
                if (pick(100) < 3) moved = nf;
                else n.push_back(nf);
            }
            if (!moved.empty()) n.push_back(moved);
            out.push_back(n);
        }
        return out;
    }

    static std::vector<std::string> lines(const std::vector<Module>& modules) {
        std::vector<std::string> out;
        for (const Module& m : modules)
            for (const Function& f : m) out.insert(out.end(), f.begin(), f.end());
        return out;
    }

private:
    unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }

    std::string statement() {
        static const char* common[] = {"", "}", "{", "return;", "break;", "} else {", "return 0;", "return nullptr;",
                                       "continue;", "default:", "#endif", "*/"};
        static const char* shapes[] = {"if (%s == nullptr) {", "%s = %s + 1;", "for (auto& %s : %s) {",
                                       "return %s;", "%s(%s);", "const auto %s = %s();", "if (!%s) return;",
                                       "%s.push_back(%s);", "while (%s < %s) {", "case %s:"};
        std::string s(4 * (1 + pick(3)), ' ');
        if (pick(4) == 0) return s + common[pick(12)];
        std::string shape = shapes[pick(10)];
        for (std::size_t at; (at = shape.find("%s")) != std::string::npos;)
            shape.replace(at, 2, fmt::format("v{}", pick(300)));
        return s + shape;
    }
    Function function() {
        Function f{fmt::format("int f{}(int a{}) {{", names_++, pick(5))};
        for (unsigned k = 2 + pick(30); k > 0; --k) f.push_back(statement());
        f.push_back("}");
        f.push_back("");
        return f;
    }
    Module module() {
        Module m;
        for (unsigned k = 5 + pick(40); k > 0; --k) m.push_back(function());
        return m;
    }

    std::mt19937 rng_;
    int names_ = 0;
};

// Past the exact work, the cut search alone stays within 1% of a shortest
// script on such versions (a cut at the furthest point of each bounded
// search gave 30% to 130% more edits on these), and with the exact work it
// is exact, as they are cheap to diff exactly.
TEST(SeqDiff, CutSearchStaysNearShortestOnVersionsOfCode) {
    struct Case {
        unsigned seed, churn;
    } cases[] = {{2, 25}, {3, 35}, {6, 25}, {7, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " churn " << c.churn);
        CodeText gen(c.seed);
        const auto v1 = gen.modules(20);
        const auto v2 = gen.next(v1, c.churn);
        const std::vector<std::string> left = CodeText::lines(v1), right = CodeText::lines(v2);
        Interner<std::string> interner(left.size() + right.size());
        Ids a, b;
        for (const std::string& l : left) a.push_back(interner.intern(l));
        for (const std::string& l : right) b.push_back(interner.intern(l));
        const std::size_t shortest = test::shortest_edits(a, b);
        DiffReport report;
        const std::size_t cut = cost_of(a, b, 0, &report);
        EXPECT_GT(report.bounded_splits, 0u);
        EXPECT_LE(static_cast<double>(cut), 1.01 * static_cast<double>(shortest));
        EXPECT_EQ(cost_of(a, b, kDiffExactScaled), shortest);
    }
}

// Inputs that make an unbounded search explore nearly every diagonal. The
// cut search must end them with a valid script close to a shortest one (the
// quadratic LCS is the reference), without relying on the deadline. These
// are small enough to diff exactly within the exact work, so they are run
// with none, as much larger ones would be once it is spent.
TEST(SeqDiff, PathologicalInputsEndCloseToShortestWithoutTheDeadline) {
    Generator g(2026);
    struct Case {
        const char* name;
        Ids a, b;
        bool bounded;  // the cost bound must have cut some search short
    };
    std::vector<Case> cases;
    {
        // No item occurs once: every value four times, in two shuffles.
        Ids a(4000);
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint32_t>(i % 1000);
        Ids b = a;
        std::shuffle(a.begin(), a.end(), g.rng);
        std::shuffle(b.begin(), b.end(), g.rng);
        cases.push_back({"no unique item", a, b, true});
    }
    {
        // A shuffle of code-like lines: mostly unique, a tenth from six common ones.
        Ids a(4000);
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = g.pick(10) == 0 ? g.pick(6) : static_cast<std::uint32_t>(100 + i);
        Ids b = a;
        std::shuffle(b.begin(), b.end(), g.rng);
        cases.push_back({"shuffled", a, b, true});
    }
    {
        Ids a(4000), b(4000);
        for (std::size_t i = 0; i < a.size(); ++i) {
            a[i] = static_cast<std::uint32_t>(i);
            b[i] = static_cast<std::uint32_t>(a.size() + i);
        }
        cases.push_back({"all different", a, b, false});
    }
    {
        // Few kinds of item, nearly every third edited: long snakes between
        // edits, more of them than a bounded search sees past.
        Ids a = g.random(8000, 40);
        cases.push_back({"few kinds, edited", a, g.edited(a, 40, 3000), true});
    }
    for (const Case& c : cases) {
        const std::size_t shortest = c.a.size() + c.b.size() - 2 * lcs_length(c.a, c.b);
        for (DiffAlgorithm algo : kBoth) {
            SCOPED_TRACE(testing::Message() << c.name << " algo " << int(algo));
            DiffReport report;
            DiffOptions options;
            options.exact_work = 0;
            const auto steps = diff_ids(c.a, c.b, algo, later(), &report, options);
            const std::size_t cost = check_steps(c.a, c.b, steps);
            EXPECT_FALSE(report.deadline_hit);
            EXPECT_GE(cost, shortest);
            EXPECT_LE(static_cast<double>(cost), 1.05 * static_cast<double>(shortest));
            if (algo == DiffAlgorithm::Myers) {
                EXPECT_EQ(report.bounded_splits > 0, c.bounded);
            }
        }
    }
}

TEST(SeqDiff, BoundedSearchDeepOnLongUnlikeInputs) {
    // Long, unrelated and over two symbols: many lopsided bounded splits.
    Generator g(31);
    const Ids a = g.random(300000, 2), b = g.random(300000, 2);
    DiffReport report;
    const auto steps = diff_ids(a, b, DiffAlgorithm::Myers, later(), &report);
    const std::size_t cost = check_steps(a, b, steps);
    EXPECT_FALSE(report.deadline_hit);
    EXPECT_GT(report.bounded_splits, 0u);
    // Two random binary strings share far more than a third of their length.
    EXPECT_LT(cost, a.size() + b.size() - 2 * (a.size() / 3));

    // Unrelated bytes, as two different binaries of the aligned byte view.
    std::vector<std::uint8_t> x(400000), y(400000);
    for (auto& v : x) v = static_cast<std::uint8_t>(g.pick(256));
    for (auto& v : y) v = static_cast<std::uint8_t>(g.pick(256));
    DiffReport bytes_report;
    check_steps(x, y, diff_bytes(x, y, DiffAlgorithm::Myers, later(), &bytes_report));
    EXPECT_FALSE(bytes_report.deadline_hit);
    EXPECT_GT(bytes_report.bounded_splits, 0u);
}

TEST(SeqDiff, SparseIdsGiveTheSameDiffAsDenseOnes) {
    Generator g(11);
    Ids a = g.random(400, 30), b = g.edited(a, 30, 40);
    Ids sa = a, sb = b;
    for (auto& x : sa) x = 0xFFFF0000u + x * 977u;
    for (auto& x : sb) x = 0xFFFF0000u + x * 977u;
    for (DiffAlgorithm algo : kBoth) EXPECT_EQ(run(a, b, algo, later()), run(sa, sb, algo, later()));
}

TEST(SeqDiff, BytesAndGenericItems) {
    std::vector<std::uint8_t> x{1, 2, 3, 4}, y{1, 3, 4, 5};
    auto bs = diff_bytes(x, y, DiffAlgorithm::Myers, later());
    EXPECT_EQ(check_steps(x, y, bs), 2u);

    std::vector<std::string> a{"fn", "{", "one", "}", "fn", "{", "two", "}"};
    std::vector<std::string> b{"fn", "{", "two", "}"};
    auto steps = diff_items(std::span<const std::string>(a), std::span<const std::string>(b), DiffAlgorithm::Patience,
                            later());
    EXPECT_EQ(check_steps(a, b, steps), 4u);

    struct Row {
        std::string key;
        int payload;
        bool operator==(const Row& o) const { return key == o.key; }
    };
    std::vector<Row> ra{{"k1", 1}, {"k2", 2}, {"k3", 3}}, rb{{"k1", 9}, {"k3", 8}};
    auto rs = diff_items_by(std::span<const Row>(ra), std::span<const Row>(rb),
                            [](const Row& r) { return std::string_view(r.key); }, DiffAlgorithm::Myers, later());
    std::vector<DiffStep> want{{DiffOp::Equal, 0, 1, 0, 1}, {DiffOp::Delete, 1, 1, 1, 0}, {DiffOp::Equal, 2, 1, 1, 1}};
    EXPECT_EQ(rs, want);
}

// Flags in, flags out: '.' is the blank item where blank items count.
TEST(CompactChanges, RunsSlideToJoinOrToEndOnABlank) {
    struct Case {
        const char* name;
        std::string a, b;
        std::string fa, fb;          // as diffed
        std::string want_a, want_b;  // after sliding
        bool blanks;
    } cases[] = {
        {"a deleted blank joins the inserted line after the blank it equals", "x..y", "x.ty", "0100", "0010", "0010",
         "0010", false},
        {"a run slides over its equal to join the next run", "ABBCD", "ABD", "01010", "000", "00110", "000", false},
        {"with nothing to join it goes as far down as it can", "xaay", "xay", "0100", "000", "0010", "000", false},
        {"it ends on a blank line rather than lowest", "x.zy", "x.z.zy", "0000", "011000", "0000", "001100", true},
        {"without blanks it goes lowest", "x.zy", "x.z.zy", "0000", "011000", "0000", "000110", false},
        {"joining the other side beats ending on a blank", "x..y", "x.ty", "0100", "0010", "0010", "0010", true},
        {"a run that cannot slide stays", "abc", "axc", "010", "010", "010", "010", true},
    };
    const auto flags = [](const std::string& f) {
        std::vector<std::uint8_t> out;
        for (char c : f) out.push_back(c == '1');
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ids a = ids(c.a), b = ids(c.b);
        std::vector<std::uint8_t> fa = flags(c.fa), fb = flags(c.fb);
        const auto changes = [](const std::vector<std::uint8_t>& f) { return std::count(f.begin(), f.end(), 1); };
        const auto before_a = changes(fa), before_b = changes(fb);
        std::function<bool(std::uint32_t)> blank;
        if (c.blanks) blank = [](std::uint32_t id) { return id == '.'; };
        compact_changes(a, b, fa, fb, blank);
        EXPECT_EQ(fa, flags(c.want_a));
        EXPECT_EQ(fb, flags(c.want_b));
        EXPECT_EQ(changes(fa), before_a);
        EXPECT_EQ(changes(fb), before_b);
        check_steps(a, b, steps_from_flags(fa, fb));
    }
}

TEST(CompactChanges, DiffsComeOutCompactedAndAsShort) {
    // Myers matches the first blank with the blank, leaving two hunks before
    // sliding.
    const Ids a = ids("x..y"), b = ids("x.ty");
    using S = DiffStep;
    const std::vector<DiffStep> want = {S{DiffOp::Equal, 0, 2, 0, 2}, S{DiffOp::Replace, 2, 1, 2, 1},
                                        S{DiffOp::Equal, 3, 1, 3, 1}};
    for (DiffAlgorithm algo : kBoth) EXPECT_EQ(run(a, b, algo, later()), want) << int(algo);

    // Random pairs over few symbols: sliding keeps every script valid, as
    // short, and never leaves a run that could still join its neighbour.
    Generator g(404);
    for (int round = 0; round < 300; ++round) {
        const std::uint32_t alphabet = 1 + g.pick(4);
        Ids x = g.random(g.pick(60), alphabet);
        Ids y = g.edited(x, alphabet, g.pick(10));
        SCOPED_TRACE(testing::Message() << "round " << round);
        const std::size_t shortest = x.size() + y.size() - 2 * lcs_length(x, y);
        const auto steps = run(x, y, DiffAlgorithm::Myers, later());
        EXPECT_EQ(check_steps(x, y, steps), shortest);
        // A one-sided run [from, to) could cross the `len` equal items after
        // it (or before it) when each item it would take equals the one it
        // would leave.
        const auto crosses_down = [](const Ids& v, std::size_t from, std::size_t to, std::size_t len) {
            for (std::size_t k = 0; k < len; ++k)
                if (v[from + k] != v[to + k]) return false;
            return true;
        };
        const auto crosses_up = [](const Ids& v, std::size_t from, std::size_t to, std::size_t len) {
            for (std::size_t k = 1; k <= len; ++k)
                if (v[from - k] != v[to - k]) return false;
            return true;
        };
        for (std::size_t s = 1; s + 1 < steps.size(); ++s) {
            if (steps[s].op != DiffOp::Equal) continue;
            const DiffStep& before = steps[s - 1];
            const DiffStep& after = steps[s + 1];
            const std::size_t len = steps[s].old_len;
            if (before.op == DiffOp::Delete) {
                EXPECT_FALSE(crosses_down(x, before.old_index, after.old_index - len, len)) << "step " << s;
            }
            if (before.op == DiffOp::Insert) {
                EXPECT_FALSE(crosses_down(y, before.new_index, after.new_index - len, len)) << "step " << s;
            }
            if (after.op == DiffOp::Delete) {
                EXPECT_FALSE(crosses_up(x, after.old_index, after.old_index + after.old_len, len)) << "step " << s;
            }
            if (after.op == DiffOp::Insert) {
                EXPECT_FALSE(crosses_up(y, after.new_index, after.new_index + after.new_len, len)) << "step " << s;
            }
        }
    }
}

TEST(Interner, DenseIdsInOrderOfFirstSight) {
    Interner<std::string> in(2);
    std::vector<std::uint32_t> got;
    for (int i = 0; i < 5000; ++i) got.push_back(in.intern(fmt::format("k{}", i % 3000)));
    EXPECT_EQ(in.size(), 3000u);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(got[i], static_cast<std::uint32_t>(i % 3000));
    EXPECT_EQ(in.key(1234), "k1234");

    // Streamed views, through the growths that the share of distinct keys
    // steers: mostly distinct keys at first, then mostly repeats.
    std::vector<std::string> texts;
    for (int i = 0; i < 200000; ++i) texts.push_back(fmt::format("k{}", i < 50000 ? i : (i * 7) % 60000));
    Interner<std::string_view> views(texts.size());
    std::vector<std::uint32_t> ids(texts.size());
    std::size_t at = 0;
    views.intern_stream(texts.size(), [&] { return std::string_view(texts[at++]); }, ids.data());
    EXPECT_EQ(views.size(), 60000u);
    std::vector<std::uint32_t> first(60000, UINT32_MAX);
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(views.key(ids[i]), texts[i]) << i;
        const std::uint32_t k = static_cast<std::uint32_t>(std::stoul(texts[i].substr(1)));
        if (first[k] == UINT32_MAX) {
            first[k] = ids[i];
            ASSERT_EQ(ids[i], next++) << i;  // in order of first sight
        }
        ASSERT_EQ(ids[i], first[k]) << i;
    }
}

TEST(StepsFromFlags, InconsistentFlagsStillCoverBothSides) {
    std::vector<std::uint8_t> fa{0, 0, 0}, fb{0, 1};
    auto steps = steps_from_flags(fa, fb);
    std::size_t i = 0, j = 0;
    for (const auto& s : steps) {
        EXPECT_EQ(s.old_index, i);
        EXPECT_EQ(s.new_index, j);
        i += s.old_len;
        j += s.new_len;
    }
    EXPECT_EQ(i, 3u);
    EXPECT_EQ(j, 2u);
}

}  // namespace
}  // namespace miravel
