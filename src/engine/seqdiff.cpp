#include "engine/seqdiff.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

namespace miravel {

namespace {

using Index = std::ptrdiff_t;

// Reading the clock costs tens of nanoseconds; look at it once per batch of
// work rather than at every step.
class Budget {
public:
    explicit Budget(DiffDeadline deadline) : deadline_(deadline), expired_(DiffClock::now() >= deadline) {}

    bool expired() const { return expired_; }

    bool spend(std::uint64_t work) {
        if (expired_) return true;
        work_ += work + 1;
        if (work_ >= kBatch) {
            work_ = 0;
            expired_ = DiffClock::now() >= deadline_;
        }
        return expired_;
    }

private:
    static constexpr std::uint64_t kBatch = 1 << 14;
    DiffDeadline deadline_;
    bool expired_;
    std::uint64_t work_ = 0;
};

// Furthest-reaching points per diagonal, for diagonals center-half ..
// center+half, with, once snapshots are taken, the diagonal each point's
// path stood on at the latest one. Grows with the number of edits explored,
// not with the sequences' lengths; entries are not initialised, callers only
// read diagonals they wrote in the same search.
class Frontier {
public:
    void reset(Index center) {
        center_ = center;
        if (x_.empty()) {
            x_.resize(2 * 64 + 1);
            from_.resize(2 * 64 + 1);
        }
        half_ = static_cast<Index>((x_.size() - 1) / 2);
        snaps_ = 0;
    }

    void ensure(Index half) {
        if (half <= half_) return;
        const Index grown = std::max(half, half_ * 2);
        grow(x_, grown);
        grow(from_, grown);
        half_ = grown;
    }

    // Indexed by diagonal, valid for the diagonals ensure() covers.
    Index* x() { return x_.data() + (half_ - center_); }
    Index* from() { return from_.data() + (half_ - center_); }

    // Records the points of diagonals lo, lo+2 .. hi as they stand after
    // round `round`; from then on each path's origin is its diagonal here.
    void snapshot(Index round, Index lo, Index hi) {
        if (snaps_ == shots_.size()) shots_.emplace_back();
        Shot& s = shots_[snaps_++];
        s.round = round;
        s.lo = lo;
        s.xs.clear();
        s.links.clear();
        Index* px = x();
        Index* pf = from();
        for (Index k = lo; k <= hi; k += 2) {
            s.xs.push_back(px[k]);
            s.links.push_back(pf[k]);
            pf[k] = k;
        }
    }

    std::size_t snapshots() const { return snaps_; }
    Index snapshot_round(std::size_t j) const { return shots_[j].round; }

    // Where the path now on diagonal k stood at snapshot j: its diagonal and x.
    void origin(Index k, std::size_t j, Index& ok, Index& ox) {
        Index o = from()[k];
        for (std::size_t s = snaps_ - 1; s > j; --s) o = shots_[s].links[static_cast<std::size_t>((o - shots_[s].lo) / 2)];
        ok = o;
        ox = shots_[j].xs[static_cast<std::size_t>((o - shots_[j].lo) / 2)];
    }

private:
    struct Shot {
        Index round = 0, lo = 0;
        std::vector<Index> xs, links;
    };

    void grow(std::vector<Index>& v, Index grown) {
        tmp_.resize(static_cast<std::size_t>(2 * grown + 1));
        std::copy(v.begin(), v.begin() + (2 * half_ + 1), tmp_.begin() + (grown - half_));
        v.swap(tmp_);
    }

    std::vector<Index> x_, from_, tmp_;
    std::vector<Shot> shots_;
    std::size_t snaps_ = 0;
    Index center_ = 0;
    Index half_ = 0;
};

// Below this size a Myers range is not reduced first: counting costs more
// than it saves.
constexpr std::size_t kReduceMin = 64;

// The rounds a bounded middle-snake search may explore: about kCutWork over
// the range's length, within [kLeastCost, kMostCost]. A search that finds no
// middle snake within them costs about the bound squared, and the cut after
// it moves the range's ends in by about half the bound each, so a range of
// unlike items costs about its length times the bound.
constexpr Index kCutWork = Index{1} << 26;
constexpr Index kLeastCost = 16;
constexpr Index kMostCost = 1024;

// The unique items a range is cut at are at least this many items apart,
// so each gap is large enough for its own search to see past a wrong
// anchor the chain might hold.
constexpr Index kAnchorGap = 1024;

// How far an anchor's run of equal items is followed each way.
constexpr Index kRunLook = 16;

// Gaps between anchors nest at most this deep as diffs of their own.
constexpr int kMostDepth = 32;

// Ranges at least this long are first diffed without exact searches; an
// exact diff follows only when that script's length says it is affordable.
constexpr Index kPlanMin = 16384;

Index cost_for(Index length) {
    return std::clamp<Index>(kCutWork / std::max<Index>(length, 1), kLeastCost, kMostCost);
}

// About what an exact diff of a range of `length` items costs, in steps of
// search, when its shortest script has `edits` edits: its first search
// explores about (edits / 2)^2 diagonals and those below it about as many
// together, plus the snakes walked on each level (measured on real texts).
std::uint64_t exact_cost(Index edits, Index length) {
    const auto e = static_cast<std::uint64_t>(edits);
    return e * e / 8 * 5 + 4 * static_cast<std::uint64_t>(length);
}

class Differ {
public:
    Differ(const std::uint32_t* a, const std::uint32_t* b, std::uint8_t* fa, std::uint8_t* fb, std::size_t alphabet,
           Budget& budget, std::uint64_t exact_work)
        : a_(a), b_(b), fa_(fa), fb_(fb), alphabet_(alphabet), budget_(budget), exact_work_(exact_work) {}

