#pragma once
// Runs widgets without a window: an ImGui context with the program's fonts
// and light theme, and frames whose body is drawn in one full-size window.

#include <imgui.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui_context.h"
#include "settings/records.h"
#include "ui/core/tab.h"
#include "ui/core/theme.h"

namespace miravel::test {

// A window that answers the native dialogs with a set path (or a cancel)
// and records how they were asked for.
class DialogGui final : public GuiContext {
public:
    struct DialogCall {
        std::string which;  // "open", "folder" or "save"
        std::string title;
        std::string start_folder;
        std::string suggested_name;
    };

    KeyQueue& keys() override { return key_queue; }
    const std::string& typed_text() const override { return typed; }
    const std::vector<std::string>& dropped_files() const override { return no_drops; }
    bool close_requested() const override { return false; }
    void send_close() override {}
    void cancel_close() override {}
    void set_window_theme(bool) override {}
    void request_capture(std::function<void(CapturedImage)>) override {}
    std::shared_ptr<RepaintHandle> repaint_handle() override;
    float zoom() const override { return 1.0f; }
    void set_zoom(float) override {}
    TextureId create_texture(int, int, const std::uint8_t*, bool) override { return nullptr; }
    void destroy_texture(TextureId) override {}
    int max_texture_side() const override { return 8192; }
    std::optional<std::string> open_file_dialog(const std::string& title, const std::string& start) override {
        calls.push_back({"open", title, start, ""});
        return answer;
    }
    std::optional<std::string> pick_folder_dialog(const std::string& title, const std::string& start) override {
        calls.push_back({"folder", title, start, ""});
        return answer;
    }
    std::optional<std::string> save_file_dialog(const std::string& title, const std::string& start,
                                                const std::string& suggested) override {
        calls.push_back({"save", title, start, suggested});
        return answer;
    }
    void error_message_box(const std::string& title, const std::string& text) override {
        messages.push_back(title + ": " + text);
    }

    KeyQueue key_queue;
    std::string typed;
    std::optional<std::string> answer;
    std::vector<DialogCall> calls;
    std::vector<std::string> messages;  // error message boxes, "title: text"
    std::vector<std::string> no_drops;
};

class WidgetFrame {
public:
    explicit WidgetFrame(ImVec2 display = ImVec2(900, 700), bool dark = false);
    ~WidgetFrame();
    WidgetFrame(const WidgetFrame&) = delete;
    WidgetFrame& operator=(const WidgetFrame&) = delete;

    using Body = std::function<void()>;
    // One frame; the key queue and the pressed keys are cleared after it.
    void frame(const Body& body);
    void frames(int n, const Body& body) {
        for (int i = 0; i < n; ++i) frame(body);
    }
    void move(ImVec2 pos, const Body& body);
    // Moves there, presses and releases the left button over three frames.
    void click(ImVec2 pos, const Body& body);
    // A frame in which Enter goes down, for the toolkit and in the key queue.
    void press_enter(const Body& body);
    // A frame in which the text is typed, as the window delivers it.
    void type(const char* text, const Body& body);

    // The painter of the body's window as the last frame left it.
    ImDrawList* draw_list() const;

    DialogGui gui;
    Palette palette;

private:
    ImGuiContext* context_ = nullptr;
};

// One tab drawn in a headless frame, with a config and the frame's actions.
template <class TabT>
struct TabFrame {
    explicit TabFrame(Session s, ImVec2 size) : frame(size), tab(std::move(s)) {}
    void draw() {
        ViewContext ctx{config, actions, nullptr, frame.palette, true};
        tab.ui(frame.gui, ctx);
    }
    void once() { frame.frame([&] { draw(); }); }
    // Frames until the tab's jobs are done; false when they never are.
    bool settle() {
        for (int i = 0; i < 3000; ++i) {
            once();
            if (!tab.is_busy()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void click(ImVec2 at) { frame.click(at, [&] { draw(); }); }

    WidgetFrame frame;
    Config config;
    std::vector<AppAction> actions;
    TabT tab;
};

// Whether a vertex of the list has exactly this colour (antialiasing fringes
// have a transparent form of it).
bool has_colour(const ImDrawList* list, ImU32 colour);
// The same for the vertices from `first` on.
bool has_colour(const ImDrawList* list, ImU32 colour, int first);

}  // namespace miravel::test
