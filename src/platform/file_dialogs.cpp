#include "platform/file_dialogs.h"

#include <gtk/gtk.h>

#include <clocale>

namespace miravel {

namespace {

bool gtk_ready() {
    static const bool ready = [] {
        // GTK would otherwise switch LC_NUMERIC and every number formatted
        // afterwards could get a decimal comma.
        // Only the message language follows the user's environment.
        gtk_disable_setlocale();
        std::setlocale(LC_MESSAGES, "");
        return gtk_init_check(nullptr, nullptr) == TRUE;
    }();
    return ready;
}

void flush_gtk_events() {
    while (gtk_events_pending()) gtk_main_iteration();
}

std::optional<std::string> run_chooser(GtkFileChooserAction action, const std::string& title,
                                       const std::string& start_folder, const std::string& suggested_name) {
    if (!gtk_ready()) return std::nullopt;
    const char* accept = action == GTK_FILE_CHOOSER_ACTION_SAVE ? "_Salvar"
                         : action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ? "_Escolher"
                                                                            : "_Abrir";
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), nullptr, action, "_Cancelar",
                                                    GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (!start_folder.empty()) gtk_file_chooser_set_current_folder(chooser, start_folder.c_str());
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (!suggested_name.empty()) gtk_file_chooser_set_current_name(chooser, suggested_name.c_str());
    }
    std::optional<std::string> chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
            chosen = name;
            g_free(name);
        }
    }
    gtk_widget_destroy(dialog);
    flush_gtk_events();
    return chosen;
}

}  // namespace

std::optional<std::string> native_open_file(const std::string& title, const std::string& start_folder) {
    return run_chooser(GTK_FILE_CHOOSER_ACTION_OPEN, title, start_folder, {});
}

std::optional<std::string> native_pick_folder(const std::string& title, const std::string& start_folder) {
    return run_chooser(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, title, start_folder, {});
}

std::optional<std::string> native_save_file(const std::string& title, const std::string& start_folder,
                                            const std::string& suggested_name) {
    return run_chooser(GTK_FILE_CHOOSER_ACTION_SAVE, title, start_folder, suggested_name);
}

}  // namespace miravel
