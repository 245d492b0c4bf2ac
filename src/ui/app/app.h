#pragma once
// The application object: the tabs, the settings and where they are stored,
// the pending dialog, the screenshot state and the few flags of the window.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui_context.h"
#include "settings/records.h"
#include "ui/app/cmdline.h"
#include "ui/core/tab.h"
#include "ui/app/tab_kinds.h"

namespace miravel {

inline constexpr float kMinZoom = 0.7f;
inline constexpr float kMaxZoom = 2.0f;
float clamp_zoom(float zoom);

// The screenshot mode's state: the path as typed and the place where the
// capture handler leaves the window picture.
struct ScreenshotState {
    std::string path;
    struct Slot {
        std::mutex mutex;
        std::optional<CapturedImage> image;
    };
    std::shared_ptr<Slot> capture_slot = std::make_shared<Slot>();
};

class EarlyStart;

// Timing runs end the process after a frame is on screen: the first one, or
// the first one drawn wholly after the active tab's work had ended.
enum class TimingExit : std::uint8_t { None, FirstFrame, Result };

class App final : public FrameHandler {
public:
    // With `early`, the settings, the fonts, the logo and the launch tab come
    // from the work begun before the window opened.
    App(GuiContext& gui, StartupRequest request, EarlyStart* early = nullptr);

    // FrameHandler
    void logic(GuiContext& gui) override;
    void ui(GuiContext& gui) override;
    void zoom_changed(GuiContext& gui, float zoom) override;
    bool frame_presented(GuiContext& gui) override;
    void set_timing_exit(TimingExit exit) { timing_exit_ = exit; }

    // Appends a tab for the session and makes it active; starts it when `run`
    // is set and a path is filled.
    void open_session(Session session, bool run, GuiContext& gui);
    // Closes the tab, or asks first, or refuses during a file operation.
    void close_tab(std::size_t index);
    // Removes the tab without asking; the home tab stays.
    void remove_tab(std::size_t index);
    // Writes config.json; a failure, or a file left alone since start,
    // becomes the "Preferências" message.
    void save_config();

    std::vector<std::unique_ptr<Tab>>& tabs() { return tabs_; }
    const std::vector<std::unique_ptr<Tab>>& tabs() const { return tabs_; }
    std::size_t active() const { return active_; }
    void set_active(std::size_t index) {
        if (index < tabs_.size()) active_ = index;
    }
    Config& config() { return config_; }
    const std::optional<std::string>& config_path() const { return config_path_; }
    std::optional<Modal>& pending_modal() { return pending_modal_; }
    bool close_confirmed() const { return close_confirmed_; }
    void confirm_close() { close_confirmed_ = true; }
    TextureId logo() const { return logo_; }
    bool screenshot_mode() const { return screenshot_.has_value(); }
    std::uint32_t frame_count() const { return frame_count_; }

private:
    void run_screenshot_step(GuiContext& gui);
    void close_guard(GuiContext& gui);
    void shortcuts_and_drops(GuiContext& gui);
    void apply_actions(std::vector<AppAction>& actions, GuiContext& gui);
    // open_session with the tab already built, or built here when null.
    void add_session_tab(Session session, bool run, GuiContext& gui, std::unique_ptr<Tab> built);
    void take_early_launch(GuiContext& gui);

    TextureId logo_ = nullptr;
    std::vector<std::unique_ptr<Tab>> tabs_;
    std::size_t active_ = 0;
    Config config_;
    std::optional<std::string> config_path_;
    // The message of every save while the settings file is left alone.
    std::optional<std::string> save_refusal_;
    std::optional<ScreenshotState> screenshot_;
    std::uint32_t frame_count_ = 0;
    bool capture_requested_ = false;
    std::optional<Modal> pending_modal_;
    bool close_confirmed_ = false;
    std::optional<bool> applied_theme_;
    TimingExit timing_exit_ = TimingExit::None;
    // The launch session while its tab is still being built before the window.
    std::optional<Session> deferred_launch_;
    EarlyStart* early_launch_ = nullptr;
    bool frame_began_idle_ = false;
};

// "imagem inválida": a captured picture smaller than its stated size.
std::string invalid_image_error();

// Appends a session to the saved sessions.
void push_session(std::vector<Session>& sessions, Session session);

}  // namespace miravel
