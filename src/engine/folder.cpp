#include "engine/folder.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/errortext.h"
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

ListingEntry root_entry(const std::string& path) {
    ListingEntry e;
    e.name = path;
    e.is_dir = true;
    return e;
}

void set_flag(CompareNode& node, EntryStatus s) { node.subtree[static_cast<std::size_t>(s)] = true; }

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

bool CompareNode::has_differences() const {
    for (int i = 0; i < kEntryStatusCount; ++i)
        if (i != static_cast<int>(EntryStatus::Same) && subtree[static_cast<std::size_t>(i)]) return true;
    return false;
}

Result<FolderComparison> compare_folders(const std::string& left_root, const std::string& right_root,
                                         const Options& options, JobControl& control) {
    if (auto r = check_folder(left_root, "da esquerda"); !r) return make_err(r.error());
    if (auto r = check_folder(right_root, "da direita"); !r) return make_err(r.error());

    ScanContext ctx{parse_masks(options.filters), false, options, control};
    ctx.masks_active = masks_active(ctx.masks);

    auto level = scan_level(ctx, "", left_root, right_root, 0);
    if (!level) return make_err(std::move(level).error());

    FolderComparison result;
    result.left_root = left_root;
    result.right_root = right_root;
    CompareNode& root = result.root;
    root.children = std::move(level->children);
    root.left = root_entry(left_root);
    root.right = root_entry(right_root);
    root.error = std::move(level->error);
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

std::vector<ListingEntry> list_directory(const std::optional<std::string>& path, std::string_view side_word,
                                         std::vector<std::string>& errors) {
    std::vector<ListingEntry> out;
    if (!path) return out;
    auto listing = read_directory(*path);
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
    // Listing errors below the limit are dropped anyway, so the folders are
    // not even listed.
    if (depth >= kMaxFolderDepth) {
        level.error = "pastas aninhadas demais";
        return level;
    }
    std::vector<std::string> errors;
    auto left = list_directory(left_folder, "esquerda", errors);
    auto right = list_directory(right_folder, "direita", errors);
    auto pairs = merge_listings(std::move(left), std::move(right));
    level.children.reserve(pairs.size());

    for (EntryPair& pair : pairs) {
        if (ctx.control.cancel.load(std::memory_order_relaxed)) return make_err("Comparação interrompida");
        if (ctx.control.count.fetch_add(1, std::memory_order_relaxed) >= kMaxScanEntries)
            return make_err(fmt::format("As pastas têm mais de {} itens. Compare subpastas menores ou use filtros.",
                                        kMaxScanEntries));

        CompareNode node;
        const ListingEntry& main = pair.first ? *pair.first : *pair.second;
        node.name = main.name;
        node.is_dir = main.is_dir;
        node.rel_path = parent_rel.empty() ? node.name : fmt::format("{}/{}", parent_rel, node.name);
        node.left = std::move(pair.first);
        node.right = std::move(pair.second);

        auto side_path = [](const std::optional<std::string>& folder, const std::optional<ListingEntry>& entry)
            -> std::optional<std::string> {
            if (!folder || !entry) return std::nullopt;
            return path_join(*folder, entry->name);
        };

        if (node.is_dir) {
            bool excluded = false;
            for (const auto& p : ctx.masks.exclude_folders) {
                if (mask_matches(p, node.rel_path)) {
                    excluded = true;
                    break;
                }
            }
            if (excluded) continue;
            auto sub = scan_level(ctx, node.rel_path, side_path(left_folder, node.left),
                                  side_path(right_folder, node.right), depth + 1);
            if (!sub) return sub;
            node.children = std::move(sub->children);
            node.error = std::move(sub->error);
            if (ctx.masks_active && node.children.empty() && !node.error) continue;
        } else {
            if (!masks_accept_file(ctx.masks, node.rel_path)) continue;
            compare_pair(node, side_path(left_folder, node.left), side_path(right_folder, node.right), ctx.options);
        }
        level.children.push_back(std::move(node));
    }
    if (!errors.empty()) level.error = join_texts(errors);
    return level;
}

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
        node.status = differs ? EntryStatus::Different : EntryStatus::Same;
        if (node.children.empty()) set_flag(node, EntryStatus::Same);
    }
}

std::uint64_t total_size(const CompareNode& node, bool left) {
    if (!node.is_dir) {
        const auto& entry = left ? node.left : node.right;
        return entry ? entry->size : 0;
    }
    std::uint64_t sum = 0;
    for (const CompareNode& child : node.children) sum += total_size(child, left);
    return sum;
}

}  // namespace miravel
