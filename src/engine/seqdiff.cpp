#include "engine/seqdiff.h"

#include <algorithm>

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
// center+half. Grows with the number of edits explored, not with the
// sequences' lengths; entries are not initialised, callers only read
// diagonals they wrote in the same search.
class Diagonals {
public:
    void reset(Index center) {
        center_ = center;
        if (v_.empty()) v_.resize(2 * 64 + 1);
        half_ = static_cast<Index>((v_.size() - 1) / 2);
    }

    void ensure(Index half) {
        if (half <= half_) return;
        Index grown = std::max(half, half_ * 2);
        tmp_.resize(static_cast<std::size_t>(2 * grown + 1));
        std::copy(v_.begin(), v_.begin() + (2 * half_ + 1), tmp_.begin() + (grown - half_));
        v_.swap(tmp_);
        half_ = grown;
    }

    Index& operator[](Index k) { return v_[static_cast<std::size_t>(k - center_ + half_)]; }

private:
    std::vector<Index> v_, tmp_;
    Index center_ = 0;
    Index half_ = 0;
};

// Below this size a Myers range is not reduced first: counting costs more
// than it saves.
constexpr std::size_t kReduceMin = 64;

// Once the exact work is spent, the cost bound of a middle-snake search is
// at least kMinCost unless the range is very long (then at least kLeastCost).
constexpr Index kMinCost = 128;
constexpr Index kCostWork = Index{1} << 26;
constexpr Index kLeastCost = 16;

class Differ {
public:
    Differ(const std::uint32_t* a, const std::uint32_t* b, std::uint8_t* fa, std::uint8_t* fb, std::size_t alphabet,
           Budget& budget, std::uint64_t exact_work)
        : a_(a), b_(b), fa_(fa), fb_(fb), alphabet_(alphabet), budget_(budget), exact_work_(exact_work) {}

    // Myers on a range: common prefix and suffix first, then the items that do
    // not occur on the other side are set aside (they can never match, so a
    // shortest script of what remains is a shortest script of the whole), then
    // divide and conquer around middle snakes.
    void myers(std::size_t alo, std::size_t ahi, std::size_t blo, std::size_t bhi) {
        const std::uint32_t* A = a_ + alo;
        const std::uint32_t* B = b_ + blo;
        std::uint8_t* fa = fa_ + alo;
        std::uint8_t* fb = fb_ + blo;
        Index N = static_cast<Index>(ahi - alo), M = static_cast<Index>(bhi - blo);
        trim(A, N, B, M, fa, fb);
        if (N == 0 || M == 0 || budget_.expired()) return;

        if (static_cast<std::size_t>(N + M) >= kReduceMin) {
            ensure_counts();
            for (Index j = 0; j < M; ++j) in_b_[B[j]] = 1;
            for (Index i = 0; i < N; ++i) in_a_[A[i]] = 1;
            Index keep_a = 0, keep_b = 0;
            for (Index i = 0; i < N; ++i) keep_a += in_b_[A[i]];
            for (Index j = 0; j < M; ++j) keep_b += in_a_[B[j]];
            if (keep_a < N || keep_b < M) {
                std::vector<std::uint32_t> ra, rb, ia, ib;
                ra.reserve(static_cast<std::size_t>(keep_a));
                ia.reserve(static_cast<std::size_t>(keep_a));
                rb.reserve(static_cast<std::size_t>(keep_b));
                ib.reserve(static_cast<std::size_t>(keep_b));
                for (Index i = 0; i < N; ++i)
                    if (in_b_[A[i]]) {
                        ra.push_back(A[i]);
                        ia.push_back(static_cast<std::uint32_t>(i));
                    }
                for (Index j = 0; j < M; ++j)
                    if (in_a_[B[j]]) {
                        rb.push_back(B[j]);
                        ib.push_back(static_cast<std::uint32_t>(j));
                    }
                clear_presence(A, N, B, M);
                std::vector<std::uint8_t> rfa(ra.size(), 1), rfb(rb.size(), 1);
                bisect(ra.data(), keep_a, rb.data(), keep_b, rfa.data(), rfb.data());
                for (std::size_t r = 0; r < ra.size(); ++r)
                    if (!rfa[r]) fa[ia[r]] = 0;
                for (std::size_t r = 0; r < rb.size(); ++r)
                    if (!rfb[r]) fb[ib[r]] = 0;
                return;
            }
            clear_presence(A, N, B, M);
        }
        bisect(A, N, B, M, fa, fb);
    }

