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

// An error message in a GTK dialog. Unlike SDL's box, which forks a
// process to draw itself, it is safe while other threads run.
void native_error_box(const std::string& title, const std::string& text);

}  // namespace miravel
