#include "platform/trash.h"

#include <gio/gio.h>

namespace miravel {

Result<void> move_to_trash(const std::string& path) {
    // The local VFS directly: no GIO modules are loaded and no session bus is
    // needed for a local path.
    GFile* file = g_vfs_get_file_for_path(g_vfs_get_local(), path.c_str());
    GError* error = nullptr;
    const gboolean ok = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (ok) return {};
    std::string message = error && error->message ? error->message : "erro desconhecido da Lixeira";
    if (error) g_error_free(error);
    return make_err(std::move(message));
}

}  // namespace miravel
