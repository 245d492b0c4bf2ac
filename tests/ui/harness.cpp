/*
 * Plays the part of the real window for an App under test: it owns the ImGui context, feeds it
 * scripted input and answers what the App asks of the fake window. Everything turns on frame(),
 * which applies pending zoom and close commands, runs logic and ui between NewFrame and Render,
 * serves a capture, then clears the input. The mouse helpers, idle and settle are sequences of
 * such frames, and the dialog queries read the ImGui windows the last frame left. Start the App
 * first, since app_ is null until then.
 */
#include "ui/harness.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>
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
    // Null names keep ImGui from reading or writing its settings and log files, so window
    // positions do not pass from one test to another.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(1180, 760);
    io.DeltaTime = 1.0f / 60.0f;
    // The toolkit's keys on the physical keys, as the SDL backend maps them.
    const std::pair<ImGuiKey_, int> keys[] = {
        {ImGuiKey_Tab, SDL_SCANCODE_TAB},       {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
        {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
        {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN}, {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
        {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
        {ImGuiKey_End, SDL_SCANCODE_END},       {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
        {ImGuiKey_Delete, SDL_SCANCODE_DELETE}, {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
        {ImGuiKey_Space, SDL_SCANCODE_SPACE},   {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
        {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE}, {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
    };
    for (const auto& [key, scancode] : keys) io.KeyMap[key] = scancode;
    KeyInput::install(io);
}

Headless::~Headless() {
    // The App must go while the context still exists. Left to the member destructors, it would be
    // destroyed after this body, with the context already gone.
    app_.reset();
    ImGui::DestroyContext(context_);
}

bool Headless::config_written() const { return std::filesystem::exists(config_file()); }

App& Headless::start(StartupRequest request, EarlyStart* early) {
    app_ = std::make_unique<App>(gui_, std::move(request), early);
    return *app_;
}

App& Headless::start_on(SessionKind kind, std::vector<std::string> paths) {
    StartupRequest request;
    request.launch = Session{};
    request.launch->kind = kind;
    request.launch->paths = std::move(paths);
    return start(std::move(request));
}

FakeTab& Headless::add_tab(std::string title) {
    auto tab = std::make_unique<FakeTab>(std::move(title));
    // Taken before the move: the tab keeps its place on the heap, so the reference holds for as
    // long as the tab lives.
    FakeTab& ref = *tab;
    app_->tabs().push_back(std::move(tab));
    return ref;
}

bool Headless::frame() {
    if (gui_.zoom_value != applied_zoom_) {
        applied_zoom_ = gui_.zoom_value;
        app_->zoom_changed(gui_, applied_zoom_);
    }
    // send_close only counts, so a close sent during one frame becomes a request in the next, and
    // several sent together make one.
    if (gui_.close_commands > 0) {
        gui_.close_commands = 0;
        gui_.close_request = true;
    }
    // Only immediate repaints asked between here and the end of Render set asked_repaint_. Delayed
    // ones go to another counter, and those from the capture handler come too late.
    const int repaints = gui_.repaint->now;
    ImGui::NewFrame();
    app_->logic(gui_);
    app_->ui(gui_);
    ImGui::Render();
    asked_repaint_ = gui_.repaint->now != repaints;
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
        // The slot is emptied before the call, so a handler that asks for another capture leaves
        // it standing for the next frame.
        auto handler = std::move(gui_.capture);
        gui_.capture = nullptr;
        handler(std::move(image));
    }
    bool closing = gui_.close_request && !gui_.cancelled;
    gui_.close_request = false;
    gui_.cancelled = false;
    gui_.key_queue.clear();
    key_input_.end_frame(ImGui::GetIO());
    gui_.drops.clear();
    ImGuiIO& io = ImGui::GetIO();
    // A press lasts one frame: a test that holds a button down must set MouseDown again before
    // each frame.
    for (bool& b : io.MouseDown) b = false;
    return closing;
}

void Headless::press(Key key, Modifiers mods) { gui_.key_queue.push(KeyPress{key, mods}); }

void Headless::key(Key key, Modifiers mods) {
    struct Code {
        Key key;
        int scancode;
        std::int32_t keycode;
    };
    static const Code codes[] = {
        {Key::Tab, SDL_SCANCODE_TAB, SDLK_TAB},          {Key::Enter, SDL_SCANCODE_RETURN, SDLK_RETURN},
        {Key::Space, SDL_SCANCODE_SPACE, SDLK_SPACE},    {Key::Escape, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
        {Key::Left, SDL_SCANCODE_LEFT, SDLK_LEFT},       {Key::Right, SDL_SCANCODE_RIGHT, SDLK_RIGHT},
        {Key::Up, SDL_SCANCODE_UP, SDLK_UP},             {Key::Down, SDL_SCANCODE_DOWN, SDLK_DOWN},
        {Key::Delete, SDL_SCANCODE_DELETE, SDLK_DELETE}, {Key::F5, SDL_SCANCODE_F5, SDLK_F5},
        {Key::F1, SDL_SCANCODE_F1, SDLK_F1},
    };
    int scancode = 0;
    std::int32_t keycode = 0;
    if (key >= Key::A && key <= Key::Z) {
        // Key::C gives 2, hence SDL_SCANCODE_C and SDLK_c. This needs the letters to be
        // consecutive in Key as well.
        const int i = static_cast<int>(key) - static_cast<int>(Key::A);
        scancode = SDL_SCANCODE_A + i;
        keycode = SDLK_a + i;
    } else {
        const auto* c = std::find_if(std::begin(codes), std::end(codes), [&](const Code& c) { return c.key == key; });
        if (c == std::end(codes)) return;
        scancode = c->scancode;
        keycode = c->keycode;
    }
    ImGuiIO& io = ImGui::GetIO();
    Modifiers held{};
    // Updates held before sending, so a modifier's own press already carries its flag and its
    // release no longer does. Ctrl+Shift+A becomes Ctrl down, Shift down, A down, A up, Shift up,
    // Ctrl up, the modifiers released in reverse order.
    auto modifier = [&](bool wanted, bool Modifiers::*flag, int sc, std::int32_t kc, bool down) {
        if (!wanted) return;
        held.*flag = down;
        key_input_.on_event(KeyEvent{down, sc, kc, held}, gui_.key_queue, io);
    };
    modifier(mods.ctrl, &Modifiers::ctrl, SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
    modifier(mods.shift, &Modifiers::shift, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
    modifier(mods.alt, &Modifiers::alt, SDL_SCANCODE_LALT, SDLK_LALT, true);
    key_input_.on_event(KeyEvent{true, scancode, keycode, held}, gui_.key_queue, io);
    key_input_.on_event(KeyEvent{false, scancode, keycode, held}, gui_.key_queue, io);
    modifier(mods.alt, &Modifiers::alt, SDL_SCANCODE_LALT, SDLK_LALT, false);
    modifier(mods.shift, &Modifiers::shift, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
    modifier(mods.ctrl, &Modifiers::ctrl, SDL_SCANCODE_LCTRL, SDLK_LCTRL, false);
}

void Headless::hover(ImVec2 pos) {
    ImGui::GetIO().MousePos = pos;
    frame();
}

void Headless::click(ImVec2 pos, int button) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pos;
    // ImGui first needs a frame with the mouse here and the button up, so that the item is hovered
    // when the press comes.
    frame();
    io.MouseDown[button] = true;
    frame();
    io.MouseDown[button] = false;
    frame();
}

int Headless::idle(int limit) {
    constexpr int kWindowSettleFrames = 2;  // as platform/window.cpp draws them
    int drawn = 0;
    // Without a repaint request this draws 2 frames; if the second asks for one, a third follows.
    // A result equal to limit may mean the App never came to rest.
    while (drawn < limit && (drawn < kWindowSettleFrames || asked_repaint_)) {
        frame();
        ++drawn;
    }
    return drawn;
}

int Headless::click_and_idle(ImVec2 pos) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pos;
    // frame() lets the button go at its end, so the first frame of idle() is the one that sees the
    // release. The press frame is not counted in the result.
    io.MouseDown[0] = true;
    frame();
    return idle();
}

std::optional<ImVec2> Headless::dialog_button(const std::string& title, const std::vector<std::string>& labels,
                                              std::size_t index) const {
    const ImGuiID id = ImHashStr(title.data(), title.size(), ImHashStr("modal"));
    char name[40];
    std::snprintf(name, sizeof name, "##modal_%08x", id);
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    // ImGui keeps windows that are no longer drawn, so finding the name does not prove the dialog
    // is open.
    if (!w || !w->Active) return std::nullopt;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float frame_h = ImGui::GetFontSize() + style.FramePadding.y * 2;
    float x = w->Pos.x + style.WindowPadding.x;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // Repeats the dialog's row layout, so labels must be complete up to index and in drawn
        // order. With window padding 10, spacing 8 and buttons 60 and 50 wide, the second starts
        // at 78 and its centre is at 103.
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

bool Headless::dialog_whole(const std::string& title) const {
    const ImGuiID id = ImHashStr(title.data(), title.size(), ImHashStr("modal"));
    char name[40];
    std::snprintf(name, sizeof name, "##modal_%08x", id);
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    if (!w || !w->Active || w->Hidden) return false;
    const ImVec2 pad = ImGui::GetStyle().WindowPadding;
    constexpr float kSlack = 0.5f;
    // The buttons are the last items: the content ends with their row.
    const ImVec2 end = w->DC.CursorMaxPos;
    if (end.y > w->Pos.y + w->Size.y - pad.y + kSlack || end.x > w->Pos.x + w->Size.x - pad.x + kSlack) return false;
    // Only a body as tall as the dialog allows may scroll.
    const float tallest_body = ImGui::GetIO().DisplaySize.y - 190.0f;
    for (ImGuiWindow* child : GImGui->Windows) {
        if (child->ParentWindow != w || !child->Active) continue;
        // On the harness's display, 760 high, tallest_body is 570: a child at least 569.5 high may
        // overflow, while a shorter one must hold its whole content.
        const bool may_scroll = child->Size.y >= tallest_body - kSlack;
        if (!may_scroll && child->DC.CursorMaxPos.y > child->Pos.y + child->Size.y + kSlack) return false;
    }
    return true;
}

bool settle(Headless& h, const Tab& tab) {
    // The tab is asked after the frame, so work which that frame starts is waited for too. The
    // sleeps alone allow the jobs about six seconds.
    for (int i = 0; i < 3000; ++i) {
        h.frame();
        if (!tab.is_busy()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace miravel::test
