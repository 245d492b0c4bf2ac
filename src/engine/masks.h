#pragma once
// Name masks of a folder comparison: which files take part, which folders are
// never entered.

#include <string>
#include <string_view>
#include <vector>

namespace miravel {

struct MaskPattern {
    std::u32string chars;  // lower-cased code points
    bool has_slash = false;
};

struct Masks {
    std::vector<MaskPattern> include_files;
    std::vector<MaskPattern> exclude_files;
    std::vector<MaskPattern> include_folders;
    std::vector<MaskPattern> exclude_folders;
};

// Items separated by ";"; "-" in front excludes, a trailing "/" (or "\")
// makes a folder mask, "./" anchors at the root. Never fails.
Masks parse_masks(std::string_view filters);

// Whether the masks filter anything at all; when they do not, empty folders
// stay in the comparison tree.
bool masks_active(const Masks& masks);

// `rel_path` uses "/" between segments and has no leading "/".
bool masks_accept_file(const Masks& masks, std::string_view rel_path);
bool mask_matches(const MaskPattern& pattern, std::string_view rel_path);

// The pattern against a text that starts at a segment boundary; a final "."
// stands for "no extension".
bool match_pattern_at(std::u32string_view pattern, std::u32string_view text);
bool wildcard_match(std::u32string_view pattern, std::u32string_view text);

}  // namespace miravel
