#pragma once
// An interner cut into parts by the keys' hashes, so that threads can fill
// the parts at once, each its own. A key's id is its number in its part
// times the number of parts, plus its part: equal keys get equal ids and
// different keys different ones, but ids are not in order of first sight and
// leave small gaps, so this suits users that only compare ids and size tables
// by the largest one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/seqdiff.h"

namespace miravel {

template <class Key, class Hash>
class SplitInterner {
public:
    using Part = Interner<Key, Hash>;
    static constexpr std::uint32_t kNotFound = Part::kNotFound;

    explicit SplitInterner(std::size_t parts) : parts_(std::max<std::size_t>(parts, 1)) {}

    std::size_t parts() const { return parts_.size(); }
    // The hash the parts take for `key`, as Part::hash_of gives it.
    std::uint32_t hash_of(const Key& key) const { return parts_[0].part.hash_of(key); }
    // The high bits of a hash choose the part; the low ones place the key in it.
    std::size_t part_of(std::uint32_t hash) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * parts_.size()) >> 32);
    }
    // Only one thread may use a part at a time, and none the whole meanwhile.
    Part& part(std::size_t p) { return parts_[p].part; }

    std::uint32_t id(std::size_t p, std::uint32_t number) const {
        return static_cast<std::uint32_t>(number * parts_.size() + p);
    }
    std::size_t part_of_id(std::uint32_t id) const { return id % parts_.size(); }
    std::uint32_t number_of_id(std::uint32_t id) const { return static_cast<std::uint32_t>(id / parts_.size()); }

    // The id of `key`, or kNotFound; changes nothing, so threads may look up
    // at once while no key is being interned.
    std::uint32_t find(const Key& key) const {
        const std::size_t p = part_of(hash_of(key));
        const std::uint32_t number = parts_[p].part.find(key);
        return number == kNotFound ? kNotFound : id(p, number);
    }

    std::uint32_t intern(const Key& key) {
        const std::size_t p = part_of(hash_of(key));
        return id(p, parts_[p].part.intern(key));
    }

    // One more than the largest id given so far.
    std::size_t size() const {
        std::size_t most = 0;
        for (std::size_t p = 0; p < parts_.size(); ++p)
            if (parts_[p].part.size() > 0)
                most = std::max<std::size_t>(most, id(p, static_cast<std::uint32_t>(parts_[p].part.size() - 1)) + 1);
        return most;
    }

private:
    // A cache line each: threads filling neighbouring parts would otherwise
    // keep taking the line of their counts from each other.
    struct alignas(64) Aligned {
        Part part;
    };
    std::vector<Aligned> parts_;
};

}  // namespace miravel
