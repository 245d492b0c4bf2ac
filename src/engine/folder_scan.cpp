#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <unordered_map>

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

constexpr std::string_view kTempSuffix = ".miravel-tmp";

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
    struct Keyed {
        std::string lower;
        std::size_t pos;  // where the pair was made, the last tie-breaker
        EntryPair pair;
    };
    std::vector<Keyed> pairs;
    pairs.reserve(left.size() + right.size());

    // Exact names pair first: on a case-sensitive disk two names that differ
    // only in case are two different files, and neither may be lost.
    std::unordered_map<std::string_view, std::size_t> right_exact[2];
    for (std::size_t i = 0; i < right.size(); ++i) right_exact[right[i].is_dir].emplace(right[i].name, i);
    std::vector<bool> right_taken(right.size(), false);
    std::vector<std::size_t> left_pending;
    std::vector<std::optional<std::size_t>> left_partner(left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        auto& map = right_exact[left[i].is_dir];
        auto it = map.find(left[i].name);
        if (it != map.end()) {
            left_partner[i] = it->second;
            right_taken[it->second] = true;
        } else {
            left_pending.push_back(i);
        }
    }

    // The rest pair by lower-cased name; among several candidates of one key
    // the byte-wise smallest name wins, so the outcome does not depend on the
    // order the system lists them in.
    std::vector<std::string> left_lower(left.size());
    std::vector<std::string> right_lower(right.size());
    for (std::size_t i = 0; i < left.size(); ++i) left_lower[i] = to_lower_unicode(left[i].name);
    for (std::size_t i = 0; i < right.size(); ++i) right_lower[i] = to_lower_unicode(right[i].name);

    using Key = std::pair<bool, std::string_view>;
    std::multimap<Key, std::size_t> right_rest;
    for (std::size_t i = 0; i < right.size(); ++i)
        if (!right_taken[i]) right_rest.emplace(Key{right[i].is_dir, right_lower[i]}, i);
    if (!right_rest.empty()) {
        std::sort(left_pending.begin(), left_pending.end(),
                  [&](std::size_t a, std::size_t b) { return left[a].name < left[b].name; });
        for (std::size_t i : left_pending) {
            auto [lo, hi] = right_rest.equal_range(Key{left[i].is_dir, left_lower[i]});
            if (lo == hi) continue;
            auto best = lo;
            for (auto it = lo; it != hi; ++it)
                if (right[it->second].name < right[best->second].name) best = it;
            left_partner[i] = best->second;
            right_taken[best->second] = true;
            right_rest.erase(best);
        }
    }

    for (std::size_t i = 0; i < left.size(); ++i) {
        Keyed k{std::move(left_lower[i]), pairs.size(), {std::move(left[i]), std::nullopt}};
        if (left_partner[i]) k.pair.second = std::move(right[*left_partner[i]]);
        pairs.push_back(std::move(k));
    }
    // The unpaired right entries, by key and then by name.
    std::vector<std::size_t> rest;
    for (auto& [key, i] : right_rest) rest.push_back(i);
    std::stable_sort(rest.begin(), rest.end(), [&](std::size_t a, std::size_t b) {
        if (right[a].is_dir != right[b].is_dir) return right[a].is_dir < right[b].is_dir;
        if (right_lower[a] != right_lower[b]) return right_lower[a] < right_lower[b];
        return right[a].name < right[b].name;
    });
    for (std::size_t i : rest) pairs.push_back(Keyed{std::move(right_lower[i]), pairs.size(), {std::nullopt, std::move(right[i])}});

    auto main_entry = [](const Keyed& k) -> const ListingEntry& { return k.pair.first ? *k.pair.first : *k.pair.second; };
    std::sort(pairs.begin(), pairs.end(), [&](const Keyed& a, const Keyed& b) {
        const ListingEntry& ea = main_entry(a);
        const ListingEntry& eb = main_entry(b);
        if (ea.is_dir != eb.is_dir) return ea.is_dir;
        if (int c = a.lower.compare(b.lower); c != 0) return c < 0;
        if (int c = ea.name.compare(eb.name); c != 0) return c < 0;
        return a.pos < b.pos;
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
