/*
 * Owns the open tabs and the settings in memory, and decides when those settings are written. The
 * constructor loads settings and fonts, puts the home tab at index 0 and then opens the requested
 * session, or defers it to take_early_launch when the early start builds that tab. Both routes
 * meet in add_session_tab, which updates the recent list and saves. Index 0 is refused by
 * close_tab and remove_tab, so the home tab stays.
 */
#include "ui/app/app.h"

#include <algorithm>

#include "platform/path.h"
#include "settings/config_store.h"
#include "ui/home/home.h"
#include "ui/widgets/icon.h"
#include "ui/app/early_start.h"
#include "ui/app/tab_kinds.h"
#include "ui/core/theme.h"

namespace miravel {

namespace {

constexpr const char* kPreferencesTitle = "Preferências";
constexpr const char* kBusyTitle = "Operação em andamento";

bool any_path_filled(const Session& s) {
    return std::any_of(s.paths.begin(), s.paths.end(), [](const std::string& p) { return !p.empty(); });
}

}  // namespace

float clamp_zoom(float zoom) { return std::min(std::max(zoom, kMinZoom), kMaxZoom); }

void push_session(std::vector<Session>& sessions, Session session) { sessions.push_back(std::move(session)); }

App::App(GuiContext& gui, StartupRequest request, EarlyStart* early) {
    // The settings come first: the fonts are baked at their zoom.
    StartSettings settings = early ? early->take_settings() : load_start_settings();
    if (early)
        install_fonts(early->take_fonts());
    else
        install_fonts(clamp_zoom(settings.config.zoom));

    config_ = std::move(settings.config);
    config_path_ = std::move(settings.config_path);
    save_refusal_ = std::move(settings.save_refusal);
    // The override goes into config_ itself, so a later save writes it too.
    if (request.theme) config_.dark = *request.theme;

    std::vector<std::uint8_t> logo = early ? early->take_logo() : draw_icon(kIconSize);
    logo_ = gui.create_texture(static_cast<int>(kIconSize), static_cast<int>(kIconSize), logo.data(), true);

    tabs_.push_back(std::make_unique<HomeView>());
    active_ = 0;
    // There is one pending dialog: if opening the launch session below fails to save, that message
    // replaces this one.
    if (settings.message) pending_modal_ = modal::Message{kPreferencesTitle, std::move(*settings.message)};
    // Must precede the launch, because add_session_tab checks screenshot_ before touching the
    // recent list.
    if (request.screenshot) {
        screenshot_.emplace();
        screenshot_->path = std::move(*request.screenshot);
        // An unattended run leaves the user's settings alone, silently.
        config_path_.reset();
        save_refusal_.reset();
    }
    gui.set_zoom(clamp_zoom(config_.zoom));
    if (early) early->attach_repaint(gui.repaint_handle());
    if (!request.launch) return;
    if (early && early->builds_launch_tab()) {
        // Taken when the first frame begins, so that the renderer's set-up
        // before it overlaps the comparison too.
        early_launch_ = early;
        deferred_launch_ = std::move(*request.launch);
    } else {
        open_session(std::move(*request.launch), true, gui);
    }
}

// Needs both deferred_launch_ and early_launch_ to be set, and clears them so the launch happens
// once.
void App::take_early_launch(GuiContext& gui) {
    Session session = std::move(*deferred_launch_);
    deferred_launch_.reset();
    add_session_tab(std::move(session), true, gui, early_launch_->take_launch_tab());
    early_launch_ = nullptr;
}

void App::zoom_changed(GuiContext&, float zoom) { rebuild_fonts(zoom); }

void App::open_session(Session session, bool run, GuiContext& gui) {
    add_session_tab(std::move(session), run, gui, nullptr);
}

void App::add_session_tab(Session session, bool run, GuiContext& gui, std::unique_ptr<Tab> built) {
    // With every path empty, the tab still opens but nothing is started or remembered.
    const bool start = run && any_path_filled(session);
    if (start && !screenshot_) {
        // Recorded before the tab is made, since make_tab receives the session by move. When a
        // built tab is passed in, the session serves only this step.
        remember_recent(config_, session);
        save_config();
    }
    tabs_.push_back(built ? std::move(built) : make_tab(std::move(session), start, gui));
    active_ = tabs_.size() - 1;
}

void App::close_tab(std::size_t index) {
    if (index == 0 || index >= tabs_.size()) return;
    const Tab& tab = *tabs_[index];
    // A running operation blocks closing outright, so it is tested before unsaved changes, which
    // the user may confirm away.
    if (tab.file_operation_running()) {
        pending_modal_ = modal::Message{
            kBusyTitle, "Aguarde a operação de arquivos terminar ou pare-a antes de fechar a aba."};
        return;
    }
    if (tab.has_unsaved_changes()) {
        pending_modal_ = modal::ConfirmCloseTab{index};
        return;
    }
    remove_tab(index);
}

void App::remove_tab(std::size_t index) {
    if (index == 0 || index >= tabs_.size()) return;
    // Dropping the tab drops its job slots; running workers finish on their
    // own and their messages are discarded.
    tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(index));
    // With tab 3 active, closing tab 1 gives 2, which is the same tab after the shift. Closing the
    // active tab selects its left neighbour; index is at least 1, so this cannot go below 0.
    if (active_ >= index) --active_;
}

void App::save_config() {
    // The refusal is shown on each attempt, and the change lives on in config_ alone. Without a
    // path, saving does nothing and says nothing.
    if (save_refusal_) {
        pending_modal_ = modal::Message{kPreferencesTitle, *save_refusal_};
        return;
    }
    if (!config_path_) return;
    // The qualifier is needed: inside the class, the member save_config hides the free function.
    if (auto error = miravel::save_config(config_, *config_path_))
        pending_modal_ = modal::Message{kPreferencesTitle, std::move(*error)};
}

}  // namespace miravel
