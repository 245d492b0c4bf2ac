/*
 * Locates, reads and writes the settings file and keeps the recent list in order. A missing file
 * gives plain defaults, while bytes that do not parse are copied aside before the defaults stand
 * in for them. When the file can be neither read nor copied, load_config sets keep_file;
 * save_config does not look at that, so the caller must check it before saving.
 */
#include "settings/config_store.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "engine/atomic_save.h"
#include "engine/errortext.h"
#include "engine/unicode.h"
#include "platform/dirs.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "settings/config_json.h"

namespace miravel {

namespace {

constexpr std::size_t kMaxRecent = 15;

// An empty variable counts as unset, so an empty XDG_CONFIG_HOME falls through to .config under
// HOME.
std::optional<std::string> non_empty_env(const char* name) {
    auto value = env_var(name);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

// The Linux counterpart of the per-user application-data folder.
std::optional<std::string> app_data_dir() {
    if (auto appdata = non_empty_env("APPDATA")) return appdata;
    if (auto xdg = non_empty_env("XDG_CONFIG_HOME")) return xdg;
    if (auto home = non_empty_env("HOME")) return path_join(*home, ".config");
    return std::nullopt;
}

// config.json -> config.danificado.json, beside it.
std::string backup_path(const std::string& path) {
    const std::string name = path_file_name(path);
    // Only the last extension goes: a.b.json becomes a.b.danificado.json. A leading dot belongs to
    // the name, so .json becomes .json.danificado.json.
    auto dot = name.rfind('.');
    std::string backup_name = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
    backup_name += ".danificado.json";
    // Cutting the name off the end keeps the folder part and its separators exactly as given.
    if (!name.empty() && path.ends_with(name)) return path.substr(0, path.size() - name.size()) + backup_name;
    return path_join(path_parent(path), backup_name);
}

}  // namespace

std::optional<std::string> config_dir() {
    if (auto dir = non_empty_env("MIRAVEL_CONFIG_DIR")) return dir;
    if (auto base = app_data_dir()) return path_join(*base, "Miravel");
    return std::nullopt;
}

LoadedConfig load_config(const std::string& path) {
    LoadedConfig loaded;
    auto content = read_regular_file(path, UINT64_MAX);
    if (!content) {
        // Normal on a first run: no message and no keep_file, so the next save can create the
        // file.
        if (content.error().kind == IoErrorKind::NotFound) return loaded;
        loaded.message = fmt::format("Não foi possível ler as preferências: {}", describe_io_error(content.error()));
        // What is there may be perfectly good settings we just could not read.
        loaded.keep_file = content.error();
        return loaded;
    }

    auto parsed = read_config_json(content->bytes);
    if (parsed) {
        loaded.config = std::move(*parsed);
        return loaded;
    }

    const std::string backup = backup_path(path);
    const auto& bytes = content->bytes;
    // The copy holds the same settings: no one may read it who could not read them.
    if (auto copied = save_file_atomic(backup, bytes.data(), bytes.size(), content->meta.mode); !copied) {
        // Without a copy, the damaged file is the only trace of those settings.
        loaded.message = fmt::format(
            "O arquivo de preferências estava danificado e não foi possível guardar uma cópia em {}: {}. "
            "Ele não será substituído enquanto o programa estiver aberto.",
            backup, describe_io_error(copied.error()));
        loaded.keep_file = copied.error();
        return loaded;
    }
    // keep_file stays empty here. The damaged file is still in place, but a later save may replace
    // it because its bytes are in the backup.
    loaded.message = fmt::format("O arquivo de preferências estava danificado. Uma cópia foi guardada em {}.", backup);
    return loaded;
}

std::optional<std::string> save_config(const Config& config, const std::string& path) {
    if (auto made = create_directories(path_parent(path)); !made) return config_save_error(made.error());
    const std::string bytes = write_config_json(config);
    if (auto saved = save_file_atomic(path, bytes); !saved) return config_save_error(saved.error());
    return std::nullopt;
}

void remember_recent(Config& config, const Session& session) {
    bool any_path = std::any_of(session.paths.begin(), session.paths.end(), [](const auto& p) { return !p.empty(); });
    if (!any_path) return;
    auto& recent = config.recent;
    // Name and options are not compared, so reopening the same kind and paths replaces the older
    // entry with the newer options. A sixteenth distinct session pushes out the last one. The
    // session must not refer to an element of config.recent, since this erase would move or
    // destroy it.
    std::erase_if(recent, [&](const Session& s) { return s.kind == session.kind && s.paths == session.paths; });
    recent.insert(recent.begin(), session);
    if (recent.size() > kMaxRecent) recent.resize(kMaxRecent);
}

bool session_name_less(std::string_view a, std::string_view b) {
    // std::string compares its bytes as unsigned values.
    return to_lower_unicode(a) < to_lower_unicode(b);
}

std::string config_save_error(const IoError& error) {
    return fmt::format("Não foi possível salvar as preferências: {}", describe_io_error(error));
}

}  // namespace miravel
