#include "ui/app/app.h"

#include <algorithm>

#include "platform/path.h"
#include "settings/config_store.h"
#include "ui/home/home.h"
#include "ui/widgets/icon.h"
#include "ui/app/tab_kinds.h"
#include "ui/core/theme.h"

namespace miravel {

namespace {

constexpr std::uint32_t kLogoSize = 128;
constexpr const char* kConfigFileName = "config.json";
constexpr const char* kPreferencesTitle = "Preferências";
constexpr const char* kBusyTitle = "Operação em andamento";

bool any_path_filled(const Session& s) {
    return std::any_of(s.paths.begin(), s.paths.end(), [](const std::string& p) { return !p.empty(); });
}

}  // namespace

float clamp_zoom(float zoom) { return std::min(std::max(zoom, kMinZoom), kMaxZoom); }

void push_session(std::vector<Session>& sessions, Session session) { sessions.push_back(std::move(session)); }

App::App(GuiContext& gui, StartupRequest request) {
    install_fonts(gui.zoom());

    std::optional<std::string> message;
    if (auto dir = config_dir()) {
        LoadedConfig loaded = load_config(path_join(*dir, kConfigFileName));
        config_ = std::move(loaded.config);
        message = std::move(loaded.message);
        // A file that could not be read or set aside is left alone for the run,
        // and every save says so: the user must learn that nothing will last.
        if (loaded.keep_file) save_refusal_ = config_save_error(*loaded.keep_file);
        else config_path_ = path_join(*dir, kConfigFileName);
    }
    if (request.theme) config_.dark = *request.theme;

    std::vector<std::uint8_t> logo = draw_icon(kLogoSize);
    logo_ = gui.create_texture(static_cast<int>(kLogoSize), static_cast<int>(kLogoSize), logo.data(), true);

    tabs_.push_back(std::make_unique<HomeView>());
    active_ = 0;
    if (message) pending_modal_ = modal::Message{kPreferencesTitle, std::move(*message)};
    if (request.screenshot) {
        screenshot_.emplace();
        screenshot_->path = std::move(*request.screenshot);
        // An unattended run leaves the user's settings alone, silently.
        config_path_.reset();
        save_refusal_.reset();
    }
    gui.set_zoom(clamp_zoom(config_.zoom));
    if (request.launch) open_session(std::move(*request.launch), true, gui);
}

void App::zoom_changed(GuiContext&, float zoom) { rebuild_fonts(zoom); }

void App::open_session(Session session, bool run, GuiContext& gui) {
    const bool start = run && any_path_filled(session);
    if (start && !screenshot_) {
        remember_recent(config_, session);
        save_config();
    }
    tabs_.push_back(make_tab(std::move(session), start, gui));
    active_ = tabs_.size() - 1;
}

void App::close_tab(std::size_t index) {
    if (index == 0 || index >= tabs_.size()) return;
    const Tab& tab = *tabs_[index];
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
    if (active_ >= index) --active_;
}

void App::save_config() {
    if (save_refusal_) {
        pending_modal_ = modal::Message{kPreferencesTitle, *save_refusal_};
        return;
    }
    if (!config_path_) return;
    if (auto error = miravel::save_config(config_, *config_path_))
        pending_modal_ = modal::Message{kPreferencesTitle, std::move(*error)};
}

}  // namespace miravel
