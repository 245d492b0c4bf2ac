/*
 * Turns a filter string into four lists of lower-cased patterns and tests relative paths against
 * them. Parsing and matching lower their text through the same helper, so letter case plays no
 * part in a match. A file must miss the excluded file masks, then hit an included file mask if
 * there are some, then, if it lies in a folder, sit below an included folder if such masks exist.
 * The excluded folder masks are filled in here but not consulted by masks_accept_file. Each match
 * ends in wildcard_match, and no state is kept between calls.
 */
#include "engine/masks.h"

#include "engine/unicode.h"
#include "engine/utf8.h"

namespace miravel {

namespace {

// Invalid input is repaired by utf8_lossy first, so the decoding loop only ever walks valid UTF-8.
// The byte count reserved is an upper bound, as a code point takes at least one byte.
std::u32string to_code_points(std::string_view utf8) {
    std::string valid = is_valid_utf8(utf8) ? std::string(utf8) : utf8_lossy(utf8);
    std::u32string out;
    out.reserve(valid.size());
    std::size_t pos = 0;
    while (pos < valid.size()) out.push_back(next_code_point(valid, pos));
    return out;
}

std::u32string lower_code_points(std::string_view utf8) { return to_code_points(to_lower_unicode(utf8)); }

std::u32string_view trim_white(std::u32string_view s) {
    while (!s.empty() && is_white_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_white_space(s.back())) s.remove_suffix(1);
    return s;
}

// A lone "*" fits any last segment, so masks_accept_file can skip the search for it.
bool is_match_all(const MaskPattern& p) { return !p.has_slash && p.chars == U"*"; }

// The text after the last "/".
std::u32string_view last_segment(std::u32string_view path) {
    auto slash = path.rfind(U'/');
    return slash == std::u32string_view::npos ? path : path.substr(slash + 1);
}

// A pattern without "/" sees the last segment only, so "*.txt" accepts "a/b.txt". One with a
// leading "/" is held against the path with "/" put in front, so "/src" fits "src" but not
// "lib/src". Any other pattern with a "/" is tried at the start and after each "/", so "a/b" fits
// "x/a/b".
bool matches_lowered(const MaskPattern& pattern, std::u32string_view path) {
    if (!pattern.has_slash) return match_pattern_at(pattern.chars, last_segment(path));
    if (!pattern.chars.empty() && pattern.chars.front() == U'/') {
        std::u32string rooted;
        rooted.reserve(path.size() + 1);
        rooted.push_back(U'/');
        rooted.append(path);
        return match_pattern_at(pattern.chars, rooted);
    }
    if (match_pattern_at(pattern.chars, path)) return true;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == U'/' && match_pattern_at(pattern.chars, path.substr(i + 1))) return true;
    }
    return false;
}

bool any_matches(const std::vector<MaskPattern>& patterns, std::u32string_view path) {
    for (const auto& p : patterns)
        if (matches_lowered(p, path)) return true;
    return false;
}

// One class starting at pattern[p] == '['. Returns the index after its "]",
// or npos when the "[" has no closing "]" (then it is a literal).
std::size_t class_end(std::u32string_view pattern, std::size_t p) {
    // The search skips the first character of the class, so a "]" placed there is a member: "[]]"
    // is a complete class that matches "]".
    for (std::size_t i = p + 2; i < pattern.size(); ++i)
        if (pattern[i] == U']') return i + 1;
    return std::u32string_view::npos;
}

bool class_matches(std::u32string_view pattern, std::size_t p, std::size_t end, char32_t c) {
    std::size_t i = p + 1;
    std::size_t close = end - 1;
    bool negate = i < close && pattern[i] == U'!';
    if (negate) ++i;
    bool hit = false;
    while (i < close) {
        // A range needs a character on both sides of "-" before the closing bracket. "[a-c]" is a
        // range, while "[a-]" falls to the other branch twice and holds "a" and "-".
        if (i + 2 < close && pattern[i + 1] == U'-') {
            if (pattern[i] <= c && c <= pattern[i + 2]) hit = true;
            i += 3;
        } else {
            if (pattern[i] == c) hit = true;
            ++i;
        }
    }
    return hit != negate;
}

}  // namespace

