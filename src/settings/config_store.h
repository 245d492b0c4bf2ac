#pragma once
// Where config.json lives, reading it at start and writing it after changes.

#include <optional>
#include <string>
#include <string_view>

#include "platform/io_error.h"
#include "settings/records.h"

namespace miravel {

// The settings folder: MIRAVEL_CONFIG_DIR, else "Miravel" under the
// application-data folder; none when neither can be found.
std::optional<std::string> config_dir();

struct LoadedConfig {
    Config config;
    std::optional<std::string> message;  // shown titled "Preferências"
    // Set when the file must not be replaced during this run (it could not be
    // read, or it is damaged and could not be copied aside): the reason, which
    // every save of the run then reports.
    std::optional<IoError> keep_file;
};

LoadedConfig load_config(const std::string& path);
// Nothing on success, else the message to show.
std::optional<std::string> save_config(const Config& config, const std::string& path);
void remember_recent(Config& config, const Session& session);
bool session_name_less(std::string_view a, std::string_view b);
std::string config_save_error(const IoError& error);

}  // namespace miravel
