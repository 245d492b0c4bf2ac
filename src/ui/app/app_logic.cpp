// The first call of every frame: outside screenshot mode it only asks the
// active tab whether it is busy; in screenshot mode it waits for the tab,
// captures the window, writes the PNG and closes the window.

#include <fmt/format.h>

#include <cstdio>

#include "engine/errortext.h"
#include "platform/dirs.h"
#include "platform/path.h"
#include "platform/process_end.h"
#include "platform/screenshot_file.h"
#include "ui/app/app.h"

namespace miravel {

namespace {

constexpr std::uint32_t kFirstCaptureFrame = 120;
constexpr std::uint32_t kCaptureEvenIfBusyFrame = 3001;
constexpr std::uint32_t kLastWaitFrame = 6000;

[[noreturn]] void fail(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
    end_process_now(2);
}

}  // namespace

std::string invalid_image_error() { return "imagem inválida"; }

void App::logic(GuiContext& gui) {
    if (deferred_launch_) take_early_launch(gui);
    const bool busy = tabs_[active_]->is_busy();
    frame_began_idle_ = !busy;
    if (!screenshot_) return;

    gui.request_repaint();
    ++frame_count_;
    if (!capture_requested_ && frame_count_ >= kFirstCaptureFrame &&
        (!busy || frame_count_ >= kCaptureEvenIfBusyFrame)) {
        capture_requested_ = true;
        auto slot = screenshot_->capture_slot;
        auto repaint = gui.repaint_handle();
        gui.request_capture([slot, repaint](CapturedImage image) {
            {
                std::lock_guard lock(slot->mutex);
                slot->image = std::move(image);
            }
            repaint->request_repaint();
        });
    }

    std::optional<CapturedImage> image;
    {
        std::lock_guard lock(screenshot_->capture_slot->mutex);
        image = std::move(screenshot_->capture_slot->image);
        screenshot_->capture_slot->image.reset();
    }
    if (!image) {
        if (frame_count_ > kLastWaitFrame) fail("A captura da janela não foi entregue.");
        return;
    }

    // Opaque RGBA: the colours as delivered, alpha 255.
    std::vector<std::uint8_t> rgba = std::move(image->rgba);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;

    const std::string& path = screenshot_->path;
    (void)create_directories(path_parent(path));  // a failure shows up when the file is created
    std::optional<std::string> error;
    if (rgba.size() < std::size_t{image->width} * image->height * 4) {
        error = invalid_image_error();
    } else if (auto written = write_png_file(path, image->width, image->height, rgba.data()); !written) {
        error = describe_io_error(written.error());
    }
    if (error) fail(fmt::format("Não foi possível salvar a captura: {}", *error));

    close_confirmed_ = true;
    gui.send_close();
}

bool App::frame_presented(GuiContext& gui) {
    switch (timing_exit_) {
        case TimingExit::None: return false;
        case TimingExit::FirstFrame: return true;
        case TimingExit::Result:
            if (frame_began_idle_) return true;
            // The work ended during this frame: the next one is the first
            // drawn wholly with its result.
            if (!tabs_[active_]->is_busy()) gui.request_repaint();
            return false;
    }
    return false;
}

}  // namespace miravel
