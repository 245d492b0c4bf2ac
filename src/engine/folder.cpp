/*
 * Compares two folder trees in three stages that must run in this order: the scan builds the tree
 * of paired entries, the content pass settles the file pairs that need reading, and the roll-up
 * carries the results from the files up to the root. Helper threads may serve the first two
 * stages, while the roll-up runs on the calling thread alone. Cancelling, or an error that ends
 * the scan, gives no tree, whereas a folder that could not be listed stays in the tree with its
 * error text.
 */
#include "engine/folder.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "engine/errortext.h"
#include "engine/folder_scan_pool.h"
#include "engine/pair_status.h"

namespace miravel {

namespace {

// The roots' paths are the comparison's own.
ListingEntry root_entry() {
    ListingEntry e;
    e.is_dir = true;
    return e;
}

// The array is indexed by the enum's value, so kEntryStatusCount must match the number of
// EntryStatus values.
void set_flag(CompareNode& node, EntryStatus s) { node.subtree[static_cast<std::size_t>(s)] = true; }

// Helper threads for listing and reading; the disk is usually the limit long
// before this.
std::size_t helper_threads() {
    // The standard allows 0 here when the number is unknown; that and a single processor both mean
    // no helpers.
    unsigned n = std::thread::hardware_concurrency();
    return n <= 1 ? 0 : std::min<std::size_t>(n, 8);
}

// Compares the contents of the pending pairs on up to `threads` threads.
// False when the job was cancelled before the last of them.
bool compare_pending_contents(std::vector<PendingContent>& pending, const Options& options, JobControl& control,
                              std::size_t threads) {
    // The threads share this index, and each fetch_add hands out a different pair. The vector must
    // not change size until all of them have been joined.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> interrupted{false};
    auto work = [&] {
        for (;;) {
            // Tested before the cancel flag, so a cancel that comes when the last pair has already
            // been taken does not discard a complete result.
            if (next.load(std::memory_order_relaxed) >= pending.size()) return;
            if (control.cancel.load(std::memory_order_relaxed)) {
                interrupted = true;
                return;
            }
            std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            // Several threads can pass the first size test with one pair left, so the index
            // actually received has to be tested again.
            if (i >= pending.size()) return;
            PendingContent& p = pending[i];
            compare_pair_content(*p.node, p.left_path, p.right_path, options);
        }
    };
    // Few pairs are not worth the threads.
    threads = std::min(threads, pending.size() / 16);
    std::vector<std::thread> helpers;
    helpers.reserve(threads);
    // Starts at 1 because the calling thread does a share as well. With 40 pairs and 8 threads
    // allowed, 40 / 16 gives 2, hence one helper; below 32 pairs there is none.
    for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
    work();
    for (auto& t : helpers) t.join();
    return !interrupted.load();
}

}  // namespace

const char* entry_status_label(EntryStatus status) {
    switch (status) {
        case EntryStatus::Same: return "igual";
        case EntryStatus::LeftNewer: return "esquerda mais nova";
        case EntryStatus::RightNewer: return "direita mais nova";
        case EntryStatus::Different: return "diferente";
        case EntryStatus::LeftOnly: return "só na esquerda";
        case EntryStatus::RightOnly: return "só na direita";
        case EntryStatus::ReadError: return "erro de leitura";
    }
    return "";
}

// Reads only the flags that roll_up_status fills in; on a node not yet rolled up they are all
// false and so is the answer.
bool CompareNode::has_differences() const {
    for (int i = 0; i < kEntryStatusCount; ++i)
        if (i != static_cast<int>(EntryStatus::Same) && subtree[static_cast<std::size_t>(i)]) return true;
    return false;
}

Result<FolderComparison> compare_folders(const std::string& left_root, const std::string& right_root,
                                         const Options& options, JobControl& control) {
    return compare_folders(left_root, right_root, options, control, helper_threads());
}

Result<FolderComparison> compare_folders(const std::string& left_root, const std::string& right_root,
                                         const Options& options, JobControl& control, std::size_t threads) {
    if (auto r = check_folder(left_root, "da esquerda"); !r) return make_err(r.error());
    if (auto r = check_folder(right_root, "da direita"); !r) return make_err(r.error());

    ScanContext ctx{parse_masks(options.filters), false, options, control};
    ctx.masks_active = masks_active(ctx.masks);
    FolderComparison result;
    result.left_root = left_root;
    result.right_root = right_root;
    {
        // The context keeps pointers to both of these, so no scan may use it once this block has
        // ended. Without helpers both pointers stay null.
        std::optional<ScanPool> pool;
        ScanStop stop;
        if (threads > 0) {
            pool.emplace(threads);
            ctx.pool = &*pool;
            ctx.stop = &stop;
        }
        auto level = scan_level(ctx, "", left_root, right_root, 0);
        if (!level) return make_err(std::move(level).error());
        result.root.children = std::move(level->children);
        // A root that could not be fully listed does not end the comparison; its error makes the
        // root a ReadError in the roll-up.
        result.root.error = std::move(level->error);
    }
    std::vector<PendingContent> pending;
    collect_content_pairs(result, result.root, options, pending);
    if (!compare_pending_contents(pending, options, control, std::max<std::size_t>(threads, 1)))
        return make_err("Comparação interrompida");

    // The root needs both entries and is_dir before the roll-up: without them it would be treated
    // as a file, or as a folder present on one side only.
    CompareNode& root = result.root;
    root.left = root_entry();
    root.right = root_entry();
    root.is_dir = true;
    roll_up_status(root);
    return result;
}

Result<void> check_folder(const std::string& path, std::string_view side) {
    if (path.empty()) return make_err(fmt::format("Informe a pasta {}.", side));
    auto meta = file_metadata(path);
    if (!meta) return make_err(fmt::format("Não foi possível abrir a pasta {} ({}): {}", side, path,
                                           describe_io_error(meta.error())));
    if (!meta->is_dir) return make_err(fmt::format("O caminho {} não é uma pasta: {}", side, path));
    return {};
}

// Works from the leaves up: a file's flag comes from its own status, which must be final by now,
// and a folder's flags are the union of its children's. For the folder's status, its own error
// comes first, then a missing side, then errors below, then differences. Flags are cleared first,
// so it can be run again after the tree changes.
void roll_up_status(CompareNode& node) {
    node.subtree = {};
    if (!node.is_dir) {
        set_flag(node, node.status);
        return;
    }
    for (CompareNode& child : node.children) {
        roll_up_status(child);
        for (std::size_t i = 0; i < node.subtree.size(); ++i) node.subtree[i] = node.subtree[i] || child.subtree[i];
    }
    const bool error_below = node.has(EntryStatus::ReadError);
    if (node.error) {
        node.status = EntryStatus::ReadError;
        set_flag(node, EntryStatus::ReadError);
    } else if (!node.right) {
        // An error below outranks the missing side in the status, but the LeftOnly flag is still
        // set, so both facts can be found through has().
        node.status = error_below ? EntryStatus::ReadError : EntryStatus::LeftOnly;
        set_flag(node, EntryStatus::LeftOnly);
    } else if (!node.left) {
        node.status = error_below ? EntryStatus::ReadError : EntryStatus::RightOnly;
        set_flag(node, EntryStatus::RightOnly);
    } else if (error_below) {
        node.status = EntryStatus::ReadError;
    } else {
        bool differs = node.has(EntryStatus::LeftNewer) || node.has(EntryStatus::RightNewer) ||
                       node.has(EntryStatus::Different) || node.has(EntryStatus::LeftOnly) ||
                       node.has(EntryStatus::RightOnly);
        // Different is not flagged for the folder itself: one whose only child is LeftOnly has the
        // status Different but just the LeftOnly flag.
        node.status = differs ? EntryStatus::Different : EntryStatus::Same;
        // An empty folder has no children to supply a flag and would otherwise have none set.
        if (node.children.empty()) set_flag(node, EntryStatus::Same);
    }
}

std::uint64_t file_size(const CompareNode& node, bool left) {
    if (node.is_dir) return 0;
    const auto& entry = left ? node.left : node.right;
    return entry ? entry->size : 0;
}

// Walks the whole subtree at every call, as nothing is stored. Items missing on the chosen side
// add 0.
std::uint64_t total_size(const CompareNode& node, bool left) {
    if (!node.is_dir) return file_size(node, left);
    std::uint64_t sum = 0;
    for (const CompareNode& child : node.children) sum += total_size(child, left);
    return sum;
}

}  // namespace miravel
