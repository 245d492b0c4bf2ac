#include "platform/trash.h"

#include <fmt/format.h>
#include <gio/gio.h>

#include "platform/shared_library.h"

namespace miravel {

namespace {

// GIO is loaded at the first trash operation, not linked, so that it costs
// nothing at start-up.
struct Gio {
    decltype(&g_vfs_get_local) vfs_get_local = nullptr;
    decltype(&g_vfs_get_file_for_path) vfs_get_file_for_path = nullptr;
    decltype(&g_file_trash) file_trash = nullptr;
    decltype(&g_object_unref) object_unref = nullptr;
    decltype(&g_error_free) error_free = nullptr;
};

// Thread-safe: trash operations run on workers.
const Result<Gio>& gio() {
    static const Result<Gio> loaded = []() -> Result<Gio> {
        SharedLibrary lib("libgio-2.0.so.0");
        if (!lib.opened()) return make_err(fmt::format("a biblioteca GIO não pôde ser carregada: {}", lib.error()));
        Gio g;
        lib.bind(g.vfs_get_local, "g_vfs_get_local");
        lib.bind(g.vfs_get_file_for_path, "g_vfs_get_file_for_path");
        lib.bind(g.file_trash, "g_file_trash");
        lib.bind(g.object_unref, "g_object_unref");
        lib.bind(g.error_free, "g_error_free");
        if (!lib.complete()) return make_err(std::string("a biblioteca GIO carregada não tem as funções da Lixeira"));
        return g;
    }();
    return loaded;
}

}  // namespace

Result<void> move_to_trash(const std::string& path) {
    const Result<Gio>& g = gio();
    if (!g) return make_err(g.error());
    // The local VFS directly: no GIO modules are loaded and no session bus is
    // needed for a local path.
    GFile* file = g->vfs_get_file_for_path(g->vfs_get_local(), path.c_str());
    GError* error = nullptr;
    const gboolean ok = g->file_trash(file, nullptr, &error);
    g->object_unref(file);
    if (ok) return {};
    std::string message = error && error->message ? error->message : "erro desconhecido da Lixeira";
    if (error) g->error_free(error);
    return make_err(std::move(message));
}

}  // namespace miravel