    // Myers on a range. `anchors`: the range may hold items unique on both
    // sides (Patience hands over the ranges that hold none).
    void myers(std::size_t alo, std::size_t ahi, std::size_t blo, std::size_t bhi, bool anchors = true) {
        myers_range(a_ + alo, static_cast<Index>(ahi - alo), b_ + blo, static_cast<Index>(bhi - blo), fa_ + alo,
                    fb_ + blo, anchors);
    }

    // Patience: the items unique on both sides of a range, matched along the
    // longest increasing subsequence, split the range into gaps handled the
    // same way; a gap without such items goes to Myers.
    void patience(std::size_t alo, std::size_t ahi, std::size_t blo, std::size_t bhi) {
        struct Range {
            std::size_t alo, ahi, blo, bhi;
        };
        std::vector<Range> work{{alo, ahi, blo, bhi}};
        while (!work.empty()) {
            Range r = work.back();
            work.pop_back();
            while (r.alo < r.ahi && r.blo < r.bhi && a_[r.alo] == b_[r.blo]) {
                fa_[r.alo++] = 0;
                fb_[r.blo++] = 0;
            }
            while (r.alo < r.ahi && r.blo < r.bhi && a_[r.ahi - 1] == b_[r.bhi - 1]) {
                fa_[--r.ahi] = 0;
                fb_[--r.bhi] = 0;
            }
            if (r.alo == r.ahi || r.blo == r.bhi) continue;
            // Past the deadline the ranges still waiting keep their common ends.
            if (budget_.spend((r.ahi - r.alo) + (r.bhi - r.blo))) continue;

            unique_chain(a_ + r.alo, r.ahi - r.alo, b_ + r.blo, r.bhi - r.blo);
            if (chain_.empty()) {
                myers(r.alo, r.ahi, r.blo, r.bhi, false);
                continue;
            }
            std::size_t pa = r.alo, pb = r.blo;
            for (std::uint32_t t : chain_) {
                const std::size_t i = r.alo + anchor_a_[t], j = r.blo + anchor_b_[t];
                if (pa < i && pb < j) work.push_back({pa, i, pb, j});
                fa_[i] = 0;
                fb_[j] = 0;
                pa = i + 1;
                pb = j + 1;
            }
            if (pa < r.ahi && pb < r.bhi) work.push_back({pa, r.ahi, pb, r.bhi});
        }
    }

    std::uint64_t bounded_splits() const { return bounded_splits_; }
    std::uint64_t search_work() const { return searched_; }

private:
    enum class Snake { Found, Bounded, Stuck };
    // Bounded: at most the range's cost bound of rounds. Exact: unbounded
    // while exact work is left, charged to it. Verify: bounded, but charged
    // to the exact work (it checks that a script is shortest).
    enum class Mode { Bounded, Exact, Verify };

    // Where a range is split: one or two points on a path through it, in order.
    struct Cut {
        Index x[2] = {0, 0}, y[2] = {0, 0};
        int count = 0;
        void add(Index px, Index py) {
            x[count] = px;
            y[count] = py;
            ++count;
        }
    };

    // A range of a Myers diff waiting on the stack.
    struct Piece {
        Index x, n, y, m;
        Index cost;   // rounds a bounded search may explore
        Index plain;  // length of the smallest enclosing range found without unique items
    };

    static constexpr Index kNever = std::numeric_limits<Index>::max();

    // Common prefix and suffix first, then the items that do not occur on
    // the other side are set aside (they can never match, so a shortest
    // script of what remains is a shortest script of the whole), then the
    // diff of what remains.
    void myers_range(const std::uint32_t* A, Index N, const std::uint32_t* B, Index M, std::uint8_t* fa,
                     std::uint8_t* fb, bool anchors) {
        trim(A, N, B, M, fa, fb);
        if (N == 0 || M == 0 || budget_.expired()) return;

        if (static_cast<std::size_t>(N + M) >= kReduceMin) {
            tally(A, N, B, M, false);
            // The kept items, in buffers left uninitialised; their flags are
            // marked 2 meanwhile, to be filled in from the diff of the rest.
            const std::unique_ptr<std::uint32_t[]> ra(new std::uint32_t[static_cast<std::size_t>(N)]);
            const std::unique_ptr<std::uint32_t[]> rb(new std::uint32_t[static_cast<std::size_t>(M)]);
            Index keep_a = 0, keep_b = 0;
            for (Index i = 0; i < N; ++i) {
                const bool keep = (tally_[A[i]] & 12) != 0;
                ra[static_cast<std::size_t>(keep_a)] = A[i];
                keep_a += keep;
                fa[i] = static_cast<std::uint8_t>(1 + keep);
            }
            for (Index j = 0; j < M; ++j) {
                const bool keep = (tally_[B[j]] & 3) != 0;
                rb[static_cast<std::size_t>(keep_b)] = B[j];
                keep_b += keep;
                fb[j] = static_cast<std::uint8_t>(1 + keep);
            }
            untally(A, N, B, M);
            if (keep_a < N || keep_b < M) {
                std::vector<std::uint8_t> rfa(static_cast<std::size_t>(keep_a), 1), rfb(static_cast<std::size_t>(keep_b), 1);
                solve(ra.get(), keep_a, rb.get(), keep_b, rfa.data(), rfb.data(), anchors);
                for (Index i = 0, r = 0; i < N; ++i)
                    if (fa[i] == 2) fa[i] = rfa[static_cast<std::size_t>(r++)];
                for (Index j = 0, r = 0; j < M; ++j)
                    if (fb[j] == 2) fb[j] = rfb[static_cast<std::size_t>(r++)];
                return;
            }
            std::fill(fa, fa + N, std::uint8_t{1});
            std::fill(fb, fb + M, std::uint8_t{1});
        }
        solve(A, N, B, M, fa, fb, anchors);
    }

