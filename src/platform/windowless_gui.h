#pragma once
// The window interface where there is no window: no dialogs, no textures, no
// close; repaints go to the handle it is given. Tabs started before the
// window exists, and benchmarks of whole frames, run with it.

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui_context.h"
#include "platform/keys.h"
#include "platform/repaint.h"

namespace miravel {

class NullRepaint final : public RepaintHandle {
public:
    void request_repaint() override {}
    void request_repaint_after(std::chrono::nanoseconds) override {}
};

class WindowlessGui : public GuiContext {
public:
    explicit WindowlessGui(std::shared_ptr<RepaintHandle> repaint_to = std::make_shared<NullRepaint>())
        : repaint(std::move(repaint_to)) {}

    KeyQueue& keys() override { return queue; }
    const std::vector<std::string>& dropped_files() const override { return drops; }
    bool close_requested() const override { return false; }
    void send_close() override {}
    void cancel_close() override {}
    void set_window_theme(bool) override {}
    void request_capture(std::function<void(CapturedImage)>) override {}
    std::shared_ptr<RepaintHandle> repaint_handle() override { return repaint; }
    float zoom() const override { return 1.0f; }
    void set_zoom(float) override {}
    TextureId create_texture(int, int, const std::uint8_t*, bool) override { return nullptr; }
    void destroy_texture(TextureId) override {}
    std::optional<std::string> open_file_dialog(const std::string&, const std::string&) override { return {}; }
    std::optional<std::string> pick_folder_dialog(const std::string&, const std::string&) override { return {}; }
    std::optional<std::string> save_file_dialog(const std::string&, const std::string&, const std::string&) override {
        return {};
    }

    KeyQueue queue;
    std::vector<std::string> drops;
    std::shared_ptr<RepaintHandle> repaint;
};

}  // namespace miravel
