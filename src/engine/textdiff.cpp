#include "engine/textdiff.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/seqdiff_compact.h"
#include "engine/split_interner.h"
#include "engine/unicode.h"

namespace miravel {

namespace {

// Decodes the character at `pos` and moves past it, never reading beyond the
// text. A byte that starts no valid sequence is one character of its own,
// numbered above the Unicode range so that different bad bytes stay different.
char32_t decode_at(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[pos + k]); };
    const std::uint8_t b0 = byte(0);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    const std::size_t left = s.size() - pos;
    const auto cont = [&](std::size_t k) { return k < left && (byte(k) & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 < 0xE0 && cont(1)) {
        char32_t cp = (char32_t(b0 & 0x1F) << 6) | (byte(1) & 0x3F);
        pos += 2;
        return cp;
    }
    if (b0 >= 0xE0 && b0 < 0xF0 && cont(1) && cont(2)) {
        char32_t cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
            pos += 3;
            return cp;
        }
    }
    if (b0 >= 0xF0 && b0 < 0xF5 && cont(1) && cont(2) && cont(3)) {
        char32_t cp = (char32_t(b0 & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) |
                      (char32_t(byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            pos += 4;
            return cp;
        }
    }
    ++pos;
    return 0x110000 + b0;
}

bool white(char32_t cp) {
    if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0D);
    return cp <= 0x10FFFF && is_white_space(cp);
}

// Byte offsets of a line's middle: from its first to just after its last
// non-blank character. A line of white space only is all leading part.
struct Parts {
    std::size_t middle_start;
    std::size_t middle_end;
};

bool ascii_white(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

Parts split_parts(std::string_view s) {
    const std::size_t n = s.size();
    std::size_t first = 0;
    while (first < n) {
        const auto c = static_cast<unsigned char>(s[first]);
        if (c < 0x80) {
            if (!ascii_white(c)) break;
            ++first;
            continue;
        }
        std::size_t next = first;
        if (!white(decode_at(s, next))) break;
        first = next;
    }
    if (first == n) return {n, n};
    // From the end back to the last non-blank character. A white-space
    // character is always a valid sequence, and a valid sequence starts at the
    // last byte before it that is not a continuation byte.
    std::size_t end = n;
    while (end > first) {
        const auto c = static_cast<unsigned char>(s[end - 1]);
        if (c < 0x80) {
            if (!ascii_white(c)) break;
            --end;
            continue;
        }
        std::size_t start = end - 1;
        while (start > first && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        std::size_t next = start;
        if (!white(decode_at(s, next)) || next != end) break;
        end = start;
    }
    return {first, end};
}

bool is_blank(std::string_view s) {
    const Parts p = split_parts(s);
    return p.middle_start == p.middle_end;
}

bool ascii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Appends the key of `text` to `out` without building it apart first.
void append_key(std::string& out, const Importance& rules, std::string_view text) {
    const std::size_t start = out.size();
    if (rules.leading_ws && rules.embedded_ws && rules.trailing_ws) {
        out.append(text);
    } else {
        const Parts p = split_parts(text);
        // A line of white space only is trailing white space as much as
        // leading: ignoring trailing white space makes it equal to an empty line.
        const bool blank = p.middle_start == text.size();
        if (rules.leading_ws && !(blank && !rules.trailing_ws)) out.append(text.substr(0, p.middle_start));
        const std::string_view middle = text.substr(p.middle_start, p.middle_end - p.middle_start);
        if (rules.embedded_ws) {
            out.append(middle);
        } else {
            for (std::size_t pos = 0; pos < middle.size();) {
                const auto c = static_cast<unsigned char>(middle[pos]);
                if (c < 0x80) {
                    if (!ascii_white(c)) out.push_back(static_cast<char>(c));
                    ++pos;
                    continue;
                }
                const std::size_t at = pos;
                if (!white(decode_at(middle, pos))) out.append(middle.substr(at, pos - at));
            }
        }
        if (rules.trailing_ws) out.append(text.substr(p.middle_end));
    }
    if (!rules.case_) {
        std::string_view key(out.data() + start, out.size() - start);
        if (ascii(key)) {
            for (std::size_t i = start; i < out.size(); ++i)
                if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
        } else {
            std::string lower = to_lower_unicode(key);
            out.resize(start);
            out.append(lower);
        }
    }
}

std::vector<DiffStep> diff_views(std::span<const std::string_view> a, std::span<const std::string_view> b,
                                 DiffAlgorithm algorithm, DiffDeadline deadline) {
    return diff_items(a, b, algorithm, deadline, std::hash<std::string_view>{}, std::equal_to<std::string_view>{},
                      is_blank);
}

bool keys_are_texts(const Importance& rules) {
    return rules.leading_ws && rules.embedded_ws && rules.trailing_ws && rules.case_ && !rules.line_endings;
}

// The keys of one side's lines: the texts themselves when the rules erase
// nothing, else built into one buffer. Nothing per line is kept beyond an
// end offset, so big texts are not copied a second time as views.
class SideKeys {
public:
    SideKeys(const LineList& lines, const Importance& rules) : lines_(lines), own_(!keys_are_texts(rules)) {
        if (!own_) return;
        std::size_t total = 0;
        for (TextLineView l : lines) total += l.text.size() + 2;
        arena_.reserve(total);
        ends_.resize(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const TextLineView line = lines[i];
            append_key(arena_, rules, line.text);
            if (rules.line_endings) arena_.append(line_ending_text(line.ending));
            ends_[i] = arena_.size();
        }
    }

    std::size_t size() const { return lines_.size(); }
    std::string_view operator[](std::size_t i) const {
        if (!own_) return lines_[i].text;
        const std::size_t start = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(arena_.data() + start, ends_[i] - start);
    }

    // Reads the keys from `start` on, in order.
    class Reader {
    public:
        Reader(const SideKeys& keys, std::size_t start)
            : keys_(&keys), lines_(keys.lines_, keys.own_ ? keys.lines_.size() : start), i_(start) {}
        std::string_view next() {
            if (!keys_->own_) return lines_.next().text;
            const std::size_t from = i_ == 0 ? 0 : keys_->ends_[i_ - 1];
            const std::size_t to = keys_->ends_[i_++];
            return std::string_view(keys_->arena_.data() + from, to - from);
        }

    private:
        const SideKeys* keys_;
        LineList::Reader lines_;
        std::size_t i_;
    };

private:
    const LineList& lines_;
    bool own_;
    std::string arena_;
    std::vector<std::size_t> ends_;
};

// A fast hash of a key: two independent lanes of sixteen bytes a time, so
// the multiplications overlap; the interner spreads the bits afterwards.
struct KeyHash {
    std::size_t operator()(std::string_view s) const noexcept {
        constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
        std::uint64_t h = k1 ^ s.size(), g = k2;
        const char* p = s.data();
        std::size_t n = s.size();
        for (; n >= 16; n -= 16, p += 16) {
            std::uint64_t w1, w2;
            std::memcpy(&w1, p, 8);
            std::memcpy(&w2, p + 8, 8);
            h = (h ^ w1) * k1;
            g = (g ^ w2) * k2;
            h ^= h >> 32;
            g ^= g >> 32;
        }
        // The last bytes by whole loads, overlapping what came before; the
        // length in the seed keeps keys of different lengths apart.
        std::uint64_t t1 = 0, t2 = 0;
        const char* end = s.data() + s.size();
        if (s.size() >= 16) {
            if (n > 0) {
                std::memcpy(&t1, end - 16, 8);
                std::memcpy(&t2, end - 8, 8);
            }
        } else if (n >= 8) {
            std::memcpy(&t1, p, 8);
            std::memcpy(&t2, end - 8, 8);
        } else if (n >= 4) {
            std::uint32_t lo, hi;
            std::memcpy(&lo, p, 4);
            std::memcpy(&hi, end - 4, 4);
            t1 = lo | static_cast<std::uint64_t>(hi) << 32;
        } else if (n > 0) {
            t1 = static_cast<std::uint8_t>(p[0]) | static_cast<std::uint64_t>(static_cast<std::uint8_t>(p[n / 2])) << 8 |
                 static_cast<std::uint64_t>(static_cast<std::uint8_t>(p[n - 1])) << 16;
        }
        h = (h ^ t1) * k1;
        g = (g ^ t2) * k2;
        return static_cast<std::size_t>(h ^ (g >> 29) ^ (g << 35));
    }
};

// Up to this many changed-region keys are gathered as views first (16 bytes
// each); longer ones are read in place, so big texts get no second index.
constexpr std::size_t kGatheredKeys = 1 << 16;

// Runs part(0) .. part(parts - 1) at once, part 0 on the calling thread; a
// part whose thread cannot be started runs here too. The parts must not
// depend on each other.
template <class Part>
void run_parts(std::size_t parts, const Part& part) {
    std::vector<std::thread> helpers;
    helpers.reserve(parts);
    for (std::size_t p = 1; p < parts; ++p) {
        try {
            helpers.emplace_back([&part, p] { part(p); });
        } catch (const std::system_error&) {
            part(p);
        }
    }
    part(0);
    for (std::thread& t : helpers) t.join();
}

// How many parts the key work of this many lines is cut into: threads pay
// off only on long texts, and the table's parts keep gaining up to eight.
std::size_t key_parts(std::size_t lines) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min<std::size_t>({8, cores, 1 + lines / 16384});
}

// Lines [begin, end) of `count` in part p of `parts`.
std::pair<std::size_t, std::size_t> part_range(std::size_t count, std::size_t parts, std::size_t p) {
    return {count * p / parts, count * (p + 1) / parts};
}

// About how many distinct values a run of 32-bit hashes holds, within a few
// percent, from the longest run of leading zero bits seen in each of 4,096
// buckets (HyperLogLog).
class DistinctCount {
public:
    void add(std::uint32_t h) {
        const std::uint32_t rest = h << kBits;
        const auto rank = static_cast<std::uint8_t>(rest == 0 ? 33 - kBits : __builtin_clz(rest) + 1);
        std::uint8_t& r = registers_[h >> (32 - kBits)];
        if (rank > r) r = rank;
    }
    void merge(const DistinctCount& other) {
        for (std::size_t i = 0; i < kBuckets; ++i) registers_[i] = std::max(registers_[i], other.registers_[i]);
    }
    std::size_t estimate() const {
        double sum = 0;
        std::size_t empty = 0;
        for (std::uint8_t r : registers_) {
            sum += std::ldexp(1.0, -static_cast<int>(r));
            empty += r == 0;
        }
        const double m = kBuckets;
        double e = 0.7213 / (1 + 1.079 / m) * m * m / sum;
        // Few values: counting the empty buckets is the better estimate.
        if (e < 2.5 * m && empty > 0) e = m * std::log(m / static_cast<double>(empty));
        return static_cast<std::size_t>(e);
    }

private:
    static constexpr int kBits = 12;
    static constexpr std::size_t kBuckets = std::size_t{1} << kBits;
    std::vector<std::uint8_t> registers_ = std::vector<std::uint8_t>(kBuckets);
};

using KeyTable = SplitInterner<std::string_view, KeyHash>;

// Leaves the elements a resize adds unwritten, so that the threads filling
// a list of ids are the first to touch its memory, each its own part.
template <class T>
struct Unwritten : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = Unwritten<U>;
    };
    Unwritten() = default;
    template <class U>
    Unwritten(const Unwritten<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using Ids = std::vector<std::uint32_t, Unwritten<std::uint32_t>>;

// a's keys in a table cut into a part per thread, and the line where a has
// each key first, by part and number within it.
struct FirstKeys {
    KeyTable table;
    std::vector<std::vector<std::uint32_t>> first;

    std::uint32_t first_of(std::uint32_t id) const { return first[table.part_of_id(id)][table.number_of_id(id)]; }
};

// The ids of a's keys (lines `pre`.. `pre` + ia.size()), on several threads
// at once: the keys are hashed by ranges of lines into `ia`, and each range
// lists its lines by part of the table; then each part interns its keys,
// reading their hashes from `ia` and writing their ids there. Every line is
// one part's alone, and the parts take the ranges in turn, each starting at
// its own, so no two threads work on the same stretch of `ia` at once.
FirstKeys intern_first(const SideKeys& a, std::size_t pre, Ids& ia) {
    const std::size_t na = ia.size(), parts = key_parts(na);
    FirstKeys out{KeyTable(parts), std::vector<std::vector<std::uint32_t>>(parts)};
    KeyTable& table = out.table;

    std::vector<DistinctCount> counts(parts);
    std::vector<std::vector<std::size_t>> sizes(parts);  // [range][part]: how many of the range's lines
    run_parts(parts, [&](std::size_t r) {
        const auto [from, to] = part_range(na, parts, r);
        SideKeys::Reader reader(a, pre + from);
        DistinctCount count;
        std::vector<std::size_t> tally(parts);
        for (std::size_t k = from; k < to; ++k) {
            const std::uint32_t h = table.hash_of(reader.next());
            ia[k] = h;
            count.add(h);
            ++tally[table.part_of(h)];
        }
        counts[r] = count;
        sizes[r] = std::move(tally);
    });
    for (std::size_t r = 1; r < parts; ++r) counts[0].merge(counts[r]);
    // Sized once for the keys to come, no part is rehashed on the way.
    const std::size_t room = counts[0].estimate() / parts / 16 * 17 + 64;

    // a's lines by range and, within it, by part, in one list (one block
    // that goes back to the system whole, where many small ones would stay
    // with the threads that made them); `starts` tells where each runs.
    std::vector<std::vector<std::size_t>> starts(parts, std::vector<std::size_t>(parts));
    for (std::size_t r = 0, at = 0; r < parts; ++r) {
        for (std::size_t p = 0; p < parts; ++p) {
            starts[r][p] = at;
            at += sizes[r][p];
        }
    }
    Ids order(na);
    run_parts(parts, [&](std::size_t r) {
        const auto [from, to] = part_range(na, parts, r);
        std::vector<std::size_t> at = starts[r];
        for (std::size_t k = from; k < to; ++k) order[at[table.part_of(ia[k])]++] = static_cast<std::uint32_t>(k);
    });

    constexpr std::size_t kTextAhead = 8;
    run_parts(parts, [&](std::size_t p) {
        Interner<std::string_view, KeyHash>& part = table.part(p);
        part.reserve(room);
        std::vector<std::uint32_t>& first = out.first[p];  // by number: the part's keys' first lines
        first.reserve(room);
        for (std::size_t turn = 0; turn < parts; ++turn) {
            const std::size_t r = (p + turn) % parts;
            const std::uint32_t* const mine = order.data() + starts[r][p];
            const std::size_t total = sizes[r][p];
            std::size_t at = part_range(na, parts, r).first, next = 0;
            SideKeys::Reader reader(a, pre + at);
            part.intern_hashed(
                total,
                [&] {
                    // The text of a key a few ahead is fetched meanwhile: the
                    // part's keys lie too far apart for the hardware to guess.
                    if (next + kTextAhead < total) __builtin_prefetch(a[pre + mine[next + kTextAhead]].data());
                    for (; at < mine[next]; ++at) reader.next();
                    ++at;
                    ++next;
                    return reader.next();
                },
                [&](std::size_t k) -> std::uint32_t& { return ia[mine[k]]; });
            for (std::size_t c = 0; c < total; ++c) {
                const std::uint32_t line = mine[c];
                const std::uint32_t number = ia[line];
                if (number == first.size()) first.push_back(line);
                else first[number] = std::min(first[number], line);  // an earlier range, taken later
                ia[line] = table.id(p, number);
            }
        }
    });
    return out;
}

// The ids of b's keys (from line `pre` on), after a's are in `ia`. Most of
// b's lines repeat a's in order, so each line is first compared with the line
// of a after the last one it repeated, which needs neither a hash nor the
// table; only the others are looked up, and one that a had puts the guess
// back in step after it. Parts of b are matched at once, against the table as
// a left it; the keys a does not have are interned afterwards, in b's order.
void intern_following(const SideKeys& a, std::size_t pre, const Ids& ia, const SideKeys& b, FirstKeys& keys,
                      Ids& ib) {
    const std::size_t na = ia.size(), nb = ib.size(), parts = key_parts(nb);
    std::vector<std::vector<std::uint32_t>> missing(parts);  // b's lines whose keys a does not have
    run_parts(parts, [&](std::size_t p) {
        const auto [from, to] = part_range(nb, parts, p);
        // A part starts guessing on the diagonal; the first look-up sets it right.
        std::size_t i = std::min(from, na);
        SideKeys::Reader ra(a, pre + i), rb(b, pre + from);
        std::vector<std::uint32_t> lost;  // filled apart: the parts' lists share cache lines
        for (std::size_t j = from; j < to; ++j) {
            const std::string_view key = rb.next();
            if (i < na && ra.next() == key) {
                ib[j] = ia[i++];
                continue;
            }
            const std::uint32_t id = keys.table.find(key);
            if (id == KeyTable::kNotFound) {
                lost.push_back(static_cast<std::uint32_t>(j));
                ++i;
            } else {
                ib[j] = id;
                i = keys.first_of(id) + 1;
            }
            if (i < na) ra = SideKeys::Reader(a, pre + i);
        }
        missing[p] = std::move(lost);
    });
    for (const std::vector<std::uint32_t>& lines : missing)
        for (std::uint32_t j : lines) ib[j] = keys.table.intern(b[pre + j]);
}

// One side's lines as the sliding of changes sees them: inside the middle
// the ids decide, outside it the keys (ids are equal just when keys are, so
// the two mix). Whether an id's key is blank is worked out at the first of
// its lines the sliding asks about (0: not known yet, 1: no, 2: yes): it asks
// about few lines, and reads their keys where they lie, instead of every key
// of the table being read once more.
struct SideLines {
    const SideKeys& keys;
    const Ids& ids;  // of lines lo.. lo + ids.size()
    std::vector<std::uint8_t>& blank_id;
    std::size_t lo;

    bool same(std::size_t i, std::size_t j) const {
        if (i - lo < ids.size() && j - lo < ids.size()) return ids[i - lo] == ids[j - lo];
        return keys[i] == keys[j];
    }
    bool blank(std::size_t i) const {
        if (i - lo >= ids.size()) return is_blank(keys[i]);
        std::uint8_t& known = blank_id[ids[i - lo]];
        if (known == 0) known = is_blank(keys[i]) ? 2 : 1;
        return known == 2;
    }
};

// The line diff of two sides' keys. Both algorithms first set aside the
// common first and last lines, so doing that here on the keys gives the same
// steps and spares hashing most lines of files that differ in a few places.
std::vector<DiffStep> diff_keys(const SideKeys& a, const SideKeys& b, DiffAlgorithm algorithm,
                                DiffDeadline deadline) {
    const std::size_t n = a.size(), m = b.size();
    std::size_t pre = 0;
    while (pre < n && pre < m && a[pre] == b[pre]) ++pre;
    std::size_t suf = 0;
    while (suf < n - pre && suf < m - pre && a[n - 1 - suf] == b[m - 1 - suf]) ++suf;
    const std::size_t na = n - pre - suf, nb = m - pre - suf;

    if (na == 0 && nb == 0) {
        if (n == 0) return {};
        return {{DiffOp::Equal, 0, n, 0, m}};
    }

    // Flags for the whole texts, so runs of changes can slide into the
    // common first and last lines too.
    std::vector<std::uint8_t> fa(n, 0), fb(m, 0);
    // The ids of the middle lines, none when one side's middle is empty.
    Ids ia, ib;
    // The table goes before the diff: the keys and slots of millions of
    // lines are the most a long diff holds.
    std::vector<std::uint8_t> blank;
    if (na == 0 || nb == 0) {
        std::fill(fa.begin() + pre, fa.begin() + pre + na, std::uint8_t{1});
        std::fill(fb.begin() + pre, fb.begin() + pre + nb, std::uint8_t{1});
    } else {
        ia.resize(na);
        ib.resize(nb);
        {
            if (na + nb <= kGatheredKeys) {
                // Two versions of one text share most lines: about as many
                // distinct keys as one side has lines, so the table is sized
                // for that.
                Interner<std::string_view, KeyHash> interner(std::max(na, nb));
                // Looked up once into a flat list, a key costs one load at each
                // use instead of a walk through the line list's index.
                std::vector<std::string_view> keys(na + nb);
                for (std::size_t i = 0; i < na; ++i) keys[i] = a[pre + i];
                for (std::size_t j = 0; j < nb; ++j) keys[na + j] = b[pre + j];
                // A table this small stays in cache: no prefetching pass.
                for (std::size_t k = 0; k < na; ++k) ia[k] = interner.intern(keys[k]);
                for (std::size_t k = 0; k < nb; ++k) ib[k] = interner.intern(keys[na + k]);
                blank.resize(interner.size());
            } else {
                FirstKeys keys = intern_first(a, pre, ia);
                intern_following(a, pre, ia, b, keys, ib);
                blank.resize(keys.table.size());
            }
        }
        diff_ids_flags(ia, ib, algorithm, deadline, std::span(fa).subspan(pre, na), std::span(fb).subspan(pre, nb));
    }

    SideLines la{a, ia, blank, pre}, lb{b, ib, blank, pre};
    compact_changes_with(
        fa, fb, [&](std::size_t i, std::size_t j) { return la.same(i, j); },
        [&](std::size_t i, std::size_t j) { return lb.same(i, j); }, [&](std::size_t i) { return la.blank(i); },
        [&](std::size_t i) { return lb.blank(i); });
    return steps_from_flags(fa, fb);
}

// Smallest common-pair counts that reach the similarity threshold, by the
// total number of pairs of the two lines: the score is a monotone function of
// the count, so comparing counts decides exactly what comparing scores does.
class ThresholdCounts {
public:
    ThresholdCounts() {
        const std::size_t most = 2 * kSimilarityChars;
        need_.resize(most + 1);
        for (std::size_t n = 1; n <= most; ++n) {
            std::size_t c = static_cast<std::size_t>(static_cast<double>(n) * kSimilarityThreshold / 2.0);
            while (c > 0 && score(c - 1, n) >= kSimilarityThreshold) --c;
            while (score(c, n) < kSimilarityThreshold) ++c;
            need_[n] = static_cast<std::uint32_t>(c);
        }
    }
    std::uint32_t operator()(std::size_t total) const { return need_[total]; }
    static float score(std::size_t common, std::size_t total) {
        return static_cast<float>(2 * common) / static_cast<float>(total);
    }

private:
    std::vector<std::uint32_t> need_;
};

const ThresholdCounts& threshold_counts() {
    static const ThresholdCounts t;
    return t;
}

// Kept zero between uses and across comparisons, so that comparing many small
// texts does not clear a table of every ASCII pair each time.
std::vector<std::uint32_t>& shared_counts() {
    thread_local std::vector<std::uint32_t> counts;
    return counts;
}

// The rows of one changed block: left lines [l0, l0 + a), right lines
// [r0, r0 + b).
//
// Pair scores go through a cheap exact bound first: the common pairs of two
// lines are at most the shorter list, and at most what each line shares with
// the most generous line of the other side. Only pairs whose bound can reach
// the threshold are counted, and a count stops as soon as the rest of the list
// cannot reach it; scores under the threshold are only ever compared with it,
// so they are kept as 0.
class BlockAligner {
public:
    BlockAligner(const LineList& left, const LineList& right, const SideKeys& lkeys, const SideKeys& rkeys,
                 const Importance& rules, std::vector<TextRow>& rows)
        : left_(left), right_(right), lkeys_(lkeys), rkeys_(rkeys), rules_(rules), rows_(rows) {}

    void align(std::size_t l0, std::size_t a, std::size_t r0, std::size_t b) {
        if (a == 0 || b == 0 || a * b > kMaxAlignedPairs) {
            pair_by_position(l0, a, r0, b);
            return;
        }
        if (!score_block(l0, a, r0, b)) {
            pair_by_position(l0, a, r0, b);
            return;
        }

        // Highest total similarity, filled from the end.
        const std::size_t w = b + 1;
        table_.assign((a + 1) * w, 0.0f);
        auto D = [&](std::size_t i, std::size_t j) -> float& { return table_[i * w + j]; };
        for (std::size_t i = a; i-- > 0;) {
            for (std::size_t j = b; j-- > 0;) {
                const float s = score_[i * b + j];
                const float diag = s >= kSimilarityThreshold ? s + D(i + 1, j + 1) : -1.0f;
                D(i, j) = std::max(std::max(diag, D(i + 1, j)), D(i, j + 1));
            }
        }

        // Pairs as early as possible; otherwise skip a left line before a right one.
        pending_l_.clear();
        pending_r_.clear();
        std::size_t i = 0, j = 0;
        while (i < a && j < b) {
            const float s = score_[i * b + j];
            if (s >= kSimilarityThreshold && D(i, j) == s + D(i + 1, j + 1)) {
                flush(l0, r0);
                emit_pair(l0 + i, r0 + j);
                ++i;
                ++j;
            } else if (D(i, j) == D(i + 1, j)) {
                pending_l_.push_back(i++);
            } else {
                pending_r_.push_back(j++);
            }
        }
        while (i < a) pending_l_.push_back(i++);
        while (j < b) pending_r_.push_back(j++);
        flush(l0, r0);
    }

private:
    struct Run {
        std::uint32_t id;     // a pair of characters, numbered for this comparison
        std::uint32_t count;  // its occurrences in the line
    };

    // Fills score_ for the block; false when no pair reaches the threshold.
    bool score_block(std::size_t l0, std::size_t a, std::size_t r0, std::size_t b) {
        runs_.clear();
        spans_.clear();
        pairs_.clear();
        for (std::size_t i = 0; i < a; ++i) add_runs(lkeys_[l0 + i]);
        for (std::size_t j = 0; j < b; ++j) add_runs(rkeys_[r0 + j]);

        // What each line can share at most with any line of the other side.
        bound_.assign(a + b, 0);
        const auto side_bound = [&](std::size_t from, std::size_t to, std::size_t other_from, std::size_t other_to) {
            for (std::size_t k = other_from; k < other_to; ++k)
                for (const Run& r : runs(k)) counts_[r.id] = std::max(counts_[r.id], r.count);
            for (std::size_t k = from; k < to; ++k) {
                std::uint32_t c = 0;
                for (const Run& r : runs(k)) c += std::min(counts_[r.id], r.count);
                bound_[k] = c;
            }
            for (std::size_t k = other_from; k < other_to; ++k)
                for (const Run& r : runs(k)) counts_[r.id] = 0;
        };
        side_bound(0, a, a, a + b);
        side_bound(a, a + b, 0, a);

        const ThresholdCounts& need = threshold_counts();
        score_.assign(a * b, 0.0f);
        bool any = false;
        for (std::size_t i = 0; i < a; ++i) {
            const std::size_t p = pairs_[i];
            if (p == 0 || bound_[i] == 0) continue;
            bool filled = false;
            for (std::size_t j = 0; j < b; ++j) {
                const std::size_t q = pairs_[a + j];
                if (q == 0) continue;
                const std::uint32_t most = std::min({bound_[i], bound_[a + j], static_cast<std::uint32_t>(std::min(p, q))});
                const std::uint32_t want = need(p + q);
                if (most < want) continue;
                if (!filled) {
                    for (const Run& r : runs(i)) counts_[r.id] = r.count;
                    filled = true;
                }
                // Counting stops once the rest of the right line cannot reach the need.
                std::uint32_t common = 0;
                std::size_t left = q;
                for (const Run& r : runs(a + j)) {
                    if (common + left < want) break;
                    common += std::min(counts_[r.id], r.count);
                    left -= r.count;
                }
                if (common < want) continue;
                score_[i * b + j] = ThresholdCounts::score(common, p + q);
                any = true;
            }
            if (filled)
                for (const Run& r : runs(i)) counts_[r.id] = 0;
        }
        return any;
    }

    // The pairs of adjacent characters of a key as in line_bigrams, numbered
    // and counted. Pairs of ASCII characters are numbered directly; the rest
    // through the interner, after them.
    void add_runs(std::string_view key) {
        const Parts parts = split_parts(key);
        const std::string_view middle = key.substr(parts.middle_start, parts.middle_end - parts.middle_start);
        const std::size_t start = runs_.size();
        char32_t prev = 0;
        std::size_t chars = 0;
        for (std::size_t pos = 0; pos < middle.size() && chars < kSimilarityChars; ++chars) {
            const auto byte = static_cast<unsigned char>(middle[pos]);
            const char32_t cp = byte < 0x80 ? (++pos, char32_t{byte}) : decode_at(middle, pos);
            if (chars > 0) {
                const std::uint32_t id =
                    prev < 0x80 && cp < 0x80
                        ? static_cast<std::uint32_t>(prev << 7 | cp)
                        : kAsciiPairs + ids_.intern((static_cast<std::uint64_t>(prev) << 32) | cp);
                if (id >= counts_.size())
                    counts_.resize(std::max<std::size_t>({id + 1, 2 * counts_.size(), kAsciiPairs}), 0);
                if (counts_[id]++ == 0) runs_.push_back({id, 0});
            }
            prev = cp;
        }
        for (std::size_t k = start; k < runs_.size(); ++k) {
            runs_[k].count = counts_[runs_[k].id];
            counts_[runs_[k].id] = 0;
        }
        spans_.push_back({start, runs_.size()});
        pairs_.push_back(chars > 0 ? chars - 1 : 0);
    }
    std::span<const Run> runs(std::size_t k) const {
        return std::span<const Run>(runs_.data() + spans_[k].first, spans_[k].second - spans_[k].first);
    }

    void pair_by_position(std::size_t l0, std::size_t a, std::size_t r0, std::size_t b) {
        for (std::size_t k = 0; k < std::max(a, b); ++k) {
            if (k < a && k < b) emit_pair(l0 + k, r0 + k);
            else if (k < a) emit_left(l0 + k);
            else emit_right(r0 + k);
        }
    }

    void flush(std::size_t l0, std::size_t r0) {
        const std::size_t a = pending_l_.size(), b = pending_r_.size();
        for (std::size_t k = 0; k < std::max(a, b); ++k) {
            if (k < a && k < b) emit_pair(l0 + pending_l_[k], r0 + pending_r_[k]);
            else if (k < a) emit_left(l0 + pending_l_[k]);
            else emit_right(r0 + pending_r_[k]);
        }
        pending_l_.clear();
        pending_r_.clear();
    }

    void emit_pair(std::size_t l, std::size_t r) { rows_.push_back({l, r, TextRowKind::Changed}); }
    void emit_left(std::size_t l) {
        const bool minor = !rules_.orphan_lines_always && is_blank(left_[l].text);
        rows_.push_back({l, std::nullopt, minor ? TextRowKind::Minor : TextRowKind::LeftOnly});
    }
    void emit_right(std::size_t r) {
        const bool minor = !rules_.orphan_lines_always && is_blank(right_[r].text);
        rows_.push_back({std::nullopt, r, minor ? TextRowKind::Minor : TextRowKind::RightOnly});
    }

    const LineList& left_;
    const LineList& right_;
    const SideKeys& lkeys_;
    const SideKeys& rkeys_;
    const Importance& rules_;
    std::vector<TextRow>& rows_;
    static constexpr std::uint32_t kAsciiPairs = 128 * 128;
    Interner<std::uint64_t> ids_;  // grows from small: most lines are ASCII
    std::vector<Run> runs_;
    std::vector<std::pair<std::size_t, std::size_t>> spans_;
    std::vector<std::size_t> pairs_;     // number of character pairs per line
    std::vector<std::uint32_t> bound_;   // most common pairs per line, against the other side
    std::vector<std::uint32_t>& counts_ = shared_counts();  // per pair id; zero between uses
    std::vector<float> score_, table_;
    std::vector<std::size_t> pending_l_, pending_r_;
};

}  // namespace

std::string line_key(const Importance& rules, std::string_view text) {
    std::string out;
    append_key(out, rules, text);
    return out;
}

std::string append_line_ending(const Importance& rules, TextLineView line) {
    std::string out = line_key(rules, line.text);
    if (rules.line_endings) out.append(line_ending_text(line.ending));
    return out;
}

std::vector<DiffStep> diff_lines(std::span<const std::string_view> old_keys, std::span<const std::string_view> new_keys,
                                 bool use_myers) {
    return diff_views(old_keys, new_keys, use_myers ? DiffAlgorithm::Myers : DiffAlgorithm::Patience,
                      diff_deadline_in(kLineDiffTime));
}

std::vector<DiffStep> diff_lines(const std::vector<std::string>& old_keys, const std::vector<std::string>& new_keys,
                                 bool use_myers) {
    std::vector<std::string_view> a(old_keys.begin(), old_keys.end()), b(new_keys.begin(), new_keys.end());
    return diff_lines(a, b, use_myers);
}

std::vector<Bigram> line_bigrams(std::string_view key) {
    const Parts p = split_parts(key);
    const std::string_view middle = key.substr(p.middle_start, p.middle_end - p.middle_start);
    std::vector<Bigram> out;
    char32_t prev = 0;
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < middle.size() && count < kSimilarityChars; ++count) {
        const char32_t cp = decode_at(middle, pos);
        if (count > 0) out.push_back({prev, cp});
        prev = cp;
    }
    std::sort(out.begin(), out.end());
    return out;
}

