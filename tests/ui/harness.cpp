#include "ui/harness.h"

#include <imgui_internal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace miravel::test {

Headless::Headless() {
    ::setenv("MIRAVEL_CONFIG_DIR", config_.path().c_str(), 1);
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(1180, 760);
    io.DeltaTime = 1.0f / 60.0f;
}

Headless::~Headless() {
    app_.reset();
    ImGui::DestroyContext(context_);
}

bool Headless::config_written() const { return std::filesystem::exists(config_file()); }

App& Headless::start(StartupRequest request, EarlyStart* early) {
    app_ = std::make_unique<App>(gui_, std::move(request), early);
    return *app_;
}

FakeTab& Headless::add_tab(std::string title) {
    auto tab = std::make_unique<FakeTab>(std::move(title));
    FakeTab& ref = *tab;
    app_->tabs().push_back(std::move(tab));
    return ref;
}

bool Headless::frame() {
    if (gui_.zoom_value != applied_zoom_) {
        applied_zoom_ = gui_.zoom_value;
        app_->zoom_changed(gui_, applied_zoom_);
    }
    if (gui_.close_commands > 0) {
        gui_.close_commands = 0;
        gui_.close_request = true;
    }
    ImGui::NewFrame();
    app_->logic(gui_);
    app_->ui(gui_);
    ImGui::Render();
    if (gui_.capture) {
        CapturedImage image;
        image.width = 4;
        image.height = 2;
        image.rgba.assign(4 * 2 * 4, 0);
        for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
            image.rgba[i] = 10;
            image.rgba[i + 1] = 20;
            image.rgba[i + 2] = 30;
            image.rgba[i + 3] = 0;  // transparent: the file must come out opaque
        }
        auto handler = std::move(gui_.capture);
        gui_.capture = nullptr;
        handler(std::move(image));
    }
    bool closing = gui_.close_request && !gui_.cancelled;
    gui_.close_request = false;
    gui_.cancelled = false;
    gui_.key_queue.clear();
    gui_.drops.clear();
    ImGuiIO& io = ImGui::GetIO();
    for (bool& b : io.MouseDown) b = false;
    return closing;
}

void Headless::press(Key key, Modifiers mods) { gui_.key_queue.push(KeyPress{key, mods}); }

void Headless::hover(ImVec2 pos) {
    ImGui::GetIO().MousePos = pos;
    frame();
}

void Headless::click(ImVec2 pos, int button) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pos;
    frame();
    io.MouseDown[button] = true;
    frame();
    io.MouseDown[button] = false;
    frame();
}

std::optional<ImVec2> Headless::dialog_button(const std::string& title, const std::vector<std::string>& labels,
                                              std::size_t index) const {
    const ImGuiID id = ImHashStr(title.data(), title.size(), ImHashStr("modal"));
    char name[40];
    std::snprintf(name, sizeof name, "##modal_%08x", id);
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    if (!w || !w->Active) return std::nullopt;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float frame_h = ImGui::GetFontSize() + style.FramePadding.y * 2;
    float x = w->Pos.x + style.WindowPadding.x;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const float width = ImGui::CalcTextSize(labels[i].c_str()).x + style.FramePadding.x * 2;
        if (i == index) return ImVec2(x + width * 0.5f, w->Pos.y + w->Size.y - style.WindowPadding.y - frame_h * 0.5f);
        x += width + style.ItemSpacing.x;
    }
    return std::nullopt;
}

bool Headless::dialog_visible(const std::string& title) const {
    const ImGuiID id = ImHashStr(title.data(), title.size(), ImHashStr("modal"));
    char name[40];
    std::snprintf(name, sizeof name, "##modal_%08x", id);
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w && w->Active;
}

bool settle(Headless& h, const Tab& tab) {
    for (int i = 0; i < 3000; ++i) {
        h.frame();
        if (!tab.is_busy()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace miravel::test
