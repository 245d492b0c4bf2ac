#include "ui/app/startup.h"

#include <fmt/format.h>

#include <cstdio>

#include "platform/message_box.h"
#include "platform/window.h"
#include "ui/app/app.h"
#include "ui/widgets/icon.h"

namespace miravel {

namespace {

constexpr std::uint32_t kIconSize = 128;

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
    options.icon_size = kIconSize;
    options.icon_rgba = straight_alpha(window_icon(kIconSize));
    options.no_activation = screenshot;

    auto create_app = [request = std::move(request)](GuiContext& gui) mutable -> std::unique_ptr<FrameHandler> {
        return std::make_unique<App>(gui, std::move(request));
    };
    auto ran = run_window(options, create_app);
    if (ran) return 0;

    std::string text = fmt::format(
        "Não foi possível abrir a janela do Miravel.\n\nVerifique o suporte a OpenGL do computador.\n\nDetalhe: {}",
        ran.error());
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
    if (!screenshot) show_error_message_box(kAppName, text);
    return 1;
}

}  // namespace miravel
