/*
 * Decides the status of a pair of files in two stages that pass their result through the node. The
 * listing stage uses times, sizes and link targets and returns whether the contents still have to
 * be read. The content stage compares them by checksum, bytes or text rules and then adjusts the
 * status left by the first stage, so it must run second. Read errors in that stage end up in the
 * node, while a link target that cannot be read only counts as absent.
 */
#include "engine/pair_status.h"

#include <zlib.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "engine/errortext.h"
#include "engine/textdiff.h"
#include "engine/textfile.h"
#include "platform/fs.h"
#include "platform/link_target.h"

namespace miravel {

namespace {

// The size of the read buffers, and so the upper limit for what fill_block may be asked to read
// into them.
constexpr std::size_t kBlock = 65536;

// Fractions of a second are cut off, so the time comparison works in whole seconds.
std::int64_t unix_seconds(FileTime ticks) { return (ticks - kUnixEpochTicks) / 10000000; }

// `d` is the distance between the two times and must not be negative. A negative tolerance counts
// as zero.
bool times_equal(std::int64_t d, const Options& o) {
    const std::int64_t t = o.tolerance_secs < 0 ? 0 : o.tolerance_secs;
    if (d <= t) return true;
    if (o.ignore_dst) {
        // Excuses a shift of one hour, give or take the tolerance: with 2 seconds, distances from
        // 3598 to 3602 pass.
        std::int64_t off = d - 3600;
        if ((off < 0 ? -off : off) <= t) return true;
    }
    // Excuses any whole number of hours below a day, measured to the nearest hour. A distance of
    // 7199 leaves 3599, which is 1 second short of two hours and passes with a tolerance of 1. A
    // full day is not excused.
    if (o.ignore_timezone && d <= 86399) {
        std::int64_t r = d % 3600;
        std::int64_t dist = r <= 1800 ? r : 3600 - r;
        if (dist <= t) return true;
    }
    return false;
}

// Fills `buf` with `want` bytes or until the file ends. A broken pipe counts
// as the end of the file.
IoResult<std::size_t> fill_block(InputFile& file, std::uint8_t* buf, std::size_t want) {
    std::size_t got = 0;
    // One read may return less than asked for. Filling up the block keeps both files at the same
    // offset, which the memcmp in files_equal_bytes depends on.
    while (got < want) {
        auto n = file.read(buf + got, want - got);
        if (!n) {
            if (n.error().kind == IoErrorKind::BrokenPipe) break;
            return Err<IoError>{n.error()};
        }
        if (*n == 0) break;
        got += *n;
    }
    return got;
}

// Splits at "/" and drops empty parts, so "/a//b/" gives "/", "a" and "b". The leading "/" is kept
// as a part of its own, which keeps "/a" apart from "a". The views point into `p`.
std::vector<std::string_view> components(std::string_view p) {
    std::vector<std::string_view> out;
    if (!p.empty() && p.front() == '/') out.push_back("/");
    std::size_t i = 0;
    while (i < p.size()) {
        std::size_t j = p.find('/', i);
        if (j == std::string_view::npos) j = p.size();
        if (j > i) out.push_back(p.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

std::optional<DecodedText> decoded(Bytes&& bytes) {
    auto text = decode_text(std::move(bytes));
    if (!text) return std::nullopt;
    return std::move(*text);
}

// Whether two texts differ only in what the rules call unimportant. Bytes
// that cannot be decoded as text count as different.
bool decoded_equal_under_rules(Bytes&& left, Bytes&& right, const Importance& rules) {
    auto a = decoded(std::move(left));
    if (!a) return false;
    auto b = decoded(std::move(right));
    if (!b) return false;
    return texts_equal_under(a->lines, b->lines, rules);
}

// The same for two files. A file that cannot be read as text counts as
// different.
bool texts_equal_under_rules(const std::string& left, const std::string& right, const Importance& rules) {
    auto a = read_file_limited(left, kTextCap);
    if (!a) return false;
    auto b = read_file_limited(right, kTextCap);
    if (!b) return false;
    return decoded_equal_under_rules(std::move(*a), std::move(*b), rules);
}

// Files up to this size are read whole once for the text rules: their bytes
// decide first, and the same bytes are compared as texts when they differ.
// Bigger ones are compared block by block first, so equal big files are never
// held whole.
constexpr std::uint64_t kWholeReadBytes = std::uint64_t{1} << 20;

// When `error` is set, `equal` carries no meaning.
struct ContentOutcome {
    bool equal = false;
    std::optional<IoError> error;
};

ContentOutcome compare_contents(const std::string& left, const std::string& right, const Options& o) {
    switch (o.content_mode) {
        case ContentMode::Crc: {
            auto a = file_crc32(left);
            if (!a) return {false, a.error()};
            auto b = file_crc32(right);
            if (!b) return {false, b.error()};
            return {*a == *b, std::nullopt};
        }
        case ContentMode::Binary: {
            auto eq = files_equal_bytes(left, right);
            if (!eq) return {false, eq.error()};
            return {*eq, std::nullopt};
        }
        case ContentMode::Rules: {
            if (auto a = read_file_limited(left, kWholeReadBytes)) {
                if (auto b = read_file_limited(right, kWholeReadBytes)) {
                    // Identical bytes settle it without decoding, so two equal files that are not
                    // text still count as equal.
                    if (*a == *b) return {true, std::nullopt};
                    return {decoded_equal_under_rules(std::move(*a), std::move(*b), o.text_rules), std::nullopt};
                }
            }
            // Too big, or not readable: the block comparison reports read errors.
            auto eq = files_equal_bytes(left, right);
            if (!eq) return {false, eq.error()};
            if (*eq) return {true, std::nullopt};
            // From here a file that is over the text limit or fails to read counts as different,
            // not as an error.
            return {texts_equal_under_rules(left, right, o.text_rules), std::nullopt};
        }
    }
    return {};
}

}  // namespace

// Returns true only when both paths are given and the contents are wanted. The status is set in
// either case and stands if the content stage never runs.
bool compare_pair_listing(CompareNode& node, const std::optional<std::string>& left_path,
                          const std::optional<std::string>& right_path, const Options& options) {
    // Cleared first so that comparing a node again leaves nothing from the previous run.
    node.content = ContentResult::NotCompared;
    node.error.reset();
    if (!node.left) {
        node.status = EntryStatus::RightOnly;
        return false;
    }
    if (!node.right) {
        node.status = EntryStatus::LeftOnly;
        return false;
    }
    const ListingEntry& l = *node.left;
    const ListingEntry& r = *node.right;

    std::optional<EntryStatus> newer;
    // Without a time on both sides, neither can be called newer, and the sizes decide.
    if (options.compare_time && l.modified && r.modified) {
        std::int64_t a = unix_seconds(*l.modified);
        std::int64_t b = unix_seconds(*r.modified);
        std::int64_t d = a > b ? a - b : b - a;
        if (!times_equal(d, options)) newer = a > b ? EntryStatus::LeftNewer : EntryStatus::RightNewer;
    }
    // A time difference outranks a size difference: a pair that differs in both is reported as
    // newer on one side, not as Different.
    const bool sizes_differ = options.compare_size && l.size != r.size;
    // Paired names are always equal here, so letter case never differs.
    node.status = newer ? *newer : sizes_differ ? EntryStatus::Different : EntryStatus::Same;

    // For links this replaces whatever times and sizes gave. A link paired with a non-link is
    // Different. The false return keeps the contents behind links from being compared.
    if (l.is_link || r.is_link) {
        if (l.is_link && r.is_link) {
            auto target = [](const std::optional<std::string>& path) -> std::optional<std::string> {
                if (!path) return std::nullopt;
                auto t = read_link_target(*path);
                if (!t) return std::nullopt;
                return std::move(*t);
            };
            auto a = target(left_path);
            auto b = target(right_path);
            // Two targets that both cannot be read count as the same; if only one can be read, the
            // pair differs.
            bool same = (a && b) ? same_link_target(*a, *b) : (!a && !b);
            node.status = same ? EntryStatus::Same : EntryStatus::Different;
        } else {
            node.status = EntryStatus::Different;
        }
        return false;
    }
    return options.compare_content && left_path && right_path;
}

void compare_pair_content(CompareNode& node, const std::string& left_path, const std::string& right_path,
                          const Options& options) {
    ContentOutcome c = compare_contents(left_path, right_path, options);
    if (c.error) {
        node.error = describe_io_error(*c.error);
        node.status = EntryStatus::ReadError;
        return;
    }
    node.content = c.equal ? ContentResult::Equal : ContentResult::Differ;
    // Differing contents leave a newer status in place, since it says more than Different. Equal
    // contents change the status only with content_overrides: a pair marked LeftNewer then becomes
    // Same, and otherwise stays LeftNewer.
    const bool newer = node.status == EntryStatus::LeftNewer || node.status == EntryStatus::RightNewer;
    if (!c.equal) {
        if (!newer) node.status = EntryStatus::Different;
    } else if (options.content_overrides) {
        node.status = EntryStatus::Same;
    }
}

void compare_pair(CompareNode& node, const std::optional<std::string>& left_path,
                  const std::optional<std::string>& right_path, const Options& options) {
    // Both paths can be dereferenced because the listing stage returns true only when they are
    // present.
    if (compare_pair_listing(node, left_path, right_path, options))
        compare_pair_content(node, *left_path, *right_path, options);
}

IoResult<std::uint32_t> file_crc32(const std::string& path) {
    auto file = InputFile::open(path);
    if (!file) return Err<IoError>{file.error()};
    std::vector<std::uint8_t> buf(kBlock);
    // This call yields zlib's starting value, which is also the result for an empty file. Each
    // block then continues from the checksum so far.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        auto n = file->read(buf.data(), buf.size());
        if (!n) {
            if (n.error().kind == IoErrorKind::BrokenPipe) break;
            return Err<IoError>{n.error()};
        }
        if (*n == 0) break;
        crc = crc32(crc, buf.data(), static_cast<uInt>(*n));
    }
    return static_cast<std::uint32_t>(crc);
}

IoResult<bool> files_equal_bytes(const std::string& path_a, const std::string& path_b) {
    auto a = InputFile::open(path_a);
    if (!a) return Err<IoError>{a.error()};
    auto b = InputFile::open(path_b);
    if (!b) return Err<IoError>{b.error()};
    // Uses the sizes found on opening, so a mismatch is settled before any read.
    if (a->meta().size != b->meta().size) return false;

    // The bytes the two files held when opened: reading stops at that size,
    // which spares the reads that only find the end.
    thread_local std::vector<std::uint8_t> buf_a(kBlock), buf_b(kBlock);
    for (std::uint64_t left = a->meta().size; left > 0;) {
        // A file of 150000 bytes is compared in blocks of 65536, 65536 and 18928. The buffers
        // belong to the thread, so calls on different threads do not disturb each other.
        const std::size_t want = left < kBlock ? static_cast<std::size_t>(left) : kBlock;
        auto na = fill_block(*a, buf_a.data(), want);
        if (!na) return Err<IoError>{na.error()};
        auto nb = fill_block(*b, buf_b.data(), want);
        if (!nb) return Err<IoError>{nb.error()};
        // fill_block comes back short only at the end of a file, so unequal counts mean that one
        // file ended earlier.
        if (*na != *nb) return false;
        if (*na == 0) return true;  // both shrank alike
        if (std::memcmp(buf_a.data(), buf_b.data(), *na) != 0) return false;
        left -= *na;
    }
    return true;
}

// Compares the spelling only, without looking at the disk: "a//b" equals "a/b/", but "a/./b"
// differs from "a/b".
bool same_link_target(const std::string& a, const std::string& b) { return components(a) == components(b); }

}  // namespace miravel