float bigram_similarity(std::span<const Bigram> a, std::span<const Bigram> b) {
    if (a.empty() || b.empty()) return 0.0f;
    std::size_t i = 0, j = 0, common = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            ++common;
            ++i;
            ++j;
        } else if (a[i] < b[j]) {
            ++i;
        } else {
            ++j;
        }
    }
    return static_cast<float>(2 * common) / static_cast<float>(a.size() + b.size());
}

std::vector<TextRow> compare_texts(const LineList& left, const LineList& right,
                                   const Importance& rules) {
    return compare_texts(left, right, rules, diff_deadline_in(kLineDiffTime));
}

namespace {

std::vector<TextRow> rows_of(const LineList& left, const LineList& right, const SideKeys& lkeys,
                             const SideKeys& rkeys, const Importance& rules, DiffDeadline deadline) {
    const DiffAlgorithm algorithm = rules.alignment == Alignment::Myers ? DiffAlgorithm::Myers : DiffAlgorithm::Patience;
    const std::vector<DiffStep> steps = diff_keys(lkeys, rkeys, algorithm, deadline);
    // When the keys are the texts themselves, equal keys are identical lines.
    const bool same_keys_same_texts = keys_are_texts(rules);

    std::vector<TextRow> rows;
    rows.reserve(std::max(left.size(), right.size()) + std::min(left.size(), right.size()) / 16);
    BlockAligner aligner(left, right, lkeys, rkeys, rules, rows);
    for (const DiffStep& s : steps) {
        if (s.op != DiffOp::Equal) {
            aligner.align(s.old_index, s.old_len, s.new_index, s.new_len);
            continue;
        }
        for (std::size_t k = 0; k < s.len(); ++k) {
            bool same = same_keys_same_texts;
            if (!same) {
                const TextLineView l = left[s.old_index + k];
                const TextLineView r = right[s.new_index + k];
                same = l.text == r.text && (!rules.line_endings || l.ending == r.ending);
            }
            rows.push_back({s.old_index + k, s.new_index + k, same ? TextRowKind::Equal : TextRowKind::Minor});
        }
    }
    return rows;
}

}  // namespace