    // The diff of a range whose flags are all set. A short range is diffed
    // exactly while exact work is left. A long one is first diffed without
    // exact searches, which real texts cut into small gaps at their unique
    // items and so is cheap; its script's length U bounds the shortest one.
    // When an exact diff of U edits is affordable, a search bounded at
    // (U - 1) / 2 rounds tells whether any script is shorter: the frontiers
    // meet by round ceil(D / 2) for a shortest script of D edits, and D has
    // the parity of U. If none is, the script stands, found shortest at a
    // fraction of an exact diff's cost; otherwise the exact diff starts
    // from the middle snake that search found.
    void solve(const std::uint32_t* A, Index N, const std::uint32_t* B, Index M, std::uint8_t* fa, std::uint8_t* fb,
               bool anchors) {
        if (planned_ || N + M < kPlanMin || exact_used_ >= exact_work_) {
            bisect(A, N, B, M, fa, fb, anchors, nullptr);
            return;
        }
        planned_ = true;
        bisect(A, N, B, M, fa, fb, anchors, nullptr);
        planned_ = false;
        if (budget_.expired()) return;
        Index edits = 0;
        for (Index i = 0; i < N; ++i) edits += fa[i];
        for (Index j = 0; j < M; ++j) edits += fb[j];
        if (edits <= std::abs(N - M) || exact_cost(edits, N + M) > exact_work_ - exact_used_) return;
        Cut cut;
        if (middle_snake(A, N, B, M, (edits - 1) / 2, Mode::Verify, cut) != Snake::Found) return;
        std::fill(fa, fa + N, std::uint8_t{1});
        std::fill(fb, fb + M, std::uint8_t{1});
        bisect(A, N, B, M, fa, fb, anchors, &cut);
    }

    // The items that occur once on each side of a range, matched along the
    // longest chain in order on both sides (patience sorting): their
    // positions in anchor_a_ and anchor_b_, the chain's entries in chain_,
    // which is empty when no item is unique on both sides.
    void unique_chain(const std::uint32_t* A, std::size_t n, const std::uint32_t* B, std::size_t m) {
        tally(A, static_cast<Index>(n), B, static_cast<Index>(m), true);
        std::vector<std::uint32_t>& ai = anchor_a_;
        std::vector<std::uint32_t>& bj = anchor_b_;
        std::vector<std::uint32_t>& tails = chain_;
        ai.clear();
        bj.clear();
        tails.clear();
        // Room for as many pairs as there can be: pages are only taken
        // as they fill, and no growth copies them.
        const std::size_t most = std::min(n, m);
        ai.reserve(most);
        bj.reserve(most);
        tails.reserve(most);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t id = A[i];
            if (tally_[id] == kOnceEach) {
                ai.push_back(static_cast<std::uint32_t>(i));
                bj.push_back(pos_b_[id]);
            }
        }
        untally(A, static_cast<Index>(n), B, static_cast<Index>(m));
        if (ai.empty()) return;

        // Longest increasing subsequence of bj (patience sorting).
        constexpr std::uint32_t kFirst = UINT32_MAX;  // no predecessor
        prev_.assign(ai.size(), kFirst);
        for (std::size_t t = 0; t < bj.size(); ++t) {
            // Mostly in order already: extending the longest run needs no search.
            if (!tails.empty() && bj[tails.back()] < bj[t]) {
                prev_[t] = tails.back();
                tails.push_back(static_cast<std::uint32_t>(t));
                continue;
            }
            auto it = std::lower_bound(tails.begin(), tails.end(), bj[t],
                                       [&](std::uint32_t idx, std::uint32_t v) { return bj[idx] < v; });
            if (it != tails.begin()) prev_[t] = *(it - 1);
            if (it == tails.end()) tails.push_back(static_cast<std::uint32_t>(t));
            else *it = static_cast<std::uint32_t>(t);
        }
        // The chain, read back from its last pair, is as long as the
        // tails and takes their place.
        for (std::uint32_t t = tails.back(), k = static_cast<std::uint32_t>(tails.size()); k-- > 0; t = prev_[t])
            tails[k] = t;
    }

