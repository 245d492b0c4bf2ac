#pragma once
// Native open-file, pick-folder and save-file dialogs (GTK), shown
// synchronously. Each returns the chosen path, or nothing when the user
// cancels or no dialog can be shown.

#include <optional>
#include <string>

namespace miravel {

std::optional<std::string> native_open_file(const std::string& title, const std::string& start_folder);
std::optional<std::string> native_pick_folder(const std::string& title, const std::string& start_folder);
// Asks before replacing an existing file.
std::optional<std::string> native_save_file(const std::string& title, const std::string& start_folder,
                                            const std::string& suggested_name);

}  // namespace miravel
