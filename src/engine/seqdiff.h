#pragma once
// Generic sequence diff: Myers (linear space) and Patience, under a deadline,
// compacted into steps.
//
// Every entry point returns a list of DiffStep that covers both sequences
// completely and in order. Between two Equal steps there is exactly one change
// step: Delete (old items only), Insert (new items only) or Replace (both).
//
// Myers gives a shortest edit script whenever finding one is cheap: the
// exact searches of a diff may do diff_exact_work steps, a number that grows
// with the sequences' length (about a tenth of a second for two texts of
// half a million lines), so the result does not depend on the machine. Long
// inputs are first diffed by a cut search: middle-snake searches bounded to
// at most about a thousand edits each way, a range they cannot settle cut at
// the items unique on both sides along their longest chain, and a range
// without such items where its bounded search points. On real texts that script is within a
// fraction of a percent of a shortest one. It is kept when an exact diff
// would cost more than the exact work left, or when a search bounded by its
// length finds no shorter one (then it is a shortest); otherwise the exact
// diff follows. When the deadline passes, whatever is still unresolved is
// reported as changed while every match found until then is kept, so the
// result is coarser but still complete. A deadline already in the past still
// gives a complete diff (common prefix and suffix matched, the middle one
// change).
//
// The result is compacted: a run of changed items on one side that can slide
// over equal neighbours (the item it leaves equals the item it takes) is slid
// to join another run, or the other side's run at the same place, so one edit
// is one step rather than several; failing that it ends, when the caller says
// which items are blank lines, on a blank one, else as far down as it goes.
// Sliding never changes how many items are changed.
//
// The core works on 32-bit ids (equal ids mean equal items). Items of any
// other type are interned into ids first: use diff_items (hash + equality) or
// diff_items_by (a key function whose result is hashed and compared), e.g.
//
//     auto steps = diff_items_by(std::span(rows_a), std::span(rows_b),
//                                [](const Row& r) { return std::string_view(r.key); },
//                                DiffAlgorithm::Patience, diff_deadline_in(8s));
//
// Patience matches the items that occur exactly once on both sides (longest
// increasing subsequence), recurses into the gaps and uses Myers where a gap
// has no such items; it tends to keep moved or repeated lines (braces, blank
// lines) from being matched across unrelated places.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace miravel {

enum class DiffOp : std::uint8_t { Equal, Delete, Insert, Replace };

// One step of a diff. For Equal, old_len == new_len (the run's length); for
// Delete new_len is 0, for Insert old_len is 0; the indices of the side a step
// does not touch still tell where it stands in that sequence.
struct DiffStep {
    DiffOp op = DiffOp::Equal;
    std::size_t old_index = 0;
    std::size_t old_len = 0;
    std::size_t new_index = 0;
    std::size_t new_len = 0;

    std::size_t len() const { return old_len; }  // for Equal steps
    bool operator==(const DiffStep&) const = default;
};

enum class DiffAlgorithm : std::uint8_t { Myers, Patience };

using DiffClock = std::chrono::steady_clock;
using DiffDeadline = DiffClock::time_point;

inline DiffDeadline diff_deadline_in(DiffClock::duration budget) { return DiffClock::now() + budget; }

// How a diff went, for callers and benchmarks that want to know.
struct DiffReport {
    bool deadline_hit = false;         // the deadline passed before the diff was done
    std::uint64_t bounded_splits = 0;  // searches cut short by their cost bound
    std::uint64_t search_work = 0;     // steps of middle-snake search, all searches together
};

// Steps of exact middle-snake search a Myers diff may do (checking that a
// script is shortest counts too): a base plus so many per item of the two
// sequences, so that being exact costs about the same share of time at any
// size. The count of steps, not the clock, decides, so a diff comes out the
// same on any machine.
inline constexpr std::uint64_t kDiffExactBase = std::uint64_t{1} << 24;
inline constexpr std::uint64_t kDiffExactPerItem = 32;
std::uint64_t diff_exact_work(std::size_t items);
// As exact work: diff_exact_work of the sequences' total length.
inline constexpr std::uint64_t kDiffExactScaled = UINT64_MAX;

struct DiffOptions {
    // Whether the item of an id is a blank line: runs of changes that can
    // slide prefer to end on one. Empty: no item is.
    std::function<bool(std::uint32_t)> blank;
    std::uint64_t exact_work = kDiffExactScaled;
};

// The core: a diff of two id sequences.
std::vector<DiffStep> diff_ids(std::span<const std::uint32_t> old_ids, std::span<const std::uint32_t> new_ids,
                               DiffAlgorithm algorithm, DiffDeadline deadline, DiffReport* report = nullptr,
                               const DiffOptions& options = {});

