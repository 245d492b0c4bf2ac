/*
 * Carries out a list of planned operations one after the other, collecting failures instead of
 * stopping at them. Each operation first has the folders above its target, and for a copy also
 * those above its source, checked for links; only then is the item copied, created or removed.
 * Files and folders are deleted by separate routes, so that a folder holding anything is kept. The
 * list runs in the order given, so a folder can go only if the deletions of its contents come
 * before it.
 */
#include "engine/fileops.h"

#include <fmt/format.h>

#include <optional>

#include "engine/errortext.h"
#include "engine/utf8.h"
#include "platform/dirs.h"
#include "platform/folder_ops.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/trash.h"

namespace miravel {

namespace {

// For messages only: file calls get the path's original bytes, since the converted text may no
// longer name the same item.
std::string shown(const std::string& path) { return utf8_lossy(path); }

std::string delete_error(const std::string& path, const IoError& e) {
    return fmt::format("Não foi possível excluir {}: {}", shown(path), describe_io_error(e));
}

std::string folder_delete_error(const std::string& path, const IoError& e) {
    return fmt::format("Não foi possível excluir a pasta {}: {}", shown(path), describe_io_error(e));
}

}  // namespace

// A path whose metadata cannot be read is not refused here; the removal itself then fails and
// supplies the error. A link to a folder passes the folder test, because is_dir is false for
// links.
Result<void> remove_item(const std::string& path, bool permanent) {
    // Folders leave only through remove_empty_folder, and only when empty.
    if (auto self = link_metadata(path); self && self->is_dir)
        return make_err(delete_error(path, IoError::of_kind(IoErrorKind::IsADirectory)));
    if (permanent) {
        // unlink removes a link itself, whatever it points to.
        if (auto r = remove_file(path); !r) return make_err(delete_error(path, r.error()));
        return {};
    }
    if (auto r = move_to_trash(path); !r)
        return make_err(fmt::format("Não foi possível enviar {} para a Lixeira ({}). Nada foi apagado.", shown(path),
                                    r.error()));
    return {};
}

// The result has three outcomes: an error, true for removed, and false for kept. A caller must
// test for the error before reading the flag.
Result<bool> remove_empty_folder(const std::string& path) {
    auto empty = folder_is_empty(path);
    if (!empty) return make_err(folder_delete_error(path, empty.error()));
    if (!*empty) return false;
    // The folder may gain an item between the look above and this call, so a "not empty" failure
    // is treated as the folder being kept, not as an error.
    if (auto r = remove_directory(path); !r) {
        // Something arrived since the look: keep it.
        if (r.error().kind == IoErrorKind::DirectoryNotEmpty) return false;
        return make_err(folder_delete_error(path, r.error()));
    }
    return true;
}

// Counts separators, so "a/b/c.txt" gives 2 and an item directly in the root gives 0. It relies on
// rel_path having no leading, trailing or doubled "/".
std::size_t folder_levels(const std::string& rel_path) {
    std::size_t levels = 0;
    for (char c : rel_path)
        if (c == '/') ++levels;
    return levels;
}

namespace {

// The first folder between the root and the item that is a link, if any.
std::optional<std::string> link_above(const std::string& item_path, const std::string& rel_path) {
    std::vector<std::string> folders;
    std::string current = item_path;
    // Climbs exactly as many steps as rel_path has folders, so the root itself is not examined.
    // For "/r/a/b/f" with rel_path "a/b/f" it collects "/r/a/b" and then "/r/a".
    for (std::size_t i = folder_levels(rel_path); i > 0; --i) {
        current = path_parent(current);
        folders.push_back(current);
    }
    // From the root downwards; below the first missing folder nothing exists.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        auto m = link_metadata(*it);
        if (!m) break;
        if (m->is_link) return *it;
    }
    return std::nullopt;
}

}  // namespace

Result<void> check_no_link_above(const std::string& item_path, const std::string& rel_path) {
    if (auto link = link_above(item_path, rel_path))
        return make_err(fmt::format("{} não foi alterado porque {}, acima dele, é um link", shown(item_path),
                                    shown(*link)));
    return {};
}

Result<void> check_no_link_above_source(const std::string& item_path, const std::string& rel_path) {
    if (auto link = link_above(item_path, rel_path))
        return make_err(fmt::format("{} não foi lido porque {}, acima dele, é um link", shown(item_path),
                                    shown(*link)));
    return {};
}

// A failed operation adds one error and the loop goes on to the next. Only a cancel ends it early,
// and what was done before that stays done.
PlanOutcome execute_plan(const std::vector<PlanOp>& ops, bool permanent, JobControl& control,
                         std::atomic<std::uint64_t>& progress) {
    PlanOutcome outcome;
    for (const PlanOp& op : ops) {
        // Looked at before each operation, so a cancel never splits one at this level; operations
        // not begun count neither as done nor as progress.
        if (control.cancel.load()) {
            outcome.cancelled = true;
            break;
        }
        const bool on_left =
            op.kind == OpKind::CopyToLeft || op.kind == OpKind::DeleteLeft || op.kind == OpKind::MkdirLeft;
        // For a deletion or a new folder only target matters; source is then merely the other
        // side's path and is not used.
        const std::string& target = on_left ? op.left : op.right;
        const std::string& source = on_left ? op.right : op.left;
        const bool copies = op.kind == OpKind::CopyToRight || op.kind == OpKind::CopyToLeft;

        // This must precede the switch, as a link above the target would send the write or
        // deletion outside the chosen folder. Later steps assign to result only on failure, so it
        // stays a success otherwise.
        Result<void> result = check_no_link_above(target, op.rel_path);
        // The copy itself reads without following links; this only words it.
        if (result && copies) result = check_no_link_above_source(source, op.rel_path);
        if (result) {
            switch (op.kind) {
                case OpKind::CopyToRight:
                case OpKind::CopyToLeft:
                    result = copy_item(source, target, permanent, folder_levels(op.rel_path));
                    break;
                case OpKind::MkdirRight:
                case OpKind::MkdirLeft:
                    if (auto r = create_directories(target); !r)
                        result = make_err(fmt::format("Não foi possível criar {}: {}", shown(target),
                                                      describe_io_error(r.error())));
                    break;
                case OpKind::DeleteLeft:
                case OpKind::DeleteRight:
                    // The folder may still hold items the plan does not cover. It is then noted
                    // and kept, and since result is untouched it counts as done.
                    if (op.is_dir) {
                        auto removed = remove_empty_folder(target);
                        if (!removed)
                            result = make_err(std::move(removed).error());
                        else if (!*removed)
                            outcome.notes.push_back(shown(target));
                    } else {
                        result = remove_item(target, permanent);
                    }
                    break;
            }
        }
        if (result)
            ++outcome.done;
        else
            outcome.errors.push_back(std::move(result).error());
        // Grows after failures too, so without a cancel it rises by ops.size() over the run.
        progress.fetch_add(1);
    }
    return outcome;
}

}  // namespace miravel
