// Writing a decided folder merge into the output folder.
#include <fmt/format.h>

#include "engine/atomic_save.h"
#include "engine/errortext.h"
#include "engine/fileops.h"
#include "engine/folder_merge.h"
#include "engine/utf8.h"
#include "platform/dirs.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace miravel {

namespace {

std::string save_error(const std::string& target, const IoError& e) {
    return fmt::format("Não foi possível salvar {}: {}", utf8_lossy(target), describe_io_error(e));
}

// Manual and Exclude are handled by write_folder_merge before this is called, so the only decision
// that leaves chosen null here is MergeText.
Result<void> write_item(const MergeItem& item, const std::string& target, bool permanent) {
    const std::optional<std::string>* chosen = nullptr;
    switch (item.decision) {
        case MergeDecision::UseLeft: chosen = &item.left; break;
        case MergeDecision::UseBase: chosen = &item.base; break;
        case MergeDecision::UseRight: chosen = &item.right; break;
        default: break;
    }
    if (chosen) {
        // chosen points at an optional, so the first star reaches the optional and the second its
        // path. An empty side is an error here, not a request to delete the target.
        if (!*chosen) return make_err(fmt::format("{}: o lado escolhido não tem o arquivo", item.rel_path));
        if (auto r = check_no_link_above(target, item.rel_path); !r) return r;
        return copy_item(**chosen, target, permanent, folder_levels(item.rel_path));
    }
    // MergeText
    if (!item.left || !item.base || !item.right)
        return make_err(fmt::format("{}: falta um dos arquivos", item.rel_path));
    // The files may have changed since the comparison: merge them again.
    auto doc = merge_text_file(*item.left, *item.base, *item.right);
    if (!doc) return make_err(fmt::format("{}: o texto agora tem conflito", item.rel_path));
    // Checked before any folder is created, so a refusal leaves no new folders in the output.
    if (auto r = check_no_link_above(target, item.rel_path); !r) return r;
    if (auto r = create_directories(path_parent(target)); !r)
        return make_err(fmt::format("{}: {}", item.rel_path, describe_io_error(r.error())));
    return save_merged_text(*doc, target, permanent);
}

}  // namespace

Result<void> save_merged_text(const TextDocument& doc, const std::string& target, bool permanent) {
    auto bytes = encode_text(doc);
    if (!bytes) return make_err(std::move(bytes).error());

    const auto old = link_metadata(target);  // the entry itself: a link is replaced, not followed
    // Refused up front because a rename needs write permission on the folder only and would
    // replace a read-only file without complaint.
    if (old && old->read_only) return make_err(save_error(target, IoError::of_kind(IoErrorKind::PermissionDenied)));

    const std::string temp = temp_file_path(target);
    // Created private to the owner, so the merged text is not readable by others before the final
    // mode is set.
    auto created = OutputFile::create_new(temp, 0600);
    if (!created) return make_err(save_error(target, created.error()));
    OutputFile file = std::move(*created);
    auto fail = [&](const IoError& e) -> Result<void> {
        (void)file.close();
        (void)remove_file(temp);
        return make_err(save_error(target, e));
    };
    if (auto w = file.write_all(bytes->data(), bytes->size()); !w) return fail(w.error());
    // A replaced regular file passes its mode on. A new file, or one that replaces a link, gets
    // the usual default: with a umask of 022 that is 0666 & ~022 = 0644.
    const std::uint32_t mode = old && old->is_regular ? old->mode : (0666 & ~current_umask());
    if (auto m = set_mode(temp, mode); !m) return fail(m.error());
    // Synced before the rename, so that after a crash the target name does not lead to data that
    // never reached the disk.
    if (auto s = file.sync(); !s) return fail(s.error());
    if (auto c = file.close(); !c) return fail(c.error());

    // The old item goes to the trash only once the new content is complete on disk, so a failed
    // write leaves the target untouched. With permanent set, the rename itself replaces it.
    if (old && !permanent) {
        if (auto r = remove_item(target, false); !r) {
            (void)remove_file(temp);
            return r;
        }
    }
    if (auto r = rename_replace(temp, target); !r) {
        (void)remove_file(temp);
        return make_err(save_error(target, r.error()));
    }
    return {};
}

MergeWriteOutcome write_folder_merge(const std::vector<MergeItem>& items, const std::string& output, bool permanent,
                                     JobControl& control, std::atomic<std::uint64_t>& progress) {
    MergeWriteOutcome outcome;
    for (const MergeItem& item : items) {
        // Cancelling is looked at between items only; an item already begun is carried through to
        // its result.
        if (control.cancel.load()) {
            outcome.interrupted = true;
            break;
        }
        progress.fetch_add(1);
        const std::string target = path_join(output, item.rel_path);
        Result<void> result;
        switch (item.decision) {
            // The continue belongs to the for loop, so a manual item skips the tally below and
            // counts as pending, neither written nor failed.
            case MergeDecision::Manual: ++outcome.pending; continue;
            case MergeDecision::Exclude: {
                auto meta = file_metadata(target);
                if (!meta || meta->is_dir) continue;  // nothing there: counts nowhere
                result = check_no_link_above(target, item.rel_path);
                if (result) result = remove_item(target, permanent);
                break;
            }
            default: result = write_item(item, target, permanent); break;
        }
        // A failed item is recorded and the loop goes on, so one error does not hold back the
        // rest.
        if (result)
            ++outcome.written;
        else
            outcome.errors.push_back(std::move(result).error());
    }
    return outcome;
}

}  // namespace miravel