// The diff of diff_ids as per-item "changed" flags (sized as the sequences),
// before runs are slid: for callers that slide them over more items.
void diff_ids_flags(std::span<const std::uint32_t> old_ids, std::span<const std::uint32_t> new_ids,
                    DiffAlgorithm algorithm, DiffDeadline deadline, std::span<std::uint8_t> old_changed,
                    std::span<std::uint8_t> new_changed, DiffReport* report = nullptr,
                    std::uint64_t exact_work = kDiffExactScaled);

// Bytes, as ids 0..255.
std::vector<DiffStep> diff_bytes(std::span<const std::uint8_t> old_bytes, std::span<const std::uint8_t> new_bytes,
                                 DiffAlgorithm algorithm, DiffDeadline deadline, DiffReport* report = nullptr);

// Builds the steps from per-item "changed" flags, where the unchanged items of
// both sides, taken in order, pair up as equal. Exposed for callers that mark
// items themselves.
std::vector<DiffStep> steps_from_flags(std::span<const std::uint8_t> old_changed,
                                       std::span<const std::uint8_t> new_changed);

// Slides the runs of changed items as described above, in place; the flags
// must pair equal items (as diff_ids leaves them).
void compact_changes(std::span<const std::uint32_t> old_ids, std::span<const std::uint32_t> new_ids,
                     std::span<std::uint8_t> old_changed, std::span<std::uint8_t> new_changed,
                     const std::function<bool(std::uint32_t)>& blank = {});

// Maps keys to dense ids 0, 1, 2... in order of first appearance. Open
// addressing; keys are stored by value, so intern views (std::string_view)
// rather than strings where the texts outlive the interner.
template <class Key, class Hash = std::hash<Key>, class Eq = std::equal_to<Key>>
class Interner {
public:
    // `expected` is how many keys will be interned, not how many differ: the
    // table starts small, so inputs with many repeats do not scatter their
    // look-ups over a huge table, and when it grows it heads for the size
    // that the share of distinct keys so far calls for, so inputs of mostly
    // distinct keys are not rehashed again and again.
    explicit Interner(std::size_t expected = 0, Hash hash = Hash{}, Eq eq = Eq{})
        : hash_(std::move(hash)), eq_(std::move(eq)), expected_(expected) {
        std::size_t cap = 16;
        while (room(cap) < std::min<std::size_t>(expected, kStartKeys)) cap *= 2;
        slots_.assign(cap, Slot{});
        keys_.reserve(room(cap));
    }

    std::uint32_t intern(const Key& key) {
        ++seen_;
        if (keys_.size() + 1 > room(slots_.size())) grow();
        return insert(key, mix(static_cast<std::uint64_t>(hash_(key))));
    }

    // Interns `count` keys from `first` on, writing their ids to `out`. Works
    // a block at a time: hashes the block and prefetches its slots, then the
    // keys those slots hold and, for views, their texts, then inserts. On long
    // inputs with many repeats that hides most of the cache misses of the
    // table and of the equality tests.
    template <class It>
    void intern_all(It first, std::size_t count, std::uint32_t* out) {
        constexpr std::size_t kBlock = 32;
        std::uint64_t hashes[kBlock];
        while (count > 0) {
            const std::size_t n = count < kBlock ? count : kBlock;
            seen_ += n;
            while (keys_.size() + n > room(slots_.size())) grow();
            const std::size_t mask = slots_.size() - 1;
            It it = first;
            for (std::size_t k = 0; k < n; ++k, ++it) {
                hashes[k] = mix(static_cast<std::uint64_t>(hash_(*it)));
                __builtin_prefetch(&slots_[static_cast<std::size_t>(hashes[k]) & mask]);
            }
            for (std::size_t k = 0; k < n; ++k) {
                const Slot& s = slots_[static_cast<std::size_t>(hashes[k]) & mask];
                if (s.id_plus_one != 0) __builtin_prefetch(&keys_[s.id_plus_one - 1]);
            }
            if constexpr (std::is_same_v<Key, std::string_view>) {
                for (std::size_t k = 0; k < n; ++k) {
                    const Slot& s = slots_[static_cast<std::size_t>(hashes[k]) & mask];
                    if (s.id_plus_one != 0 && s.hash == static_cast<std::uint32_t>(hashes[k]))
                        __builtin_prefetch(keys_[s.id_plus_one - 1].data());
                }
            }
            for (std::size_t k = 0; k < n; ++k, ++first) *out++ = insert(*first, hashes[k]);
            count -= n;
        }
    }