std::vector<TextRow> compare_texts(const LineList& left, const LineList& right,
                                   const Importance& rules, DiffDeadline deadline) {
    const SideKeys lkeys(left, rules), rkeys(right, rules);
    return rows_of(left, right, lkeys, rkeys, rules, deadline);
}

bool texts_equal_under(const LineList& left, const LineList& right, const Importance& rules) {
    const SideKeys lkeys(left, rules), rkeys(right, rules);
    // Rows all Equal or Minor pair every line, in order, with one of an equal
    // key, except blank lines left on their own when those are unimportant.
    // So key sequences that differ once such lines are set aside settle it
    // without a line diff, usually at the first change.
    const bool skip_blank = !rules.orphan_lines_always;
    const std::size_t n = left.size(), m = right.size();
    std::size_t i = 0, j = 0;
    for (;;) {
        if (skip_blank) {
            while (i < n && is_blank(left[i].text)) ++i;
            while (j < m && is_blank(right[j].text)) ++j;
        }
        if (i == n || j == m) break;
        if (lkeys[i] != rkeys[j]) return false;
        ++i;
        ++j;
    }
    if (i != n || j != m) return false;
    for (const TextRow& row : rows_of(left, right, lkeys, rkeys, rules, diff_deadline_in(kLineDiffTime)))
        if (row.kind != TextRowKind::Equal && row.kind != TextRowKind::Minor) return false;
    return true;
}

