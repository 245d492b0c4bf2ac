/*
 * Compares three versions of a folder and proposes, for each file path found in any of them, what
 * the merged folder should receive. Each side is scanned on its own for path names, the names are
 * united in one sorted set, and each path is then judged by comparing left and right with the
 * base. A missing file takes part as a value of its own, so additions and deletions follow the
 * same rules as edits. A read failure on any side ends the whole comparison, since a partial list
 * could pass for deletions.
 */
#include "engine/folder_merge.h"

#include <fmt/format.h>

#include <array>

#include "engine/errortext.h"
#include "engine/fileops.h"
#include "engine/pair_status.h"
#include "engine/utf8.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace miravel {

const char* merge_state_label(MergeState state) {
    switch (state) {
        case MergeState::Unchanged: return "sem mudança";
        case MergeState::LeftChanged: return "mudança na esquerda";
        case MergeState::RightChanged: return "mudança na direita";
        case MergeState::BothSame: return "mesma mudança nos dois";
        case MergeState::Mergeable: return "pode ser mesclado";
        case MergeState::Conflict: return "conflito";
    }
    return "";
}

const char* merge_decision_label(MergeDecision decision) {
    switch (decision) {
        case MergeDecision::UseLeft: return "usar a esquerda";
        case MergeDecision::UseBase: return "usar a base";
        case MergeDecision::UseRight: return "usar a direita";
        case MergeDecision::MergeText: return "mesclar o texto";
        case MergeDecision::Exclude: return "não incluir";
        case MergeDecision::Manual: return "decidir manualmente";
    }
    return "";
}

// Collects the paths of non-folders and leaves links out. Looking at the left entry alone is
// enough for a tree made by comparing a folder with itself. After an error, paths may already hold
// some names and should be dropped.
Result<void> list_tree(const CompareNode& node, std::set<std::string>& paths) {
    if (node.error)
        return make_err(fmt::format("Não foi possível ler toda a pasta ({}: {}).", node.rel_path, *node.error));
    if (!node.is_dir && !(node.left && node.left->is_link)) paths.insert(node.rel_path);
    for (const CompareNode& child : node.children)
        if (auto r = list_tree(child, paths); !r) return r;
    return {};
}

Result<std::set<std::string>> scan_merge_side(const std::string& root, const std::string& filter,
                                              JobControl& control) {
    // Names only: the side is compared with itself just to apply the masks
    // and the limits of a scan.
    Options options;
    // With size, time and content all switched off, the scan has no reason to read the files;
    // their bytes are compared later, path by path.
    options.compare_size = false;
    options.compare_time = false;
    options.tolerance_secs = 2;
    options.compare_case = false;
    options.compare_content = false;
    options.content_mode = ContentMode::Binary;
    options.content_overrides = true;
    options.filters = filter;
    auto comparison = compare_folders(root, root, options, control);
    if (!comparison) return make_err(std::move(comparison).error());
    std::set<std::string> paths;
    if (auto r = list_tree(comparison->root, paths); !r) return make_err(r.error());
    return paths;
}

// Two missing files count as equal and one missing file as different, without any reading. This is
// what lets the caller treat a deletion as a change.
Result<bool> entries_equal(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!a && !b) return true;
    if (!a || !b) return false;
    auto eq = files_equal_bytes(*a, *b);
    if (eq) return *eq;
    // Name the file that failed: the first one if it cannot even be opened.
    const bool first_failed = !InputFile::open(*a);
    return make_err(fmt::format("Não foi possível ler {}: {}", utf8_lossy(first_failed ? *a : *b),
                                describe_io_error(eq.error())));
}

namespace {

// A side has the file when its own entry there is a regular file: folders,
// links and special files are not merged, and neither is a file reached
// through a link inside the side's folder.
std::optional<std::string> side_file(const std::string& root, const std::string& rel_path) {
    // The metadata is read through the levels below the root, so a link among those folders yields
    // no file. Any failure to get it also counts as "no file here".
    std::string path = path_join(root, rel_path);
    auto meta = link_metadata_below(path, folder_levels(rel_path));
    if (!meta || !meta->is_regular) return std::nullopt;
    return path;
}

// Taking the version of a side that lacks the file means leaving it out. If the left deleted a
// file that the right kept as in the base, UseLeft becomes Exclude.
MergeDecision unless_absent(MergeDecision d, const std::optional<std::string>& side) {
    return side ? d : MergeDecision::Exclude;
}

}  // namespace

