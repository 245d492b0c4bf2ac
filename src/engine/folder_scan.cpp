/*
 * Builds the tree of paired entries for two folders. Each level lists both sides, pairs the
 * entries by exact name and kind, sorts them, turns those the masks accept into nodes and then
 * recurses into the subfolders, inline or through the pool. A folder that cannot be listed keeps
 * its error text on its own node while the scan goes on; cancelling or passing the entry limit
 * ends the whole scan. Once the tree is complete, a separate walk collects the file pairs whose
 * bytes are still to be compared.
 */
#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

#include "engine/atomic_save.h"
#include "engine/errortext.h"
#include "engine/folder.h"
#include "engine/folder_scan_pool.h"
#include "engine/pair_status.h"
#include "engine/unicode.h"
#include "engine/utf8.h"
#include "platform/dir.h"
#include "platform/path.h"

namespace miravel {

namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string join_texts(const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += "; ";
        out += texts[i];
    }
    return out;
}

// Turns one side's listing into entries. Problems are added to errors with the side's word in
// front and give an empty list, so the other side is still shown.
std::vector<NamedEntry> listing_entries(IoResult<std::vector<DirEntry>> listing, std::string_view side_word,
                                        std::vector<std::string>& errors) {
    std::vector<NamedEntry> out;
    if (!listing) {
        errors.push_back(fmt::format("{}: {}", side_word, describe_io_error(listing.error())));
        return out;
    }
    out.reserve(listing->size());
    for (DirEntry& d : *listing) {
        if (!is_valid_utf8(d.name)) {
            errors.push_back(
                fmt::format("{}: {}", side_word, fmt::format("nome de arquivo ilegível: {}", utf8_lossy(d.name))));
            // One unreadable name drops this side's whole listing, including the entries already
            // gathered, so the folder is reported as an error rather than shown with a gap.
            return {};
        }
        // Files with the temporary suffix used for saving are left out, so they never appear as
        // differences.
        if (ends_with(d.name, kTempSuffix)) continue;
        // A folder's own size depends on the file system and says nothing of its content, so it is
        // stored as 0.
        out.push_back(NamedEntry{std::move(d.name), ListingEntry{d.is_dir ? 0 : d.size, d.modified, d.is_link, d.is_dir}});
    }
    return out;
}

bool folder_excluded(const ScanContext& ctx, const std::string& rel_path) {
    for (const auto& p : ctx.masks.exclude_folders)
        if (mask_matches(p, rel_path)) return true;
    return false;
}

// That side's path of a child, when the side has it.
std::optional<std::string> side_path(const std::optional<std::string>& folder, const std::optional<ListingEntry>& entry,
                                     const std::string& name) {
    if (!folder || !entry) return std::nullopt;
    return path_join(*folder, name);
}

}  // namespace

std::vector<NamedEntry> list_directory(const std::optional<std::string>& path, std::string_view side_word,
                                         std::vector<std::string>& errors) {
    // A missing side is an empty listing, not an error. That is how a folder present on one side
    // only is walked to the bottom.
    if (!path) return {};
    return listing_entries(read_directory(*path), side_word, errors);
}

std::vector<EntryPair> merge_listings(std::vector<NamedEntry> left, std::vector<NamedEntry> right) {
    // Names pair only when exactly equal: two names that differ in case are
    // two files on this system, as diff -r and rsync see them. The lower-cased
    // name only orders the display.
    struct Keyed {
        std::string lower;
        EntryPair pair;
        const NamedEntry& main() const { return pair.first ? *pair.first : *pair.second; }
    };
    // One index for files and one for folders, chosen by is_dir, so a file never pairs with a
    // folder of the same name; the two become separate rows.
    std::unordered_map<std::string_view, std::size_t> right_index[2];
    for (std::size_t i = 0; i < right.size(); ++i) right_index[right[i].entry.is_dir].emplace(right[i].name, i);
    std::vector<bool> right_taken(right.size(), false);

    std::vector<Keyed> pairs;
    pairs.reserve(left.size() + right.size());
    for (NamedEntry& l : left) {
        Keyed k{to_lower_unicode(l.name), {std::nullopt, std::nullopt}};
        auto& index = right_index[l.entry.is_dir];
        if (auto it = index.find(l.name); it != index.end() && !right_taken[it->second]) {
            right_taken[it->second] = true;
            k.pair.second = std::move(right[it->second]);
        }
        k.pair.first = std::move(l);
        pairs.push_back(std::move(k));
    }
    // Whatever the left side did not claim exists on the right only.
    for (std::size_t i = 0; i < right.size(); ++i)
        if (!right_taken[i]) pairs.push_back(Keyed{to_lower_unicode(right[i].name), {std::nullopt, std::move(right[i])}});

    // A folder never holds one name twice, so (folder, name) orders fully.
    std::sort(pairs.begin(), pairs.end(), [](const Keyed& a, const Keyed& b) {
        const NamedEntry& ea = a.main();
        const NamedEntry& eb = b.main();
        // Folders come first, then names without regard to case, then exact bytes. A folder "b"
        // with files "a" and "A" is shown as b, A, a: both files share the key "a", and "A" has
        // the lower byte.
        if (ea.entry.is_dir != eb.entry.is_dir) return ea.entry.is_dir;
        if (int c = a.lower.compare(b.lower); c != 0) return c < 0;
        if (int c = ea.name.compare(eb.name); c != 0) return c < 0;
        return a.pair.first.has_value() && !b.pair.first.has_value();
    });

    std::vector<EntryPair> out;
    out.reserve(pairs.size());
    for (Keyed& k : pairs) out.push_back(std::move(k.pair));
    return out;
}