// For example, "*.cpp; -build/" yields the included file mask "*.cpp" and the excluded folder mask
// "build". Items left empty by trimming or stripping are dropped.
Masks parse_masks(std::string_view filters) {
    Masks masks;
    std::u32string all = to_code_points(filters);
    std::u32string_view rest = all;
    // The loop leaves after the item behind the last ";", so an empty string runs through once and
    // adds nothing.
    for (;;) {
        auto semi = rest.find(U';');
        std::u32string_view item = trim_white(rest.substr(0, semi));
        bool last = semi == std::u32string_view::npos;
        if (!last) rest.remove_prefix(semi + 1);

        bool exclude = false;
        if (!item.empty() && item.front() == U'-') {
            exclude = true;
            item.remove_prefix(1);
            while (!item.empty() && is_white_space(item.front())) item.remove_prefix(1);
        }
        if (!item.empty()) {
            std::u32string text(item);
            for (char32_t& c : text)
                if (c == U'\\') c = U'/';
            bool folder = false;
            // The slash only marks the kind of mask and must go before has_slash is computed:
            // "build/" then matches by folder name at any depth, while "src/gen/" keeps an inner
            // slash.
            if (text.back() == U'/') {
                folder = true;
                text.pop_back();
            }
            if (text.size() >= 2 && text.compare(0, 2, U"./") == 0) {
                text.erase(0, 1);  // "./src" becomes "/src"
            } else if (text.size() >= 4 && text.compare(0, 4, U".../") == 0) {
                text.erase(0, 4);
            }
            // Shortened so that names without a dot match too, and so that masks_active recognises
            // the pattern as no filter.
            if (text == U"*.*") text.resize(1);  // keeps the "*"
            if (!text.empty()) {
                std::string utf8;
                for (char32_t c : text) append_utf8(utf8, c);
                MaskPattern p;
                p.has_slash = text.find(U'/') != std::u32string::npos;
                p.chars = lower_code_points(utf8);
                auto& list = folder ? (exclude ? masks.exclude_folders : masks.include_folders)
                                    : (exclude ? masks.exclude_files : masks.include_files);
                list.push_back(std::move(p));
            }
        }
        if (last) break;
    }
    return masks;
}

// A lone "*" among the included files filters nothing, so a filter of "*" or "*.*" leaves the
// masks inactive.
bool masks_active(const Masks& masks) {
    if (!masks.exclude_files.empty() || !masks.exclude_folders.empty() || !masks.include_folders.empty())
        return true;
    for (const auto& p : masks.include_files)
        if (p.has_slash || p.chars != U"*") return true;
    return false;
}

bool masks_accept_file(const Masks& masks, std::string_view rel_path) {
    // The common case needs no lower-casing at all.
    if (!masks_active(masks)) return true;

    std::u32string path = lower_code_points(rel_path);
    // Exclusion is tested first and wins over any inclusion.
    if (any_matches(masks.exclude_files, path)) return false;
    if (!masks.include_files.empty()) {
        bool hit = false;
        for (const auto& p : masks.include_files) {
            if (is_match_all(p) || matches_lowered(p, path)) {
                hit = true;
                break;
            }
        }
        if (!hit) return false;
    }
    if (!masks.include_folders.empty()) {
        bool nested = false;
        // Each "/" ends the path of one enclosing folder: "src/gen/a.cpp" tests "src", then
        // "src/gen", and one hit is enough. A file at the root has no enclosing folder, so it
        // passes whatever the folder masks say.
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (path[i] != U'/') continue;
            nested = true;
            if (any_matches(masks.include_folders, std::u32string_view(path).substr(0, i))) return true;
        }
        if (nested) return false;
    }
    return true;
}

bool mask_matches(const MaskPattern& pattern, std::string_view rel_path) {
    return matches_lowered(pattern, lower_code_points(rel_path));
}

bool match_pattern_at(std::u32string_view pattern, std::u32string_view text) {
    // "*." accepts "readme" and rejects "a.txt"; the dot is removed before matching because it is
    // a condition, not a character to find. A pattern of just "." stays literal.
    if (pattern.size() > 1 && pattern.back() == U'.') {
        if (text.find(U'.') != std::u32string_view::npos) return false;
        pattern.remove_suffix(1);
    }
    return wildcard_match(pattern, text);
}

// Runs without recursion by remembering only the latest "*" and where its text began. For "a*c"
// against "abc", the star first takes nothing, "c" fails on "b", the star takes "b", and "c" then
// matches. Text left over after the pattern is used up goes the same way back to the star.
bool wildcard_match(std::u32string_view pattern, std::u32string_view text) {
    constexpr std::size_t none = std::u32string_view::npos;
    std::size_t p = 0, t = 0;
    std::size_t star_p = none, star_t = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            char32_t pc = pattern[p];
            if (pc == U'*') {
                star_p = p;
                star_t = t;
                ++p;
                continue;
            }
            char32_t c = text[t];
            bool ok = false;
            std::size_t next = p + 1;
            if (pc == U'?') {
                // Like "*", "?" stays within one path segment.
                ok = c != U'/';
            } else if (pc == U'[') {
                std::size_t end = class_end(pattern, p);
                if (end == none) {
                    ok = c == U'[';
                } else {
                    ok = class_matches(pattern, p, end, c);
                    next = end;
                }
            } else {
                ok = pc == c;
            }
            if (ok) {
                p = next;
                ++t;
                continue;
            }
        }
        // Let the most recent "*" take one more character; it never takes "/".
        if (star_p == none || text[star_t] == U'/') return false;
        ++star_t;
        t = star_t;
        p = star_p + 1;
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    // The text is used up here, so what remains of the pattern may only be stars, which can match
    // nothing.
    return p == pattern.size();
}

}  // namespace miravel