    // tally_ of an id: how often it occurs on the old side, up to twice, in
    // bits 0-1, and on the new side in bits 2-3.
    static constexpr std::uint8_t kOnceEach = 1 | 4;

    // Counts the items of a range into tally_ and, with `positions`, notes
    // where each id of the new side last occurs.
    void tally(const std::uint32_t* A, Index N, const std::uint32_t* B, Index M, bool positions) {
        if (tally_.empty()) tally_.assign(alphabet_, 0);
        if (positions && pos_b_.empty()) pos_b_.assign(alphabet_, 0);
        std::uint8_t* t = tally_.data();
        for (Index i = 0; i < N; ++i) {
            std::uint8_t& c = t[A[i]];
            c = static_cast<std::uint8_t>(c + ((c & 3) < 2));
        }
        for (Index j = 0; j < M; ++j) {
            std::uint8_t& c = t[B[j]];
            c = static_cast<std::uint8_t>(c + (((c >> 2) & 3) < 2) * 4);
            if (positions) pos_b_[B[j]] = static_cast<std::uint32_t>(j);
        }
    }

    // Zeroes tally_ again: whole when the range is about as long as the
    // table, else item by item.
    void untally(const std::uint32_t* A, Index N, const std::uint32_t* B, Index M) {
        if (tally_.size() <= 2 * static_cast<std::size_t>(N + M)) {
            std::fill(tally_.begin(), tally_.end(), std::uint8_t{0});
            return;
        }
        for (Index i = 0; i < N; ++i) tally_[A[i]] = 0;
        for (Index j = 0; j < M; ++j) tally_[B[j]] = 0;
    }

    static void trim(const std::uint32_t*& A, Index& N, const std::uint32_t*& B, Index& M, std::uint8_t*& fa,
                     std::uint8_t*& fb) {
        Index p = 0;
        while (p < N && p < M && A[p] == B[p]) {
            fa[p] = 0;
            fb[p] = 0;
            ++p;
        }
        A += p;
        B += p;
        fa += p;
        fb += p;
        N -= p;
        M -= p;
        while (N > 0 && M > 0 && A[N - 1] == B[M - 1]) {
            fa[--N] = 0;
            fb[--M] = 0;
        }
    }

    // Whether an exact search of a range with at least `edits` edits would
    // outrun the exact work left: it explores about (edits / 2)^2 diagonals.
    bool beyond_exact(Index edits) const {
        const auto half = static_cast<std::uint64_t>(edits / 2);
        return exact_used_ >= exact_work_ || half * half > exact_work_ - exact_used_;
    }

    // Divide and conquer around middle snakes, on an explicit stack: bounded
    // splits can be lopsided, so the depth is not always logarithmic. With
    // `seed`, the range is first split at that middle snake.
    //
    // A search is Exact while the diff has exact work left and the range's
    // edits (at least the difference of its lengths) may fit in it, unless
    // this is the first diff of a planned range (see solve). Otherwise it is
    // bounded by the range's cost bound. A bounded search that finds no
    // middle snake cuts its range at the items unique on both sides, taken
    // along their longest chain in order and kAnchorGap apart: real texts
    // hold many such items, which mark where their blocks of shared items
    // align however many edits lie between, so each gap is near its own
    // shortest script, and small enough to diff on its own. A range without
    // such items is cut where the search's frontiers point (cut_at_origins).
    void bisect(const std::uint32_t* A0, Index N0, const std::uint32_t* B0, Index M0, std::uint8_t* fa0,
                std::uint8_t* fb0, bool anchors, const Cut* seed) {
        const Index cost0 = cost_for(N0 + M0);
        const Index plain0 = anchors ? kNever : N0 + M0;
        std::vector<Piece> stack;
        if (seed) {
            const Index sx = seed->x[0], sy = seed->y[0];
            stack.push_back({sx, N0 - sx, sy, M0 - sy, cost0, plain0});
            stack.push_back({0, sx, 0, sy, cost0, plain0});
        } else {
            stack.push_back({0, N0, 0, M0, cost0, plain0});
        }
        while (!stack.empty()) {
            const Piece r = stack.back();
            stack.pop_back();
            const std::uint32_t* A = A0 + r.x;
            const std::uint32_t* B = B0 + r.y;
            std::uint8_t* fa = fa0 + r.x;
            std::uint8_t* fb = fb0 + r.y;
            Index N = r.n, M = r.m;
            trim(A, N, B, M, fa, fb);
            if (N == 0 || M == 0 || budget_.expired()) continue;
            const Index ox = static_cast<Index>(A - A0), oy = static_cast<Index>(B - B0);
            if (N == 1 || M == 1) {
                single(A, N, B, M, fa, fb);
                continue;
            }
            const Mode mode = planned_ || beyond_exact(std::abs(N - M)) ? Mode::Bounded : Mode::Exact;
            Cut cut;
            const Snake found = middle_snake(A, N, B, M, r.cost, mode, cut);
            if (found == Snake::Stuck) continue;
            Index plain = r.plain;
            if (found == Snake::Bounded) {
                ++bounded_splits_;
                if (!budget_.expired() && 2 * (N + M) <= plain) {
                    unique_chain(A, static_cast<std::size_t>(N), B, static_cast<std::size_t>(M));
                    if (!chain_.empty()) {
                        cut_at_anchors(A, N, B, M, ox, oy, fa, fb, stack);
                        continue;
                    }
                    plain = N + M;
                }
            }
            // The pieces between the corners and the cut points that make
            // progress; the last piece goes first on the stack so the first
            // is done first.
            Index px[4] = {0, 0, 0, 0}, py[4] = {0, 0, 0, 0};
            int points = 1;
            for (int c = 0; c < cut.count; ++c) {
                const Index x = cut.x[c], y = cut.y[c];
                const bool ahead = x >= px[points - 1] && y >= py[points - 1] && x + y > px[points - 1] + py[points - 1];
                if (!ahead || x > N || y > M || (x == N && y == M)) continue;
                px[points] = x;
                py[points] = y;
                ++points;
            }
            if (points == 1) continue;  // no progress: leave it changed
            px[points] = N;
            py[points] = M;
            for (int p = points - 1; p >= 0; --p)
                stack.push_back({ox + px[p], px[p + 1] - px[p], oy + py[p], py[p + 1] - py[p], r.cost, plain});
        }
    }

