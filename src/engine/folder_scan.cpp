#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

#include "engine/atomic_save.h"
#include "engine/errortext.h"
#include "engine/folder.h"
#include "engine/listing_prefetch.h"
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

std::vector<ListingEntry> listing_entries(DirListing listing, std::string_view side_word,
                                          std::vector<std::string>& errors) {
    std::vector<ListingEntry> out;
    if (!listing) {
        errors.push_back(fmt::format("{}: {}", side_word, describe_io_error(listing.error())));
        return out;
    }
    out.reserve(listing->size());
    for (DirEntry& d : *listing) {
        if (!is_valid_utf8(d.name)) {
            errors.push_back(
                fmt::format("{}: {}", side_word, fmt::format("nome de arquivo ilegível: {}", utf8_lossy(d.name))));
            return {};
        }
        if (ends_with(d.name, kTempSuffix)) continue;
        ListingEntry e;
        e.name = std::move(d.name);
        e.size = d.is_dir ? 0 : d.size;
        e.modified = d.modified;
        e.is_link = d.is_link;
        e.is_dir = d.is_dir;
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<ListingEntry> list_side(const ScanContext& ctx, const std::optional<std::string>& path,
                                    std::string_view side_word, std::vector<std::string>& errors) {
    if (!path) return {};
    if (!ctx.prefetch) return list_directory(path, side_word, errors);
    return listing_entries(ctx.prefetch->take(*path), side_word, errors);
}

bool folder_excluded(const ScanContext& ctx, const std::string& rel_path) {
    for (const auto& p : ctx.masks.exclude_folders)
        if (mask_matches(p, rel_path)) return true;
    return false;
}

std::optional<std::string> side_path(const std::optional<std::string>& folder, const std::optional<ListingEntry>& entry) {
    if (!folder || !entry) return std::nullopt;
    return path_join(*folder, entry->name);
}

}  // namespace

std::vector<ListingEntry> list_directory(const std::optional<std::string>& path, std::string_view side_word,
                                         std::vector<std::string>& errors) {
    if (!path) return {};
    return listing_entries(read_directory(*path), side_word, errors);
}

std::vector<EntryPair> merge_listings(std::vector<ListingEntry> left, std::vector<ListingEntry> right) {
    // Names pair only when exactly equal: two names that differ in case are
    // two files on this system, as diff -r and rsync see them. The lower-cased
    // name only orders the display.
    struct Keyed {
        std::string lower;
        EntryPair pair;
        const ListingEntry& main() const { return pair.first ? *pair.first : *pair.second; }
    };
    std::unordered_map<std::string_view, std::size_t> right_index[2];
    for (std::size_t i = 0; i < right.size(); ++i) right_index[right[i].is_dir].emplace(right[i].name, i);
    std::vector<bool> right_taken(right.size(), false);

    std::vector<Keyed> pairs;
    pairs.reserve(left.size() + right.size());
    for (ListingEntry& l : left) {
        Keyed k{to_lower_unicode(l.name), {std::nullopt, std::nullopt}};
        auto& index = right_index[l.is_dir];
        if (auto it = index.find(l.name); it != index.end() && !right_taken[it->second]) {
            right_taken[it->second] = true;
            k.pair.second = std::move(right[it->second]);
        }
        k.pair.first = std::move(l);
        pairs.push_back(std::move(k));
    }
    for (std::size_t i = 0; i < right.size(); ++i)
        if (!right_taken[i]) pairs.push_back(Keyed{to_lower_unicode(right[i].name), {std::nullopt, std::move(right[i])}});

    // A folder never holds one name twice, so (folder, name) orders fully.
    std::sort(pairs.begin(), pairs.end(), [](const Keyed& a, const Keyed& b) {
        const ListingEntry& ea = a.main();
        const ListingEntry& eb = b.main();
        if (ea.is_dir != eb.is_dir) return ea.is_dir;
        if (int c = a.lower.compare(b.lower); c != 0) return c < 0;
        if (int c = ea.name.compare(eb.name); c != 0) return c < 0;
        return a.pair.first.has_value() && !b.pair.first.has_value();
    });

    std::vector<EntryPair> out;
    out.reserve(pairs.size());
    for (Keyed& k : pairs) out.push_back(std::move(k.pair));
    return out;
}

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
    auto left = list_side(ctx, left_folder, "esquerda", errors);
    auto right = list_side(ctx, right_folder, "direita", errors);
    auto pairs = merge_listings(std::move(left), std::move(right));

    auto rel_of = [&](const EntryPair& pair) {
        const std::string& name = pair.first ? pair.first->name : pair.second->name;
        return parent_rel.empty() ? name : fmt::format("{}/{}", parent_rel, name);
    };
    // Which folders will be entered, so that their listings can be asked for
    // before the first of them is needed.
    std::vector<bool> excluded(pairs.size(), false);
    std::vector<std::string> wanted;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const EntryPair& pair = pairs[i];
        if (!(pair.first ? pair.first->is_dir : pair.second->is_dir)) continue;
        excluded[i] = folder_excluded(ctx, rel_of(pair));
        if (ctx.prefetch && !excluded[i] && depth + 1 < kMaxFolderDepth) {
            if (auto p = side_path(left_folder, pair.first)) wanted.push_back(std::move(*p));
            if (auto p = side_path(right_folder, pair.second)) wanted.push_back(std::move(*p));
        }
    }
    if (ctx.prefetch) ctx.prefetch->request(wanted);

    // Child nodes never move once appended: pending content comparisons keep
    // pointers to them.
    level.children.reserve(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        EntryPair& pair = pairs[i];
        if (ctx.control.cancel.load(std::memory_order_relaxed)) return make_err("Comparação interrompida");
        if (ctx.control.count.fetch_add(1, std::memory_order_relaxed) >= kMaxScanEntries)
            return make_err(fmt::format("As pastas têm mais de {} itens. Compare subpastas menores ou use filtros.",
                                        kMaxScanEntries));

        CompareNode node;
        const ListingEntry& main = pair.first ? *pair.first : *pair.second;
        node.name = main.name;
        node.is_dir = main.is_dir;
        node.rel_path = rel_of(pair);
        node.left = std::move(pair.first);
        node.right = std::move(pair.second);

        if (node.is_dir) {
            if (excluded[i]) continue;
            auto sub = scan_level(ctx, node.rel_path, side_path(left_folder, node.left),
                                  side_path(right_folder, node.right), depth + 1);
            if (!sub) return sub;
            node.children = std::move(sub->children);
            node.error = std::move(sub->error);
            if (ctx.masks_active && node.children.empty() && !node.error) continue;
            level.children.push_back(std::move(node));
        } else {
            if (!masks_accept_file(ctx.masks, node.rel_path)) continue;
            auto lp = side_path(left_folder, node.left);
            auto rp = side_path(right_folder, node.right);
            bool content = compare_pair_listing(node, lp, rp, ctx.options);
            level.children.push_back(std::move(node));
            if (!content) continue;
            if (ctx.pending) {
                ctx.pending->push_back(PendingContent{&level.children.back(), std::move(*lp), std::move(*rp)});
            } else {
                compare_pair_content(level.children.back(), *lp, *rp, ctx.options);
            }
        }
    }
    if (!errors.empty()) level.error = join_texts(errors);
    return level;
}

}  // namespace miravel