    // Patience: the items unique on both sides of a range, matched along the
    // longest increasing subsequence, split the range into gaps handled the
    // same way; a gap without such items goes to Myers.
    void patience(std::size_t alo, std::size_t ahi, std::size_t blo, std::size_t bhi) {
        struct Range {
            std::size_t alo, ahi, blo, bhi;
        };
        std::vector<Range> work{{alo, ahi, blo, bhi}};
        std::vector<std::uint32_t> ai, bj, tails, prev;
        constexpr std::uint32_t kFirst = UINT32_MAX;  // no predecessor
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

            ensure_counts();
            ensure_positions();
            for (std::size_t i = r.alo; i < r.ahi; ++i) bump(in_a_[a_[i]]);
            for (std::size_t j = r.blo; j < r.bhi; ++j) {
                bump(in_b_[b_[j]]);
                pos_b_[b_[j]] = static_cast<std::uint32_t>(j);
            }
            ai.clear();
            bj.clear();
            // Room for as many pairs as there can be: pages are only taken
            // as they fill, and no growth copies them.
            const std::size_t most = std::min(r.ahi - r.alo, r.bhi - r.blo);
            ai.reserve(most);
            bj.reserve(most);
            tails.reserve(most);
            for (std::size_t i = r.alo; i < r.ahi; ++i) {
                const std::uint32_t id = a_[i];
                if (in_a_[id] == 1 && in_b_[id] == 1) {
                    ai.push_back(static_cast<std::uint32_t>(i));
                    bj.push_back(pos_b_[id]);
                }
            }
            for (std::size_t i = r.alo; i < r.ahi; ++i) in_a_[a_[i]] = 0;
            for (std::size_t j = r.blo; j < r.bhi; ++j) in_b_[b_[j]] = 0;

            if (ai.empty()) {
                myers(r.alo, r.ahi, r.blo, r.bhi);
                continue;
            }

            // Longest increasing subsequence of bj (patience sorting).
            tails.clear();
            prev.assign(ai.size(), kFirst);
            for (std::size_t t = 0; t < bj.size(); ++t) {
                // Mostly in order already: extending the longest run needs no search.
                if (!tails.empty() && bj[tails.back()] < bj[t]) {
                    prev[t] = tails.back();
                    tails.push_back(static_cast<std::uint32_t>(t));
                    continue;
                }
                auto it = std::lower_bound(tails.begin(), tails.end(), bj[t],
                                           [&](std::uint32_t idx, std::uint32_t v) { return bj[idx] < v; });
                if (it != tails.begin()) prev[t] = *(it - 1);
                if (it == tails.end()) tails.push_back(static_cast<std::uint32_t>(t));
                else *it = static_cast<std::uint32_t>(t);
            }
            // The chain, read back from its last pair, is as long as the
            // tails and takes their place.
            std::vector<std::uint32_t>& chain = tails;
            for (std::uint32_t t = tails.back(), k = static_cast<std::uint32_t>(tails.size()); k-- > 0; t = prev[t])
                chain[k] = t;

            std::size_t pa = r.alo, pb = r.blo;
            for (std::uint32_t t : chain) {
                const std::size_t i = ai[t], j = bj[t];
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
    static void bump(std::uint8_t& c) {
        if (c < 2) ++c;
    }

    void ensure_counts() {
        if (in_a_.empty()) {
            in_a_.assign(alphabet_, 0);
            in_b_.assign(alphabet_, 0);
        }
    }
    void ensure_positions() {
        if (pos_b_.empty()) pos_b_.assign(alphabet_, 0);
    }
    void clear_presence(const std::uint32_t* A, Index N, const std::uint32_t* B, Index M) {
        for (Index i = 0; i < N; ++i) in_a_[A[i]] = 0;
        for (Index j = 0; j < M; ++j) in_b_[B[j]] = 0;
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

    enum class Snake { Found, Bounded, Stuck };

    // Divide and conquer around middle snakes, on an explicit stack: bounded
    // splits can be lopsided, so the depth is not always logarithmic.
    void bisect(const std::uint32_t* A0, Index N0, const std::uint32_t* B0, Index M0, std::uint8_t* fa0,
                std::uint8_t* fb0) {
        const Index cost = cost_bound(N0 + M0);
        struct Range {
            Index x, n, y, m;
        };
        std::vector<Range> stack{{0, N0, 0, M0}};
        while (!stack.empty()) {
            const Range r = stack.back();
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
            Index sx = 0, sy = 0;
            const Snake found = middle_snake(A, N, B, M, cost, sx, sy);
            if (found == Snake::Stuck) continue;
            if (found == Snake::Bounded) ++bounded_splits_;
            if ((sx == 0 && sy == 0) || (sx == N && sy == M)) continue;  // no progress: leave it changed
            // The second half goes first on the stack so the first is done first.
            stack.push_back({ox + sx, N - sx, oy + sy, M - sy});
            stack.push_back({ox, sx, oy, sy});
        }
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

    // Once the exact work is spent, the number of edit rounds one middle-snake
    // search may explore before it settles for the furthest point reached:
    // about the square root of the range's length and at least kMinCost, but
    // less on very long ranges, so that the rest of the diff stays near
    // kCostWork steps (it is about the length times the bound, however unlike
    // the two sides are).
    static Index cost_bound(Index total) {
        Index root = 1;
        while (root * root < total) root *= 2;
        while (root * root > total) --root;
        const Index wanted = std::max<Index>(kMinCost, root);
        return std::max<Index>(kLeastCost, std::min<Index>(wanted, kCostWork / std::max<Index>(total, 1)));
    }

    // A point on a shortest edit path, found by searching from both ends at
    // once until the two frontiers meet on a diagonal (k = x - y). When the
    // diff has spent its exact work and this search has explored `cost` rounds
    // without meeting, or the deadline passed, the point is the furthest one
    // either frontier reached: it lies on a valid (not necessarily shortest)
    // path, so splitting there keeps the script valid.
    Snake middle_snake(const std::uint32_t* A, Index N, const std::uint32_t* B, Index M, Index cost, Index& sx,
                       Index& sy) {
        const Index delta = N - M;
        const bool odd = (delta & 1) != 0;
        const Index max_d = (N + M + 1) / 2;
        const Index none_f = -1;     // forward: diagonal not reachable
        const Index none_b = N + 1;  // backward: diagonal not reachable
        vf_.reset(0);
        vb_.reset(delta);
        Index flo = 1, fhi = 0, blo = 1, bhi = 0;  // previous rounds' ranges, empty at first
        Index snaked = 0;                          // items walked along snakes since the last round
        for (Index d = 0; d <= max_d; ++d) {
            const auto work = static_cast<std::uint64_t>(2 * d + snaked);
            const bool expired = budget_.spend(work);
            searched_ += work;
            if (expired || (d > cost && searched_ > exact_work_)) {
                if (d == 0) return Snake::Stuck;
                furthest(N, M, flo, fhi, blo, bhi, sx, sy);
                return Snake::Bounded;
            }
            snaked = 0;
            vf_.ensure(d + 1);
            vb_.ensure(d + 1);

            Index lo = -std::min(d, M), hi = std::min(d, N);
            if ((lo + d) & 1) ++lo;
            if ((hi + d) & 1) --hi;
            for (Index k = lo; k <= hi; k += 2) {
                Index x = none_f;
                if (d == 0) {
                    x = 0;
                } else {
                    if (k - 1 >= flo && k - 1 <= fhi) {
                        const Index p = vf_[k - 1];
                        if (p != none_f && p < N) x = p + 1;
                    }
                    if (k + 1 >= flo && k + 1 <= fhi) {
                        const Index p = vf_[k + 1];
                        if (p != none_f && p - (k + 1) < M && p > x) x = p;
                    }
                }
                if (x != none_f) {
                    Index y = x - k;
                    const Index x0 = x;
                    while (x < N && y < M && A[x] == B[y]) ++x, ++y;
                    snaked += x - x0;
                    if (odd && k >= blo && k <= bhi) {
                        const Index pb = vb_[k];
                        if (pb != none_b && x >= pb) {
                            sx = x;
                            sy = x - k;
                            return Snake::Found;
                        }
                    }
                }
                vf_[k] = x;
            }
            flo = lo;
            fhi = hi;

            lo = std::max(delta - d, -M);
            hi = std::min(delta + d, N);
            if ((lo - delta + d) & 1) ++lo;
            if ((hi - delta + d) & 1) --hi;
            for (Index k = lo; k <= hi; k += 2) {
                Index x = none_b;
                if (d == 0) {
                    x = N;
                } else {
                    if (k + 1 >= blo && k + 1 <= bhi) {
                        const Index p = vb_[k + 1];
                        if (p != none_b && p > 0) x = p - 1;
                    }
                    if (k - 1 >= blo && k - 1 <= bhi) {
                        const Index p = vb_[k - 1];
                        if (p != none_b && p - (k - 1) > 0 && p < x) x = p;
                    }
                }
                if (x != none_b) {
                    Index y = x - k;
                    const Index x0 = x;
                    while (x > 0 && y > 0 && A[x - 1] == B[y - 1]) --x, --y;
                    snaked += x0 - x;
                    if (!odd && k >= flo && k <= fhi) {
                        const Index pf = vf_[k];
                        if (pf != none_f && pf >= x) {
                            sx = x;
                            sy = x - k;
                            return Snake::Found;
                        }
                    }
                }
                vb_[k] = x;
            }
            blo = lo;
            bhi = hi;
        }
        return Snake::Stuck;
    }

    // The point of the last round that advanced furthest along x + y, forward
    // from the start or backward from the end, whichever went further.
    void furthest(Index N, Index M, Index flo, Index fhi, Index blo, Index bhi, Index& sx, Index& sy) {
        Index fbest = -1, fx = 0, fk = 0;
        for (Index k = flo; k <= fhi; k += 2) {
            const Index x = vf_[k];
            if (x >= 0 && 2 * x - k > fbest) {
                fbest = 2 * x - k;
                fx = x;
                fk = k;
            }
        }
        Index bbest = N + M + 1, bx = N, bk = 0;
        for (Index k = blo; k <= bhi; k += 2) {
            const Index x = vb_[k];
            if (x <= N && 2 * x - k < bbest) {
                bbest = 2 * x - k;
                bx = x;
                bk = k;
            }
        }
        const bool forward_ok = fbest > 0 && fbest < N + M;
        const bool backward_ok = bbest > 0 && bbest < N + M;
        if (forward_ok && (!backward_ok || fbest >= N + M - bbest)) {
            sx = fx;
            sy = fx - fk;
        } else if (backward_ok) {
            sx = bx;
            sy = bx - bk;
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
    std::vector<std::uint8_t> in_a_, in_b_;  // presence or saturated counts per id, kept zero between uses
    std::vector<std::uint32_t> pos_b_;
    Diagonals vf_, vb_;
    std::uint64_t exact_work_;
    std::uint64_t searched_ = 0;
    std::uint64_t bounded_splits_ = 0;
};

// Ids at most this far above the sequences' total length are used as they
// are for the per-id tables; sparser ids are renumbered first.
std::size_t dense_bound(std::size_t total) { return 4 * total + 1024; }

}  // namespace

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