    // Matches the anchors of chain_ kept kAnchorGap apart (at least one)
    // and diffs the gaps between them, each as a Myers diff of its own
    // (items whose matches went to other gaps are set aside first), or, too
    // deep in such gaps, as pieces of this range.
    void cut_at_anchors(const std::uint32_t* A, Index N, const std::uint32_t* B, Index M, Index ox, Index oy,
                        std::uint8_t* fa, std::uint8_t* fb, std::vector<Piece>& stack) {
        // Of the anchors between kAnchorGap and twice that beyond the last
        // one kept, the one in the longest run of equal items is kept: a
        // unique item that matches by chance, away from its true place,
        // mostly stands alone.
        const auto run = [&](Index i, Index j) {
            Index r = 1;
            for (Index k = 1; k <= kRunLook && i - k >= 0 && j - k >= 0 && A[i - k] == B[j - k]; ++k) ++r;
            for (Index k = 1; k <= kRunLook && i + k < N && j + k < M && A[i + k] == B[j + k]; ++k) ++r;
            return r;
        };
        std::size_t kept = 0;
        Index la = 0, lb = 0;  // where the last anchor kept is (the range's start at first)
        std::uint32_t best = 0;
        Index best_run = 0;  // 0: no candidate yet
        for (std::size_t q = 0; q < chain_.size();) {
            const std::uint32_t t = chain_[q];
            const Index i = anchor_a_[t], j = anchor_b_[t];
            const Index from_last = (i - la) + (j - lb);
            if (from_last < kAnchorGap) {
                ++q;
                continue;
            }
            if ((N - i) + (M - j) < kAnchorGap) break;
            if (best_run > 0 && from_last >= 2 * kAnchorGap) {
                chain_[kept++] = best;
                la = anchor_a_[best];
                lb = anchor_b_[best];
                best_run = 0;
                continue;  // this anchor again, from the new last one
            }
            if (best_run <= 2 * kRunLook) {  // a run followed to its limit is not outdone
                const Index r = run(i, j);
                if (r > best_run) best = t, best_run = r;
            }
            ++q;
        }
        if (best_run > 0) chain_[kept++] = best;
        if (kept == 0) chain_[kept++] = chain_[chain_.size() / 2];
        chain_.resize(kept);
        std::vector<Piece> gaps;
        Index pa = 0, pb = 0;
        const auto gap = [&](Index i, Index j) {
            if (pa < i || pb < j) gaps.push_back({pa, i - pa, pb, j - pb, cost_for((i - pa) + (j - pb)), kNever});
        };
        for (std::uint32_t t : chain_) {
            const Index i = anchor_a_[t], j = anchor_b_[t];
            gap(i, j);
            fa[i] = 0;
            fb[j] = 0;
            pa = i + 1;
            pb = j + 1;
        }
        gap(N, M);
        if (depth_ < kMostDepth) {
            ++depth_;
            for (const Piece& g : gaps) myers_range(A + g.x, g.n, B + g.y, g.m, fa + g.x, fb + g.y, true);
            --depth_;
            return;
        }
        for (auto it = gaps.rbegin(); it != gaps.rend(); ++it)
            stack.push_back({ox + it->x, it->n, oy + it->y, it->m, it->cost, it->plain});
    }

    // One item against many: it matches its first occurrence, if any.
    static void single(const std::uint32_t* A, Index N, const std::uint32_t* B, Index M, std::uint8_t* fa,
                       std::uint8_t* fb) {
        if (N == 1) {
            for (Index j = 0; j < M; ++j)
                if (B[j] == A[0]) {
                    fa[0] = 0;
                    fb[j] = 0;
                    return;
                }
        } else {
            for (Index i = 0; i < N; ++i)
                if (A[i] == B[0]) {
                    fa[i] = 0;
                    fb[0] = 0;
                    return;
                }
        }
    }

    // Frontier entries of diagonals that no path of the round reaches: far
    // outside any index, so one unsigned comparison rejects them (and any
    // neighbour of one) and no comparison with a reachable point passes.
    static constexpr Index kNoneF = std::numeric_limits<Index>::min() / 4;
    static constexpr Index kNoneB = std::numeric_limits<Index>::max() / 4;

