/*
 * Replaces a file's content by writing a temporary file in the same folder and renaming it over
 * the target, so a reader finds either the old content or the new. The order matters: follow a
 * link, create, write, sync, close, set the mode, rename. A failure on the way removes the
 * temporary file. The text helpers word the error for copies that end in the same kind of rename.
 */
#include "engine/atomic_save.h"

#include <fmt/format.h>

#include "engine/errortext.h"
#include "engine/utf8.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace miravel {

std::string temp_file_path(const std::string& target) {
    std::string name = path_file_name(target);
    name = name.empty() ? std::string("arquivo") : utf8_lossy(name);
    std::string file = fmt::format(".{}.{}-{}{}", name, process_id(), system_time_ns(), kTempSuffix);
    // The same folder keeps both names on one file system, which a rename needs.
    return path_join(path_parent(target), file);
}

IoResult<void> save_file_atomic(const std::string& target, const void* data, std::size_t size,
                                std::optional<std::uint32_t> mode) {
    std::string real_target = target;
    // Renaming over a link would replace the link itself, so the file it points to becomes the
    // target.
    if (auto self = link_metadata(target); self && self->is_link) {
        auto resolved = canonical_path(target);
        if (!resolved) return Err<IoError>{resolved.error()};
        real_target = *resolved;
    }

    const std::string temp = temp_file_path(real_target);
    // Until the final mode is set, only the owner can open the new content.
    auto created = OutputFile::create_new(temp, 0600);
    if (!created) return Err<IoError>{created.error()};
    OutputFile file = std::move(*created);

    auto fail = [&](IoError e) -> IoResult<void> {
        (void)file.close();
        (void)remove_file(temp);
        return Err<IoError>{std::move(e)};
    };
    if (auto w = file.write_all(data, size); !w) return fail(w.error());
    if (auto s = file.sync(); !s) return fail(s.error());
    if (auto c = file.close(); !c) return fail(c.error());

    if (auto old = file_metadata(real_target)) {
        // A rename asks for rights on the folder, not on the file, so without this check a
        // read-only file would be replaced.
        if (old->read_only) {
            (void)remove_file(temp);
            return Err<IoError>{IoError::of_kind(IoErrorKind::PermissionDenied)};
        }
        (void)set_mode(temp, mode.value_or(old->mode));
    } else if (mode) {
        (void)set_mode(temp, *mode);
    } else {
        // A new file gets the usual permissions of a file the user creates.
        (void)set_mode(temp, 0666 & ~current_umask());
    }

    if (auto r = rename_replace(temp, real_target); !r) {
        (void)remove_file(temp);
        return Err<IoError>{r.error()};
    }
    return {};
}

std::string io_error_text_for_path(const std::string& source, const std::string& destination,
                                   const IoError& error) {
    return fmt::format("Não foi possível copiar {} para {}: {}", source, destination, describe_io_error(error));
}

std::string discard_temp_with_error(const std::string& temp, const std::string& source,
                                    const std::string& destination, const IoError& error) {
    (void)remove_file(temp);
    return io_error_text_for_path(source, destination, error);
}

}  // namespace miravel