void copy_block(const std::vector<TextRow>& rows, std::size_t first, std::size_t end,
                const LineList& source, TextDocument& target, int target_side) {
    end = std::min(end, rows.size());
    first = std::min(first, end);
    const auto side = [](const TextRow& row, int s) { return s == 0 ? row.left : row.right; };
    const int source_side = target_side == 0 ? 1 : 0;

    std::vector<std::string> texts;
    std::optional<std::size_t> span_first, span_last;
    for (std::size_t r = first; r < end; ++r) {
        if (auto src = side(rows[r], source_side); src && *src < source.size()) texts.emplace_back(source[*src].text);
        if (auto tgt = side(rows[r], target_side)) {
            if (!span_first) span_first = tgt;
            span_last = tgt;
        }
    }
    std::size_t start = 0, stop = 0;
    if (span_first) {
        start = *span_first;
        stop = *span_last + 1;
    } else {
        for (std::size_t r = first; r-- > 0;) {
            if (auto tgt = side(rows[r], target_side)) {
                start = *tgt + 1;
                break;
            }
        }
        stop = start;
    }
    const std::size_t n = target.lines.size();
    stop = std::min(stop, n);
    start = std::min(start, stop);
    replace_lines(target, start, stop, texts);
}

CharDiff diff_chars(std::string_view left, std::string_view right) {
    return diff_chars(left, right, diff_deadline_in(kLineDiffTime));
}