    static bool below(Index v, Index limit) { return static_cast<std::size_t>(v) < static_cast<std::size_t>(limit); }

    // One round of the forward search: diagonals lo, lo+2 .. hi from the
    // previous round's [plo, phi]. True when a point overlaps the backward
    // frontier of the previous round (diagonals [blo, bhi]), given in cut.
    template <bool Track>
    bool forward_round(const std::uint32_t* A, Index N, const std::uint32_t* B, Index M, Index lo, Index hi,
                       Index plo, Index phi, bool check, Index blo, Index bhi, Index& snaked, Cut& cut) {
        Index* vx = vf_.x();
        Index* vo = vf_.from();
        const Index* bx = vb_.x();
        vx[plo - 2] = kNoneF;
        vx[phi + 2] = kNoneF;
        for (Index k = lo; k <= hi; k += 2) {
            const Index left = vx[k - 1], up = vx[k + 1];
            Index x = kNoneF, from = 0;
            if (below(left, N)) {
                x = left + 1;
                if constexpr (Track) from = vo[k - 1];
            }
            if (below(up - (k + 1), M) && up > x) {
                x = up;
                if constexpr (Track) from = vo[k + 1];
            }
            if (x != kNoneF) {
                Index y = x - k;
                const Index x0 = x;
                while (x < N && y < M && A[x] == B[y]) ++x, ++y;
                snaked += x - x0;
                if (check && k >= blo && k <= bhi && x >= bx[k]) {
                    cut.add(x, x - k);
                    return true;
                }
            }
            vx[k] = x;
            if constexpr (Track) vo[k] = from;
        }
        return false;
    }

    // The same backward from (N, M).
    template <bool Track>
    bool backward_round(const std::uint32_t* A, Index N, const std::uint32_t* B, Index M, Index lo, Index hi,
                        Index plo, Index phi, bool check, Index flo, Index fhi, Index& snaked, Cut& cut) {
        Index* vx = vb_.x();
        Index* vo = vb_.from();
        const Index* fx = vf_.x();
        vx[plo - 2] = kNoneB;
        vx[phi + 2] = kNoneB;
        for (Index k = lo; k <= hi; k += 2) {
            const Index right = vx[k + 1], down = vx[k - 1];
            Index x = kNoneB, from = 0;
            if (below(right - 1, N)) {
                x = right - 1;
                if constexpr (Track) from = vo[k + 1];
            }
            if (below(down - k, M) && down < x) {
                x = down;
                if constexpr (Track) from = vo[k - 1];
            }
            if (x != kNoneB) {
                Index y = x - k;
                const Index x0 = x;
                while (x > 0 && y > 0 && A[x - 1] == B[y - 1]) --x, --y;
                snaked += x0 - x;
                if (check && k >= flo && k <= fhi && fx[k] >= x) {
                    cut.add(x, x - k);
                    return true;
                }
            }
            vx[k] = x;
            if constexpr (Track) vo[k] = from;
        }
        return false;
    }

    // A point on a shortest edit path, found by searching from both ends at
    // once until the two frontiers meet on a diagonal (k = x - y). The search
    // explores at most `cost` rounds unless it is Exact and exact work is
    // left; if the frontiers have not met by then, or the deadline passed,
    // it ends Bounded with the cut to make.
    Snake middle_snake(const std::uint32_t* A, Index N, const std::uint32_t* B, Index M, Index cost, Mode mode,
                       Cut& cut) {
        const Index delta = N - M;
        const bool odd = (delta & 1) != 0;
        const Index max_d = (N + M + 1) / 2;
        vf_.reset(0);
        vb_.reset(delta);
        vf_.ensure(2);
        vb_.ensure(2);
        Index snaked = 0;  // items walked along snakes since the last round
        // Round 0: the snakes from both corners.
        {
            Index x = 0;
            while (x < N && x < M && A[x] == B[x]) ++x;
            vf_.x()[0] = x;
            Index bx = N;
            while (bx > 0 && bx - delta > 0 && A[bx - 1] == B[bx - 1 - delta]) --bx;
            vb_.x()[delta] = bx;
            if (delta == 0 && x >= bx) {
                cut.add(bx, bx);
                return Snake::Found;
            }
            snaked = x + (N - bx);
        }
        Index flo = 0, fhi = 0, blo = delta, bhi = delta;  // the last round's diagonals
        // Round of the next snapshot: only bounded searches cut where their
        // frontiers point (an exact one that runs out of work is cut where
        // its furthest point lies, far ahead after all those rounds).
        Index shot = mode == Mode::Bounded ? std::max<Index>(1, cost / 2) : kNever;
        const Index first_shot = shot;
        for (Index d = 1; d <= max_d; ++d) {
            const auto work = static_cast<std::uint64_t>(2 * d + snaked);
            const bool expired = budget_.spend(work);
            searched_ += work;
            if (mode != Mode::Bounded) exact_used_ += work;
            if (expired || (d > cost && (mode != Mode::Exact || exact_used_ > exact_work_))) {
                if (mode == Mode::Verify) return Snake::Bounded;
                if (expired || !cut_at_origins(N, M, d - 1, flo, fhi, blo, bhi, cut)) {
                    Index sx = 0, sy = 0;
                    furthest(N, M, flo, fhi, blo, bhi, sx, sy);
                    cut.add(sx, sy);
                }
                return Snake::Bounded;
            }
            snaked = 0;
            vf_.ensure(d + 2);
            vb_.ensure(d + 2);
            const bool track = d > first_shot;

            Index lo = -std::min(d, M), hi = std::min(d, N);
            if ((lo + d) & 1) ++lo;
            if ((hi + d) & 1) --hi;
            if (track ? forward_round<true>(A, N, B, M, lo, hi, flo, fhi, odd, blo, bhi, snaked, cut)
                      : forward_round<false>(A, N, B, M, lo, hi, flo, fhi, odd, blo, bhi, snaked, cut))
                return Snake::Found;
            flo = lo;
            fhi = hi;
            if (d == shot) vf_.snapshot(d, flo, fhi);

            lo = std::max(delta - d, -M);
            hi = std::min(delta + d, N);
            if ((lo - delta + d) & 1) ++lo;
            if ((hi - delta + d) & 1) --hi;
            if (track ? backward_round<true>(A, N, B, M, lo, hi, blo, bhi, !odd, flo, fhi, snaked, cut)
                      : backward_round<false>(A, N, B, M, lo, hi, blo, bhi, !odd, flo, fhi, snaked, cut))
                return Snake::Found;
            blo = lo;
            bhi = hi;
            if (d == shot) {
                vb_.snapshot(d, blo, bhi);
                shot *= 2;
            }
        }
        return Snake::Stuck;
    }

