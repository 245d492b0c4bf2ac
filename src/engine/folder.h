#pragma once
// Two-folder scan and comparison: the comparison tree and how it is built.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/job_control.h"
#include "engine/masks.h"
#include "platform/fs.h"
#include "platform/result.h"
#include "settings/records.h"

namespace miravel {

enum class EntryStatus : std::uint8_t { Same, LeftNewer, RightNewer, Different, LeftOnly, RightOnly, ReadError };
inline constexpr int kEntryStatusCount = 7;

// "igual", "esquerda mais nova", ...
const char* entry_status_label(EntryStatus status);

enum class ContentResult : std::uint8_t { Differ = 0, Equal = 1, NotCompared = 2 };

// Scan limits.
inline constexpr int kMaxFolderDepth = 96;
inline constexpr std::uint64_t kMaxScanEntries = 400000;

// One side's entry of a node. Its name is the node's: names pair only when
// exactly equal, so both sides share it and the tree keeps it once.
struct ListingEntry {
    std::uint64_t size = 0;             // 0 for folders
    std::optional<FileTime> modified;   // absent only for the root's entries
    bool is_link = false;               // a symbolic link, never entered
    bool is_dir = false;                // a folder and not a link

    bool operator==(const ListingEntry&) const = default;
};

// An entry of a folder listing: the name and what the node will keep.
struct NamedEntry {
    std::string name;
    ListingEntry entry;

    bool operator==(const NamedEntry&) const = default;
};

struct CompareNode {
    std::string rel_path;  // "/" between segments, empty for the root
    std::string name;      // the entries' name, the same on both sides
    std::vector<CompareNode> children;
    std::optional<ListingEntry> left;
    std::optional<ListingEntry> right;
    std::optional<std::string> error;
    bool is_dir = false;
    ContentResult content = ContentResult::NotCompared;
    EntryStatus status = EntryStatus::Same;
    // Which statuses occur at this node or below it, by EntryStatus value.
    std::array<bool, kEntryStatusCount> subtree{};

    bool has(EntryStatus s) const { return subtree[static_cast<std::size_t>(s)]; }
    // Anything other than Same at this node or below it.
    bool has_differences() const;
};

struct PendingContent;

struct FolderComparison {
    std::string left_root;
    std::string right_root;
    CompareNode root;
};

class ScanPool;
class ScanStop;

// What every level of one scan shares.
struct ScanContext {
    Masks masks;
    bool masks_active = false;
    const Options& options;
    JobControl& control;
    // Optional: helper threads that scan subfolders; then `stop` is needed
    // too, to end every level at the first error of any.
    ScanPool* pool = nullptr;
    ScanStop* stop = nullptr;
};

struct ScanLevel {
    std::vector<CompareNode> children;
    std::optional<std::string> error;
};

// Runs on a worker thread; an error text means no tree at all.
Result<FolderComparison> compare_folders(const std::string& left_root, const std::string& right_root,
                                         const Options& options, JobControl& control);
// The same with a given number of helper threads for listing and reading
// (0: everything on the calling thread).
Result<FolderComparison> compare_folders(const std::string& left_root, const std::string& right_root,
                                         const Options& options, JobControl& control, std::size_t helpers);

// `side` is "da esquerda", "da base" or "da direita".
Result<void> check_folder(const std::string& path, std::string_view side);

// One level of the scan: the children of the folder at `parent_rel`. An error
// of the result ends the whole comparison; listing problems stay in the level.
// File contents are not compared here (see collect_content_pairs).
Result<ScanLevel> scan_level(const ScanContext& ctx, const std::string& parent_rel,
                             const std::optional<std::string>& left_folder,
                             const std::optional<std::string>& right_folder, int depth);

// The entries of one side's folder; problems are appended to `errors` and
// then the side counts as empty.
std::vector<NamedEntry> list_directory(const std::optional<std::string>& path, std::string_view side_word,
                                         std::vector<std::string>& errors);

using EntryPair = std::pair<std::optional<NamedEntry>, std::optional<NamedEntry>>;

// Pairs same-named entries of the two sides (a file never pairs with a
// folder); every entry appears in exactly one pair, in display order.
std::vector<EntryPair> merge_listings(std::vector<NamedEntry> left, std::vector<NamedEntry> right);

// The file pairs of a scanned tree whose contents are still to be compared,
// with their paths below the two roots.
void collect_content_pairs(const FolderComparison& comparison, CompareNode& node, const Options& options,
                           std::vector<PendingContent>& out);

// Sets the status of every folder and the subtree flags of every node.
void roll_up_status(CompareNode& node);

// Bytes of that side's file of a file node; 0 for a folder or a missing side.
std::uint64_t file_size(const CompareNode& node, bool left);
// Bytes of that side's files at or below the node.
std::uint64_t total_size(const CompareNode& node, bool left);

}  // namespace miravel