    // The same for keys that are cheap to copy (views), given one by one by
    // `next()`, in a pipeline of blocks: while one block is read, hashed and
    // has its slots fetched, the one before has the texts of the keys its
    // slots point to fetched, and the one before that is inserted. So each
    // block's memory has arrived by the time it is used.
    template <class Next>
    void intern_stream(std::size_t count, Next&& next, std::uint32_t* out) {
        constexpr std::size_t kBlock = 16;
        Key keys[3][kBlock];
        std::uint64_t hashes[3][kBlock];
        std::size_t sizes[3] = {0, 0, 0};
        const std::size_t blocks = (count + kBlock - 1) / kBlock;
        for (std::size_t b = 0; b < blocks + 2; ++b) {
            const std::size_t now = b % 3, prior = (b + 2) % 3, oldest = (b + 1) % 3;
            const std::size_t n = b < blocks ? std::min(kBlock, count - b * kBlock) : 0;
            sizes[now] = n;
            seen_ += n;
            while (keys_.size() + 3 * kBlock > room(slots_.size())) grow();
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t k = 0; k < n; ++k) {
                keys[now][k] = next();
                hashes[now][k] = mix(static_cast<std::uint64_t>(hash_(keys[now][k])));
                __builtin_prefetch(&slots_[static_cast<std::size_t>(hashes[now][k]) & mask]);
            }
            if constexpr (std::is_same_v<Key, std::string_view>) {
                for (std::size_t k = 0; b >= 1 && k < sizes[prior]; ++k) {
                    const Slot& s = slots_[static_cast<std::size_t>(hashes[prior][k]) & mask];
                    if (s.id_plus_one != 0 && s.hash == static_cast<std::uint32_t>(hashes[prior][k]))
                        __builtin_prefetch(keys_[s.id_plus_one - 1].data());
                }
            }
            for (std::size_t k = 0; b >= 2 && k < sizes[oldest]; ++k)
                *out++ = insert(keys[oldest][k], hashes[oldest][k]);
        }
    }

    // The hash intern_hashed takes for `key`. Reads nothing of the table, so
    // other threads may hash keys beforehand while no key is being interned.
    std::uint32_t hash_of(const Key& key) const { return static_cast<std::uint32_t>(mix(static_cast<std::uint64_t>(hash_(key)))); }

    // Interns `count` keys given one by one by `next()`, whose hash_of values
    // `id(k)` (a reference to the k-th place of a list) holds on entry;
    // writes their ids over them. With every hash known ahead, the slots,
    // keys and texts of later keys are fetched while the current one is
    // inserted.
    template <class Next, class Id>
    void intern_hashed(std::size_t count, Next&& next, Id&& id) {
        constexpr std::size_t kSlotAhead = 24, kKeyAhead = 16, kTextAhead = 8;
        for (std::size_t k = 0; k < count; ++k) {
            ++seen_;
            if (keys_.size() + 1 > room(slots_.size())) grow();
            const std::size_t mask = slots_.size() - 1;
            if (k + kSlotAhead < count) __builtin_prefetch(&slots_[id(k + kSlotAhead) & mask]);
            if (k + kKeyAhead < count) {
                const Slot& s = slots_[id(k + kKeyAhead) & mask];
                if (s.id_plus_one != 0) __builtin_prefetch(&keys_[s.id_plus_one - 1]);
            }
            if constexpr (std::is_same_v<Key, std::string_view>) {
                if (k + kTextAhead < count) {
                    const std::uint32_t h = id(k + kTextAhead);
                    const Slot& s = slots_[h & mask];
                    if (s.id_plus_one != 0 && s.hash == h) __builtin_prefetch(keys_[s.id_plus_one - 1].data());
                }
            }
            std::uint32_t& place = id(k);
            place = insert(next(), place);
        }
    }

    // Room for `keys` distinct keys in all, made at once: for a caller that
    // knows about how many will come.
    void reserve(std::size_t keys) {
        std::size_t cap = slots_.size();
        while (room(cap) < keys) cap *= 2;
        if (cap > slots_.size()) resize(cap);
    }

    // The id of `key` when it was interned, else kNotFound; changes nothing,
    // so threads may look up at once while no key is being interned.
    static constexpr std::uint32_t kNotFound = 0xFFFFFFFFu;
    std::uint32_t find(const Key& key) const {
        const std::uint32_t low = hash_of(key);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = low & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.id_plus_one == 0) return kNotFound;
            if (s.hash == low && eq_(keys_[s.id_plus_one - 1], key)) return s.id_plus_one - 1;
        }
    }

    std::size_t size() const { return keys_.size(); }
    const Key& key(std::uint32_t id) const { return keys_[id]; }