    // The cut of a search stopped after round `last`, where the frontiers
    // point. On each side the frontier point that got furthest (most items
    // matched for its edits) is followed back to where its path stood at a
    // snapshot taken at most half way, and the range is cut there: what the
    // search found after that snapshot is the look-ahead that chose the
    // path, but a point on its far edge, as the furthest point itself, is
    // often reached by a detour the rest of the range pays for. False when
    // no snapshot is old enough.
    bool cut_at_origins(Index N, Index M, Index last, Index flo, Index fhi, Index blo, Index bhi, Cut& cut) {
        const auto pick = [&](const Frontier& f) -> std::ptrdiff_t {
            std::ptrdiff_t j = -1;
            for (std::size_t s = 0; s < f.snapshots(); ++s)
                if (f.snapshot_round(s) <= last / 2) j = static_cast<std::ptrdiff_t>(s);
            return j;
        };
        const std::ptrdiff_t jf = pick(vf_), jb = pick(vb_);
        if (jf < 0 || jb < 0) return false;
        const Index* fx = vf_.x();
        const Index* bx = vb_.x();
        Index fbest = -1, fk = 0;
        for (Index k = flo; k <= fhi; k += 2)
            if (fx[k] >= 0 && 2 * fx[k] - k > fbest) fbest = 2 * fx[k] - k, fk = k;
        Index bbest = N + M + 1, bk = 0;
        for (Index k = blo; k <= bhi; k += 2)
            if (bx[k] <= N && 2 * bx[k] - k < bbest) bbest = 2 * bx[k] - k, bk = k;
        if (fbest < 0 || bbest > N + M) return false;
        Index okf = 0, oxf = 0, okb = 0, oxb = 0;
        vf_.origin(fk, static_cast<std::size_t>(jf), okf, oxf);
        vb_.origin(bk, static_cast<std::size_t>(jb), okb, oxb);
        const Index oyf = oxf - okf, oyb = oxb - okb;
        cut.add(oxf, oyf);
        if (oxb >= oxf && oyb >= oyf) cut.add(oxb, oyb);
        return true;
    }

    // The point of the last round that advanced furthest along x + y, forward
    // from the start or backward from the end, whichever went further.
    void furthest(Index N, Index M, Index flo, Index fhi, Index blo, Index bhi, Index& sx, Index& sy) {
        const Index* fx = vf_.x();
        const Index* bx = vb_.x();
        Index fbest = -1, fpx = 0, fk = 0;
        for (Index k = flo; k <= fhi; k += 2) {
            if (fx[k] >= 0 && 2 * fx[k] - k > fbest) {
                fbest = 2 * fx[k] - k;
                fpx = fx[k];
                fk = k;
            }
        }
        Index bbest = N + M + 1, bpx = N, bk = 0;
        for (Index k = blo; k <= bhi; k += 2) {
            if (bx[k] <= N && 2 * bx[k] - k < bbest) {
                bbest = 2 * bx[k] - k;
                bpx = bx[k];
                bk = k;
            }
        }
        const bool forward_ok = fbest > 0 && fbest < N + M;
        const bool backward_ok = bbest > 0 && bbest < N + M;
        if (forward_ok && (!backward_ok || fbest >= N + M - bbest)) {
            sx = fpx;
            sy = fpx - fk;
        } else if (backward_ok) {
            sx = bpx;
            sy = bpx - bk;
        } else {
            sx = 0;
            sy = 0;
        }
    }

