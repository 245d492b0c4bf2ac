#include "ui/app/startup.h"

#include <fmt/format.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/env.h"
#include "platform/message_box.h"
#include "platform/thread_count.h"
#include "platform/window.h"
#include "ui/app/app.h"
#include "ui/app/early_start.h"

namespace miravel {

namespace {

// Timing runs (bench/) end the process right after a frame is on screen.
TimingExit timing_exit_from_environment() {
    auto value = env_var("MIRAVEL_EXIT_AFTER");
    if (!value) return TimingExit::None;
    if (*value == "first-frame") return TimingExit::FirstFrame;
    if (*value == "result") return TimingExit::Result;
    // An unknown value counts as unset.
    return TimingExit::None;
}

}  // namespace

int start_window(StartupRequest request) {
    const bool screenshot = request.screenshot.has_value();
    WindowOptions options;
    options.title = kAppName;
    options.app_id = kAppId;
    options.width = 1180;
    options.height = 760;
    options.min_width = 860;
    options.min_height = 560;
    options.no_activation = screenshot;

    // Test runs check that the process is still single-threaded when SDL,
    // which may fork it, starts.
    if (env_var("MIRAVEL_REPORT_THREADS")) {
        options.before_library = [] {
            auto threads = process_thread_count();
            std::fprintf(stderr, "threads before SDL: %s\n", threads ? std::to_string(*threads).c_str() : "?");
        };
    }
    // Everything that needs no window runs while SDL and OpenGL start.
    std::optional<EarlyStart> early;
    options.starting = [&] { early.emplace(request); };
    options.before_toolkit = [&](WindowOptions& o) {
        o.icon_size = kIconSize;
        o.icon_rgba = early->take_window_icon();
        early->finish_before_toolkit();
    };
    auto create_app = [&](GuiContext& gui) -> std::unique_ptr<FrameHandler> {
        auto app = std::make_unique<App>(gui, std::move(request), early ? &*early : nullptr);
        app->set_timing_exit(timing_exit_from_environment());
        return app;
    };
    auto ran = run_window(std::move(options), create_app);
    if (ran) return 0;
    // Its workers end first: the message box forks the process.
    early.reset();

    std::string text = fmt::format(
        "Não foi possível abrir a janela do Miravel.\n\nVerifique o suporte a OpenGL do computador.\n\nDetalhe: {}",
        ran.error());
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
    if (!screenshot) show_error_message_box(kAppName, text);
    return 1;
}

}  // namespace miravel
