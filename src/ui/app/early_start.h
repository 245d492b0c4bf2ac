#pragma once
// Start-up work that needs no window, begun before the window opens so that
// it overlaps the set-up of the window and OpenGL: the settings and the font
// atlas baked at their zoom, the icon pictures, and the launch session's tab
// with its start operation (the reading and comparing of the files).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/repaint.h"
#include "settings/records.h"
#include "ui/app/cmdline.h"
#include "ui/core/fonts.h"
#include "ui/core/tab.h"

namespace miravel {

inline constexpr std::uint32_t kIconSize = 128;  // the window icon and the logo

// What the App reads from the settings folder at start.
struct StartSettings {
    Config config;
    std::optional<std::string> config_path;  // absent: config.json is never written
    std::optional<std::string> message;      // a problem reading it, titled "Preferências"
    // Set when config.json is left alone for the run: what every save says.
    std::optional<std::string> save_refusal;
};
StartSettings load_start_settings();

class EarlyStart {
public:
    // Starts the workers; the request is copied. Only once nothing may fork
    // the process any more: see WindowOptions::starting.
    explicit EarlyStart(const StartupRequest& request);
    // Waits for those workers (not for the jobs of the launch tab).
    ~EarlyStart();
    EarlyStart(const EarlyStart&) = delete;
    EarlyStart& operator=(const EarlyStart&) = delete;

    // Straight-alpha RGBA of the kIconSize window icon.
    std::vector<std::uint8_t> take_window_icon();
    // Waits for the work that uses the toolkit's allocator; called before the
    // toolkit's context is created.
    void finish_before_toolkit();

    StartSettings take_settings();
    PreparedFonts take_fonts();
    // Straight-alpha RGBA of the kIconSize logo.
    std::vector<std::uint8_t> take_logo();
    // Whether the launch session's tab is being built here: there is one and
    // its kind starts without the window.
    bool builds_launch_tab() const;
    // The jobs started here ask `window` for repaints from now on.
    void attach_repaint(std::shared_ptr<RepaintHandle> window);
    // Waits for the launch session's tab, built as the App would build it
    // (started when a path is filled); null when builds_launch_tab is false.
    std::unique_ptr<Tab> take_launch_tab();

private:
    struct Work;
    std::unique_ptr<Work> work_;
};

}  // namespace miravel