    const std::uint32_t* a_;
    const std::uint32_t* b_;
    std::uint8_t* fa_;
    std::uint8_t* fb_;
    std::size_t alphabet_;
    Budget& budget_;
    std::vector<std::uint8_t> tally_;  // per id, zero between uses
    std::vector<std::uint32_t> pos_b_;
    std::vector<std::uint32_t> anchor_a_, anchor_b_, chain_, prev_;
    Frontier vf_, vb_;
    std::uint64_t exact_work_;
    std::uint64_t exact_used_ = 0;  // steps of Exact and Verify searches
    std::uint64_t searched_ = 0;
    std::uint64_t bounded_splits_ = 0;
    bool planned_ = false;  // inside the first, inexact diff of a planned range
    int depth_ = 0;         // gaps between anchors diffed inside one another
};

// Ids at most this far above the sequences' total length are used as they
// are for the per-id tables; sparser ids are renumbered first.
std::size_t dense_bound(std::size_t total) { return 4 * total + 1024; }

}  // namespace

std::uint64_t diff_exact_work(std::size_t items) { return kDiffExactBase + kDiffExactPerItem * items; }

std::vector<DiffStep> steps_from_flags(std::span<const std::uint8_t> old_changed,
                                       std::span<const std::uint8_t> new_changed) {
    std::vector<DiffStep> steps;
    const std::size_t n = old_changed.size(), m = new_changed.size();
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && !old_changed[i] && !new_changed[j]) {
            const std::size_t i0 = i, j0 = j;
            while (i < n && j < m && !old_changed[i] && !new_changed[j]) ++i, ++j;
            steps.push_back({DiffOp::Equal, i0, i - i0, j0, j - j0});
            continue;
        }
        const std::size_t i0 = i, j0 = j;
        while (i < n && old_changed[i]) ++i;
        while (j < m && new_changed[j]) ++j;
        // Unpaired unchanged items left on one side only (inconsistent flags)
        // are reported as changed rather than looping.
        if (i == n) j = m;
        if (j == m) i = n;
        const std::size_t a = i - i0, b = j - j0;
        const DiffOp op = a == 0 ? DiffOp::Insert : (b == 0 ? DiffOp::Delete : DiffOp::Replace);
        steps.push_back({op, i0, a, j0, b});
    }
    return steps;
}

void diff_ids_flags(std::span<const std::uint32_t> old_ids, std::span<const std::uint32_t> new_ids,
                    DiffAlgorithm algorithm, DiffDeadline deadline, std::span<std::uint8_t> old_changed,
                    std::span<std::uint8_t> new_changed, DiffReport* report, std::uint64_t exact_work) {
    Budget budget(deadline);
    const std::size_t n = old_ids.size(), m = new_ids.size();
    std::fill(old_changed.begin(), old_changed.end(), std::uint8_t{1});
    std::fill(new_changed.begin(), new_changed.end(), std::uint8_t{1});

    std::uint32_t max_id = 0;
    for (std::uint32_t v : old_ids) max_id = std::max(max_id, v);
    for (std::uint32_t v : new_ids) max_id = std::max(max_id, v);

    const std::uint32_t* a = old_ids.data();
    const std::uint32_t* b = new_ids.data();
    std::size_t alphabet = static_cast<std::size_t>(max_id) + 1;
    std::vector<std::uint32_t> ra, rb;
    // Only Patience and the reduction before Myers keep tables per id.
    const bool tables = algorithm == DiffAlgorithm::Patience || n + m >= kReduceMin;
    if (tables && alphabet > dense_bound(n + m)) {
        Interner<std::uint32_t> interner(n + m);
        ra.resize(n);
        rb.resize(m);
        for (std::size_t i = 0; i < n; ++i) ra[i] = interner.intern(old_ids[i]);
        for (std::size_t j = 0; j < m; ++j) rb[j] = interner.intern(new_ids[j]);
        a = ra.data();
        b = rb.data();
        alphabet = interner.size();
    }

    if (exact_work == kDiffExactScaled) exact_work = diff_exact_work(n + m);
    Differ differ(a, b, old_changed.data(), new_changed.data(), alphabet, budget, exact_work);
    if (algorithm == DiffAlgorithm::Patience) differ.patience(0, n, 0, m);
    else differ.myers(0, n, 0, m);
    if (report) {
        report->deadline_hit = budget.expired();
        report->bounded_splits = differ.bounded_splits();
        report->search_work = differ.search_work();
    }
}

std::vector<DiffStep> diff_ids(std::span<const std::uint32_t> old_ids, std::span<const std::uint32_t> new_ids,
                               DiffAlgorithm algorithm, DiffDeadline deadline, DiffReport* report,
                               const DiffOptions& options) {
    std::vector<std::uint8_t> fa(old_ids.size()), fb(new_ids.size());
    diff_ids_flags(old_ids, new_ids, algorithm, deadline, fa, fb, report, options.exact_work);
    compact_changes(old_ids, new_ids, fa, fb, options.blank);
    return steps_from_flags(fa, fb);
}

std::vector<DiffStep> diff_bytes(std::span<const std::uint8_t> old_bytes, std::span<const std::uint8_t> new_bytes,
                                 DiffAlgorithm algorithm, DiffDeadline deadline, DiffReport* report) {
    std::vector<std::uint32_t> a(old_bytes.begin(), old_bytes.end());
    std::vector<std::uint32_t> b(new_bytes.begin(), new_bytes.end());
    return diff_ids(a, b, algorithm, deadline, report);
}

}  // namespace miravel