private:
    static constexpr std::size_t kStartKeys = 4096;

    // How many keys a table of `slots` slots holds: linear probing stays
    // short up to five in eight full, the probes mostly within a cache line.
    static constexpr std::size_t room(std::size_t slots) { return slots / 8 * 5; }

    struct Slot {
        std::uint32_t id_plus_one = 0;  // 0: empty
        std::uint32_t hash = 0;         // low hash bits: the slot's place, and checked before the key
    };

    // The table has room: callers grow it first.
    std::uint32_t insert(const Key& key, std::uint64_t h) {
        const auto low = static_cast<std::uint32_t>(h);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = low & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.id_plus_one == 0) {
                s.id_plus_one = static_cast<std::uint32_t>(keys_.size() + 1);
                s.hash = low;
                keys_.push_back(key);
                return s.id_plus_one - 1;
            }
            if (s.hash == low && eq_(keys_[s.id_plus_one - 1], key)) return s.id_plus_one - 1;
        }
    }

    static std::uint64_t mix(std::uint64_t x) {
        // Some standard hashes are the identity; spread the bits before masking.
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        x *= 0xc4ceb9fe1a85ec53ULL;
        x ^= x >> 33;
        return x;
    }

    // Slots keep the hash bits that place them (tables stay under 2^32
    // slots, as ids are 32-bit), so growing never hashes a key again.
    void grow() {
        std::size_t cap = slots_.size() * 2;
        if (seen_ < expected_ && seen_ > 0) {
            // The keys still to come, distinct in the same share as so far.
            const double share = static_cast<double>(keys_.size()) / static_cast<double>(seen_);
            const auto projected =
                static_cast<std::size_t>(static_cast<double>(keys_.size()) + share * static_cast<double>(expected_ - seen_));
            // Sixteen times at most: the share of distinct keys tends to fall
            // as more come, so a later growth projects again, better.
            while (room(cap) < projected && cap < 16 * slots_.size()) cap *= 2;
        }
        resize(cap);
    }

    void resize(std::size_t cap) {
        keys_.reserve(room(cap));
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(cap, Slot{});
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.id_plus_one == 0) continue;
            std::size_t i = s.hash & mask;
            while (slots_[i].id_plus_one != 0) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    Hash hash_;
    Eq eq_;
    std::size_t expected_;
    std::size_t seen_ = 0;  // keys interned so far, repeats included
    std::vector<Slot> slots_;
    std::vector<Key> keys_;
};

// Items compared by equality, hashed by `hash`. With `blank`, runs of changes
// that can slide prefer to end on an item it calls blank.
template <class T, class Hash = std::hash<T>, class Eq = std::equal_to<T>, class Blank = std::nullptr_t>
std::vector<DiffStep> diff_items(std::span<const T> old_items, std::span<const T> new_items, DiffAlgorithm algorithm,
                                 DiffDeadline deadline, Hash hash = Hash{}, Eq eq = Eq{}, Blank blank = nullptr) {
    std::vector<std::uint32_t> a(old_items.size()), b(new_items.size());
    std::vector<bool> blank_id;  // as bits, the table gone before the diff
    {
        Interner<T, Hash, Eq> interner(old_items.size() + new_items.size(), std::move(hash), std::move(eq));
        interner.intern_all(old_items.begin(), old_items.size(), a.data());
        interner.intern_all(new_items.begin(), new_items.size(), b.data());
        if constexpr (!std::is_null_pointer_v<Blank>) {
            blank_id.resize(interner.size());
            for (std::uint32_t id = 0; id < interner.size(); ++id) blank_id[id] = blank(interner.key(id));
        }
    }
    DiffOptions options;
    if constexpr (!std::is_null_pointer_v<Blank>) options.blank = [&blank_id](std::uint32_t id) { return blank_id[id]; };
    return diff_ids(a, b, algorithm, deadline, nullptr, options);
}

// Items compared by a key: key(item) gives a hashable, equality-comparable
// value (a std::string_view into the item is the cheap choice).
template <class T, class KeyFn>
std::vector<DiffStep> diff_items_by(std::span<const T> old_items, std::span<const T> new_items, KeyFn key,
                                    DiffAlgorithm algorithm, DiffDeadline deadline) {
    using K = std::decay_t<std::invoke_result_t<KeyFn&, const T&>>;
    Interner<K> interner(old_items.size() + new_items.size());
    std::vector<std::uint32_t> a(old_items.size()), b(new_items.size());
    for (std::size_t i = 0; i < old_items.size(); ++i) a[i] = interner.intern(key(old_items[i]));
    for (std::size_t i = 0; i < new_items.size(); ++i) b[i] = interner.intern(key(new_items[i]));
    return diff_ids(a, b, algorithm, deadline);
}

}  // namespace miravel
