#pragma once
// Three-way folder merge: classifying every file of the left, base and right
// trees, and writing the decided result into an output folder.

#include <atomic>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/folder.h"
#include "engine/job_control.h"
#include "engine/textfile.h"
#include "platform/result.h"

namespace miravel {

enum class MergeState : std::uint8_t { Unchanged, LeftChanged, RightChanged, BothSame, Mergeable, Conflict };
enum class MergeDecision : std::uint8_t { UseLeft, UseBase, UseRight, MergeText, Exclude, Manual };

// "sem mudança", "mudança na esquerda", ...
const char* merge_state_label(MergeState state);
// "usar a esquerda", "usar a base", ...
const char* merge_decision_label(MergeDecision decision);

struct MergeItem {
    std::string rel_path;
    // Each side's file (root joined with rel_path); absent where that side
    // has no regular file there.
    std::optional<std::string> left;
    std::optional<std::string> base;
    std::optional<std::string> right;
    MergeState state = MergeState::Unchanged;
    MergeDecision decision = MergeDecision::UseBase;

    bool operator==(const MergeItem&) const = default;
};

struct MergeWriteOutcome {
    std::vector<std::string> errors;  // one per failed item, in item order
    std::uint64_t written = 0;        // items that changed the output
    std::uint64_t pending = 0;        // Manual items
    bool interrupted = false;

    bool operator==(const MergeWriteOutcome&) const = default;
};

inline constexpr std::uint64_t kMergeTextCap = 40ull * 1024 * 1024;

// Runs on a worker thread. All or nothing: any problem in any of the three
// trees ends it with its text. Items come in byte order of their paths.
Result<std::vector<MergeItem>> compare_folders3(const std::string& left_root, const std::string& base_root,
                                                const std::string& right_root, const std::string& filter,
                                                JobControl& control);

// The relative paths of the files (not folders, not links) of one tree under
// the name masks.
Result<std::set<std::string>> scan_merge_side(const std::string& root, const std::string& filter,
                                              JobControl& control);

// Adds the relative paths of the files at or below the node; a node with an
// error stops the walk.
Result<void> list_tree(const CompareNode& node, std::set<std::string>& paths);

// Two absent files are equal; two present ones when their bytes are.
Result<bool> entries_equal(const std::optional<std::string>& a, const std::optional<std::string>& b);

// The clean three-way merge of three texts in one encoding, as the base
// document with the merged lines; nothing when it cannot be merged cleanly.
std::optional<TextDocument> merge_text_file(const std::string& left, const std::string& base,
                                            const std::string& right);

// Whether the output folder may be written; `inputs` are the three folders.
Result<void> check_merge_output(const std::string& output, const std::vector<std::string>& inputs);

// Runs on a worker thread; `progress` grows by one before each item. The
// output files that are replaced or removed go to the trash unless
// `permanent`.
MergeWriteOutcome write_folder_merge(const std::vector<MergeItem>& items, const std::string& output, bool permanent,
                                     JobControl& control, std::atomic<std::uint64_t>& progress);

// Saves a merged document over `target` through a temporary file, replacing
// a link found there rather than writing through it; the replaced item goes
// to the trash unless `permanent`.
Result<void> save_merged_text(const TextDocument& doc, const std::string& target, bool permanent);

}  // namespace miravel