// Two kinds of failure leave here. An error result ends the entire scan, while level.error marks
// just this folder and lets its siblings go on.
Result<ScanLevel> scan_level(const ScanContext& ctx, const std::string& parent_rel,
                             const std::optional<std::string>& left_folder,
                             const std::optional<std::string>& right_folder, int depth) {
    ScanLevel level;
    // Listing errors at the limit are dropped anyway, so the folders are not
    // even listed.
    if (depth >= kMaxFolderDepth) {
        level.error = "pastas aninhadas demais";
        return level;
    }
    std::vector<std::string> errors;
    auto left = list_directory(left_folder, "esquerda", errors);
    auto right = list_directory(right_folder, "direita", errors);
    auto pairs = merge_listings(std::move(left), std::move(right));

    // The nodes of this level are all made before any folder is scanned, so
    // that helpers can fill them in place.
    level.children.reserve(pairs.size());
    for (EntryPair& pair : pairs) {
        if (ctx.control.cancel.load(std::memory_order_relaxed)) return make_err("Comparação interrompida");
        if (ctx.stop && ctx.stop->is_set()) return make_err(ctx.stop->text());
        // fetch_add returns the count before this entry, so exactly kMaxScanEntries entries pass
        // and the next one fails. A pair counts once, and entries the masks reject below count
        // too, since the limit bounds the work done and not the size of the result.
        if (ctx.control.count.fetch_add(1, std::memory_order_relaxed) >= kMaxScanEntries)
            return make_err(fmt::format("As pastas têm mais de {} itens. Compare subpastas menores ou use filtros.",
                                        kMaxScanEntries));

        CompareNode node;
        NamedEntry& main = pair.first ? *pair.first : *pair.second;
        node.is_dir = main.entry.is_dir;
        node.rel_path = parent_rel.empty() ? main.name : fmt::format("{}/{}", parent_rel, main.name);
        if (node.is_dir ? folder_excluded(ctx, node.rel_path) : !masks_accept_file(ctx.masks, node.rel_path))
            continue;
        // The name is moved out only now, because the relative path above is still built from it.
        node.name = std::move(main.name);
        if (pair.first) node.left = pair.first->entry;
        if (pair.second) node.right = pair.second->entry;
        if (!node.is_dir) {
            // Only two links need their paths here: their targets are compared.
            const bool links = node.left && node.right && node.left->is_link && node.right->is_link;
            compare_pair_listing(node, links ? side_path(left_folder, node.left, node.name) : std::nullopt,
                                 links ? side_path(right_folder, node.right, node.name) : std::nullopt, ctx.options);
        }
        level.children.push_back(std::move(node));
    }

    // Subfolders are scanned here and by idle helpers.
    ScanStop local_stop;
    // Without a shared stop, a local one carries a subfolder's error from the lambda to the return
    // below.
    ScanStop& stop = ctx.stop ? *ctx.stop : local_stop;
    // These pointers stay valid because level.children neither grows nor shrinks until every
    // subfolder has been scanned.
    std::vector<CompareNode*> folders;
    for (CompareNode& node : level.children)
        if (node.is_dir) folders.push_back(&node);
    // May run on any thread. Each index is handed out once and writes only to its own node, so
    // filling the children needs no lock.
    auto scan = [&](std::size_t i) {
        if (stop.is_set()) return;
        CompareNode& node = *folders[i];
        auto sub = scan_level(ctx, node.rel_path, side_path(left_folder, node.left, node.name),
                              side_path(right_folder, node.right, node.name), depth + 1);
        if (!sub) {
            stop.set(std::move(sub).error());
            return;
        }
        node.children = std::move(sub->children);
        node.error = std::move(sub->error);
    };
    if (ctx.pool) {
        ctx.pool->for_each(folders.size(), scan);
    } else {
        for (std::size_t i = 0; i < folders.size() && !stop.is_set(); ++i) scan(i);
    }
    // Must come before the pruning: after a stop some folders were never scanned, and their empty
    // child lists mean nothing.
    if (stop.is_set()) return make_err(stop.text());
    // Drops folders the masks left empty. Deeper levels have already been pruned, so a chain such
    // as a/b without any accepted file goes entirely: b leaves a, then a leaves its parent. A
    // folder with an error stays so that the error is seen.
    if (ctx.masks_active)
        std::erase_if(level.children, [](const CompareNode& n) { return n.is_dir && n.children.empty() && !n.error; });
    if (!errors.empty()) level.error = join_texts(errors);
    return level;
}

// Each collected item points into the tree, so the tree must not be moved or reshaped while the
// list is in use.
void collect_content_pairs(const FolderComparison& comparison, CompareNode& node, const Options& options,
                           std::vector<PendingContent>& out) {
    for (CompareNode& child : node.children) {
        if (child.is_dir) {
            collect_content_pairs(comparison, child, options, out);
            continue;
        }
        if (!options.compare_content || child.error || !child.left || !child.right) continue;
        // Pairs with a link are not read here; two links were already compared by target during
        // the scan.
        if (child.left->is_link || child.right->is_link) continue;
        out.push_back(PendingContent{&child, path_join(comparison.left_root, child.rel_path),
                                     path_join(comparison.right_root, child.rel_path)});
    }
}

}  // namespace miravel