CharDiff diff_chars(std::string_view left, std::string_view right, DiffDeadline deadline) {
    struct Chars {
        std::vector<std::uint32_t> cps;
        std::vector<std::size_t> offsets;
        std::size_t bytes = 0;
        std::size_t end_of(std::size_t index) const { return index < offsets.size() ? offsets[index] : bytes; }
    };
    const auto list = [](std::string_view s) {
        Chars c;
        c.bytes = s.size();
        c.cps.reserve(s.size());
        c.offsets.reserve(s.size());
        for (std::size_t pos = 0; pos < s.size();) {
            c.offsets.push_back(pos);
            c.cps.push_back(static_cast<std::uint32_t>(decode_at(s, pos)));
        }
        return c;
    };
    // Counted before listing: a line of millions of characters would
    // otherwise take twelve bytes a character only to be marked whole.
    const auto longer_than_cap = [](std::string_view s) {
        if (s.size() <= kCharDiffMaxChars) return false;
        std::size_t count = 0;
        for (std::size_t pos = 0; pos < s.size(); decode_at(s, pos))
            if (++count > kCharDiffMaxChars) return true;
        return false;
    };
    CharDiff out;
    if (longer_than_cap(left) || longer_than_cap(right)) {
        out.left.push_back({0, left.size()});
        out.right.push_back({0, right.size()});
        return out;
    }
    const Chars l = list(left), r = list(right);
    const auto add = [](std::vector<ByteRange>& ranges, std::size_t start, std::size_t end) {
        if (!ranges.empty() && start <= ranges.back().end + kCharRangeJoinGap) ranges.back().end = end;
        else ranges.push_back({start, end});
    };
    for (const DiffStep& s : diff_ids(l.cps, r.cps, DiffAlgorithm::Myers, deadline)) {
        if (s.op == DiffOp::Equal) continue;
        if (s.old_len > 0) add(out.left, l.offsets[s.old_index], l.end_of(s.old_index + s.old_len));
        if (s.new_len > 0) add(out.right, r.offsets[s.new_index], r.end_of(s.new_index + s.new_len));
    }
    return out;
}

}  // namespace miravel
