/*
 * Shows file choosers and an error box through GTK functions looked up at run time and kept in one
 * table for the life of the process. Three of the entry points differ just in the chooser action
 * they pass to run_chooser, which builds the dialog, blocks until the user answers, copies the
 * path out and destroys the dialog. The first use loads and initialises GTK, and that outcome,
 * failure included, stands for all later calls. GTK 3 expects its calls on the thread that
 * initialised it, so dialogs belong on one thread.
 */
#include "platform/file_dialogs.h"

#include <gtk/gtk.h>

#include <clocale>

#include "platform/shared_library.h"

namespace miravel {

namespace {

// GTK is loaded at the first dialog, not linked: loading and initialising
// it costs more at start-up than the whole first frame of the window.
struct Gtk {
    // decltype takes the signature from the GTK header without evaluating the operand, so naming a
    // function here creates no link dependency on it.
    decltype(&gtk_disable_setlocale) disable_setlocale = nullptr;
    decltype(&gtk_init_check) init_check = nullptr;
    decltype(&gtk_events_pending) events_pending = nullptr;
    decltype(&gtk_main_iteration) main_iteration = nullptr;
    decltype(&gtk_file_chooser_dialog_new) dialog_new = nullptr;
    decltype(&gtk_file_chooser_set_local_only) set_local_only = nullptr;
    decltype(&gtk_file_chooser_set_current_folder) set_current_folder = nullptr;
    decltype(&gtk_file_chooser_set_do_overwrite_confirmation) set_do_overwrite_confirmation = nullptr;
    decltype(&gtk_file_chooser_set_current_name) set_current_name = nullptr;
    decltype(&gtk_file_chooser_get_filename) get_filename = nullptr;
    decltype(&gtk_dialog_run) dialog_run = nullptr;
    decltype(&gtk_widget_destroy) widget_destroy = nullptr;
    decltype(&g_free) free = nullptr;
    decltype(&gtk_message_dialog_new) message_new = nullptr;
    decltype(&gtk_window_set_title) set_title = nullptr;

    // Bind results are not looked at one by one; the single answer at the end decides whether
    // gtk_ready hands out the table.
    bool load(SharedLibrary& lib) {
        lib.bind(disable_setlocale, "gtk_disable_setlocale");
        lib.bind(init_check, "gtk_init_check");
        lib.bind(events_pending, "gtk_events_pending");
        lib.bind(main_iteration, "gtk_main_iteration");
        lib.bind(dialog_new, "gtk_file_chooser_dialog_new");
        lib.bind(set_local_only, "gtk_file_chooser_set_local_only");
        lib.bind(set_current_folder, "gtk_file_chooser_set_current_folder");
        lib.bind(set_do_overwrite_confirmation, "gtk_file_chooser_set_do_overwrite_confirmation");
        lib.bind(set_current_name, "gtk_file_chooser_set_current_name");
        lib.bind(get_filename, "gtk_file_chooser_get_filename");
        lib.bind(dialog_run, "gtk_dialog_run");
        lib.bind(widget_destroy, "gtk_widget_destroy");
        lib.bind(free, "g_free");
        lib.bind(message_new, "gtk_message_dialog_new");
        lib.bind(set_title, "gtk_window_set_title");
        return lib.complete();
    }
};

// The lambda runs once, on the first call. A nullptr result is kept too, so a failed load or a
// missing display is not tried again.
const Gtk* gtk_ready() {
    static const Gtk* ready = []() -> const Gtk* {
        // Static because the returned pointer is used long after the lambda has ended.
        static Gtk gtk;
        SharedLibrary lib("libgtk-3.so.0");
        if (!gtk.load(lib)) return nullptr;
        // GTK would otherwise switch LC_NUMERIC and every number formatted
        // afterwards could get a decimal comma.
        // Only the message language follows the user's environment.
        gtk.disable_setlocale();
        std::setlocale(LC_MESSAGES, "");
        // gtk_init_check reports a display it cannot open, where gtk_init would end the process.
        return gtk.init_check(nullptr, nullptr) == TRUE ? &gtk : nullptr;
    }();
    return ready;
}

// No GTK main loop runs between dialogs, so the work left by destroying one is carried out here;
// otherwise its window could stay on screen.
void flush_gtk_events(const Gtk& gtk) {
    while (gtk.events_pending()) gtk.main_iteration();
}

std::optional<std::string> run_chooser(GtkFileChooserAction action, const std::string& title,
                                       const std::string& start_folder, const std::string& suggested_name) {
    const Gtk* gtk = gtk_ready();
    if (!gtk) return std::nullopt;
    const char* accept = action == GTK_FILE_CHOOSER_ACTION_SAVE ? "_Salvar"
                         : action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ? "_Escolher"
                                                                            : "_Abrir";
    // The buttons are label and response pairs ended by the nullptr; the underscore marks the
    // access key, S in "_Salvar".
    GtkWidget* dialog = gtk->dialog_new(title.c_str(), nullptr, action, "_Cancelar", GTK_RESPONSE_CANCEL, accept,
                                        GTK_RESPONSE_ACCEPT, nullptr);
    // The checked casts would call into GTK by name; the widget is a file chooser dialog.
    auto* chooser = reinterpret_cast<GtkFileChooser*>(dialog);
    gtk->set_local_only(chooser, TRUE);
    if (!start_folder.empty()) gtk->set_current_folder(chooser, start_folder.c_str());
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
        // GTK asks during dialog_run, so an accept for an existing file arrives after the user has
        // confirmed replacing it.
        gtk->set_do_overwrite_confirmation(chooser, TRUE);
        if (!suggested_name.empty()) gtk->set_current_name(chooser, suggested_name.c_str());
    }
    std::optional<std::string> chosen;
    // Cancel and closing the window give other responses, which leave `chosen` empty.
    if (gtk->dialog_run(reinterpret_cast<GtkDialog*>(dialog)) == GTK_RESPONSE_ACCEPT) {
        // The name is a new allocation that must go back through g_free, and it has to be read
        // before the dialog is destroyed.
        if (gchar* name = gtk->get_filename(chooser)) {
            chosen = name;
            gtk->free(name);
        }
    }
    gtk->widget_destroy(dialog);
    flush_gtk_events(*gtk);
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

// Without GTK the message is dropped silently. The text goes in as an argument to "%s", so a text
// such as "100%" is shown as written.
void native_error_box(const std::string& title, const std::string& text) {
    const Gtk* gtk = gtk_ready();
    if (!gtk) return;
    GtkWidget* dialog =
        gtk->message_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk->set_title(reinterpret_cast<GtkWindow*>(dialog), title.c_str());
    gtk->dialog_run(reinterpret_cast<GtkDialog*>(dialog));
    gtk->widget_destroy(dialog);
    flush_gtk_events(*gtk);
}

}  // namespace miravel
