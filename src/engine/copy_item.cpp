// Copying one file or link over a destination through a temporary item.
#include <fmt/format.h>

#include "engine/atomic_save.h"
#include "engine/fileops.h"
#include "engine/utf8.h"
#include "platform/dirs.h"
#include "platform/file_times.h"
#include "platform/fs.h"
#include "platform/link_target.h"
#include "platform/path.h"
#include "platform/symlink.h"

namespace miravel {

namespace {

constexpr std::size_t kCopyBuffer = 8192;

std::string shown(const std::string& path) { return utf8_lossy(path); }

// Compares two paths as text, part by part, without looking at the disk. Repeated separators, "."
// and a separator at the end do not count: "/a//b/./c/" equals "/a/b/c". A ".." is compared like
// any other name.
bool same_components(const std::string& a, const std::string& b) {
    auto next = [](const std::string& p, std::size_t& i) -> std::string_view {
        for (;;) {
            while (i < p.size() && p[i] == kPathSeparator) ++i;
            // An empty part marks the end, as a real one has at least one character.
            if (i >= p.size()) return {};
            std::size_t j = p.find(kPathSeparator, i);
            if (j == std::string::npos) j = p.size();
            std::string_view c(p.data() + i, j - i);
            i = j;
            if (c != ".") return c;
        }
    };
    // "/a" and "a" have the same parts, so this difference must be checked separately.
    if (path_is_absolute(a) != path_is_absolute(b)) return false;
    std::size_t i = 0, j = 0;
    for (;;) {
        std::string_view x = next(a, i), y = next(b, j);
        if (x != y) return false;
        if (x.empty()) return true;
    }
}

// Writes the temporary copy of a regular file: bytes, last-write time and
// mode, all flushed to disk before it may take the destination's name.
IoResult<void> write_file_copy(const std::string& source, std::size_t source_levels, const std::string& temp) {
    auto in = InputFile::open_below(source, source_levels);
    if (!in) return Err<IoError>{in.error()};
    auto created = OutputFile::create_new(temp, 0600);
    if (!created) return Err<IoError>{created.error()};
    OutputFile out = std::move(*created);

    // For use once the temporary file exists: every failure from here on has to remove it.
    auto fail = [&](IoError e) -> IoResult<void> {
        (void)out.close();
        (void)remove_file(temp);
        return Err<IoError>{std::move(e)};
    };
    char buffer[kCopyBuffer];
    for (;;) {
        auto n = in->read(buffer, sizeof buffer);
        if (!n) return fail(n.error());
        if (*n == 0) break;
        if (auto w = out.write_all(buffer, *n); !w) return fail(w.error());
    }
    // Set after the last write, since writing would change the time again, and before the sync, so
    // that time and mode are flushed with the bytes.
    if (auto t = set_modified_time(temp, in->meta().modified_exact); !t) return fail(t.error());
    if (auto m = set_mode(temp, in->meta().mode); !m) return fail(m.error());
    if (auto s = out.sync(); !s) return fail(s.error());
    if (auto c = out.close(); !c) {
        (void)remove_file(temp);
        return Err<IoError>{c.error()};
    }
    return {};
}

std::string read_only_text(const std::string& destination) {
    return fmt::format("{} é somente leitura e não foi substituído", shown(destination));
}

}  // namespace

// Builds the whole copy under a temporary name first and touches the old destination last, so a
// failed copy leaves it as it was. With permanent set, the rename replaces the old item directly;
// otherwise remove_item takes it away first.
Result<void> copy_item(const std::string& source, const std::string& destination, bool permanent,
                       std::size_t source_levels) {
    const std::string same_text = fmt::format("Origem e destino são o mesmo arquivo: {}", shown(source));
    auto copy_error = [&](const IoError& e) { return io_error_text_for_path(shown(source), shown(destination), e); };

    // Needs no disk access, so it also answers when neither path exists.
    if (same_components(source, destination)) return make_err(same_text);
    auto dest_followed = file_metadata(destination);
    if (dest_followed) {
        if (is_same_or_inside(source, destination)) return make_err(same_text);
        // Hard links: two names, one file.
        if (auto src = file_metadata(source);
            src && src->device == dest_followed->device && src->inode == dest_followed->inode)
            return make_err(same_text);
        auto dest_self = link_metadata(destination);
        // Only a real folder is refused. A link to a folder passes, and the link itself is
        // replaced.
        if (dest_followed->is_dir && !(dest_self && dest_self->is_link))
            return make_err(fmt::format("O destino {} é uma pasta", shown(destination)));
    }
    // Refuse a read-only destination before copying anything; it is looked
    // at again just before the rename.
    if (auto dest_self = link_metadata(destination); dest_self && dest_self->read_only)
        return make_err(read_only_text(destination));

    // The temporary item goes into this folder, so it must exist before anything is written.
    if (auto r = create_directories(path_parent(destination)); !r) return make_err(copy_error(r.error()));
    // Describes the source itself without following it, so a link is copied as a link and not as
    // the file behind it.
    auto src_meta = link_metadata_below(source, source_levels);
    if (!src_meta) return make_err(copy_error(src_meta.error()));

    const std::string temp = temp_file_path(destination);
    if (src_meta->is_link) {
        auto target = read_link_target_below(source, source_levels);
        if (!target) return make_err(copy_error(target.error()));
        // The link is created under the temporary name and takes the same final rename as a file;
        // no time or mode is copied for it.
        if (auto r = create_symlink(*target, temp); !r) return make_err(copy_error(r.error()));
    } else if (auto r = write_file_copy(source, source_levels, temp); !r) {
        return make_err(copy_error(r.error()));
    }

    // With nothing at the destination the rename simply gives the copy its name.
    if (auto dest_self = link_metadata(destination)) {
        if (dest_self->read_only) {
            (void)remove_file(temp);
            return make_err(read_only_text(destination));
        }
        if (!permanent) {
            // Runs only when the new copy is complete. If the old item cannot be removed, the copy
            // is discarded and the error of remove_item goes back unchanged.
            if (auto r = remove_item(destination, false); !r) {
                (void)remove_file(temp);
                return r;
            }
        }
    }
    if (auto r = rename_replace(temp, destination); !r)
        return make_err(discard_temp_with_error(temp, shown(source), shown(destination), r.error()));
    return {};
}

}  // namespace miravel