Result<std::vector<MergeItem>> compare_folders3(const std::string& left_root, const std::string& base_root,
                                                const std::string& right_root, const std::string& filter,
                                                JobControl& control) {
    if (auto r = check_folder(left_root, "da esquerda"); !r) return make_err(r.error());
    if (auto r = check_folder(base_root, "da base"); !r) return make_err(r.error());
    if (auto r = check_folder(right_root, "da direita"); !r) return make_err(r.error());

    std::set<std::string> paths;
    for (const std::string* root : {&left_root, &base_root, &right_root}) {
        auto side = scan_merge_side(*root, filter, control);
        if (!side) return make_err(std::move(side).error());
        // Names already present are not added twice, so a file found on all three sides gives one
        // item. The set also puts the items in path order.
        paths.merge(*side);
    }

    std::vector<MergeItem> items;
    for (const std::string& rel : paths) {
        // Checked once per path, so a cancel waits for the current file's comparisons to finish.
        if (control.cancel.load()) return make_err("Comparação interrompida");
        MergeItem item;
        item.rel_path = rel;
        item.left = side_file(left_root, rel);
        item.base = side_file(base_root, rel);
        item.right = side_file(right_root, rel);
        // Only special files there: no side has a file to merge.
        if (!item.left && !item.base && !item.right) continue;

        // Two comparisons with the base decide most of it: both equal means no change, and one
        // equal means only the other side changed. Left and right are compared with each other
        // only when both differ from the base.
        auto lb = entries_equal(item.left, item.base);
        if (!lb) return make_err(std::move(lb).error());
        auto rb = entries_equal(item.right, item.base);
        if (!rb) return make_err(std::move(rb).error());
        if (*lb && *rb) {
            item.state = MergeState::Unchanged;
            // The base file is present here: were it missing, both sides would be missing too and
            // the path would have been skipped above.
            item.decision = unless_absent(MergeDecision::UseBase, item.base);
        } else if (*lb) {
            item.state = MergeState::RightChanged;
            item.decision = unless_absent(MergeDecision::UseRight, item.right);
        } else if (*rb) {
            item.state = MergeState::LeftChanged;
            item.decision = unless_absent(MergeDecision::UseLeft, item.left);
        } else {
            auto lr = entries_equal(item.left, item.right);
            if (!lr) return make_err(std::move(lr).error());
            if (*lr) {
                item.state = MergeState::BothSame;
                // Either side would do, as they are equal. When both deleted the file, left is
                // empty and the decision is Exclude.
                item.decision = unless_absent(MergeDecision::UseLeft, item.left);
            } else if (!item.left || !item.base || !item.right) {
                // A text merge needs all three files. This covers a file added on both sides with
                // different contents, and one changed on one side but deleted on the other.
                item.state = MergeState::Conflict;
                item.decision = MergeDecision::Manual;
            } else if (merge_text_file(*item.left, *item.base, *item.right)) {
                // The merge is tried now only to learn whether it succeeds; its result is not kept
                // in the item.
                item.state = MergeState::Mergeable;
                item.decision = MergeDecision::MergeText;
            } else {
                item.state = MergeState::Conflict;
                item.decision = MergeDecision::Manual;
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

// An output path whose metadata cannot be read, such as one that does not exist yet, is not
// refused for that. The overlap test works both ways, so an output folder that contains an input
// is refused like one inside it. Empty input paths are skipped.
Result<void> check_merge_output(const std::string& output, const std::vector<std::string>& inputs) {
    if (output.empty()) return make_err("Informe a pasta de saída.");
    if (auto meta = file_metadata(output); meta && !meta->is_dir) return make_err("A saída precisa ser uma pasta.");
    for (const std::string& input : inputs)
        if (!input.empty() && is_same_or_inside(input, output))
            return make_err("A pasta de saída precisa ficar fora das três pastas de entrada.");
    return {};
}

}  // namespace miravel
