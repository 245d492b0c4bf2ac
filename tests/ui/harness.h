#pragma once
// Runs the App without a window: an ImGui context with a display size and a
// built font atlas, frames without a renderer, and a fake window.

#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui_context.h"
#include "platform/key_input.h"
#include "support/test_support.h"
#include "ui/app/app.h"
#include "ui/core/tab.h"

namespace miravel::test {

class CountingRepaint final : public RepaintHandle {
public:
    void request_repaint() override { ++now; }
    void request_repaint_after(std::chrono::nanoseconds) override { ++later; }
    std::atomic<int> now{0};
    std::atomic<int> later{0};
};

class FakeGui final : public GuiContext {
public:
    KeyQueue& keys() override { return key_queue; }
    const std::vector<std::string>& dropped_files() const override { return drops; }
    bool window_focused() const override { return focused; }
    bool close_requested() const override { return close_request; }
    void send_close() override { ++close_commands; }
    void cancel_close() override { cancelled = true; }
    void set_window_theme(bool dark) override { window_theme = dark; }
    void request_capture(std::function<void(CapturedImage)> handler) override {
        ++capture_requests;
        capture = std::move(handler);
    }
    std::shared_ptr<RepaintHandle> repaint_handle() override { return repaint; }
    float zoom() const override { return zoom_value; }
    void set_zoom(float z) override { zoom_value = z; }
    TextureId create_texture(int width, int height, const std::uint8_t* rgba, bool) override {
        FakeTexture t;
        t.width = width;
        t.height = height;
        if (keep_texels) {
            const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
            if (rgba) t.rgba.assign(rgba, rgba + bytes);
            else t.rgba.assign(bytes, 0);
        }
        created.push_back(std::move(t));
        return reinterpret_cast<TextureId>(static_cast<std::uintptr_t>(++textures));
    }
    void update_texture_rows(TextureId texture, int first_row, int row_count, const std::uint8_t* rgba) override {
        FakeTexture& t = created.at(reinterpret_cast<std::uintptr_t>(texture) - 1);
        t.row_updates.push_back({first_row, row_count});
        if (!keep_texels) return;
        const std::size_t row_bytes = std::size_t(t.width) * 4;
        std::copy(rgba, rgba + row_bytes * std::size_t(row_count), t.rgba.begin() + row_bytes * std::size_t(first_row));
    }
    void destroy_texture(TextureId) override { ++destroyed_textures; }
    int max_texture_side() const override { return texture_limit; }
    std::optional<std::string> open_file_dialog(const std::string&, const std::string&) override {
        return dialog_answer;
    }
    std::optional<std::string> pick_folder_dialog(const std::string&, const std::string&) override {
        return dialog_answer;
    }
    std::optional<std::string> save_file_dialog(const std::string&, const std::string&,
                                                const std::string& suggested) override {
        save_suggestions.push_back(suggested);
        return dialog_answer;
    }

    KeyQueue key_queue;
    std::vector<std::string> drops;
    bool focused = true;
    bool close_request = false;
    bool cancelled = false;
    int close_commands = 0;
    std::optional<bool> window_theme;
    int capture_requests = 0;
    std::function<void(CapturedImage)> capture;
    std::shared_ptr<CountingRepaint> repaint = std::make_shared<CountingRepaint>();
    float zoom_value = 1.0f;
    int textures = 0;
    int destroyed_textures = 0;
    // Every texture made, by handle - 1; texels only with keep_texels, so
    // large pictures in other tests cost nothing here.
    struct FakeTexture {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
        std::vector<std::pair<int, int>> row_updates;  // first row, count
    };
    std::vector<FakeTexture> created;
    bool keep_texels = false;
    int texture_limit = 16384;
    std::optional<std::string> dialog_answer;
    std::vector<std::string> save_suggestions;  // the names offered to the save dialog
};

// A tab whose answers the test sets.
class FakeTab final : public Tab {
public:
    explicit FakeTab(std::string t = "Aba") : name(std::move(t)) {}
    std::string title() const override { return name; }
    std::optional<Session> session() const override { return sess; }
    void ui(GuiContext&, ViewContext& ctx) override {
        ++ui_calls;
        last_keyboard_enabled = ctx.keyboard_enabled;
        if (on_ui) on_ui(ctx);
    }
    bool has_unsaved_changes() const override { return unsaved; }
    Result<void> save_pending(GuiContext&) override {
        ++saves;
        if (on_save) on_save();
        if (save_error) return make_err(*save_error);
        if (save_clears) unsaved = false;
        return {};
    }
    bool is_busy() const override { return busy; }
    bool file_operation_running() const override { return file_op; }

    std::string name;
    std::optional<Session> sess = Session{};
    bool unsaved = false;
    bool busy = false;
    bool file_op = false;
    bool save_clears = true;
    std::optional<std::string> save_error;
    int saves = 0;
    int ui_calls = 0;
    bool last_keyboard_enabled = false;
    std::function<void(ViewContext&)> on_ui;
    std::function<void()> on_save;  // for a count that outlives the tab
};

class Headless {
public:
    Headless();
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    // A settings folder of its own for the test.
    const std::string& config_dir() const { return config_.path(); }
    std::string config_file() const { return config_.file("config.json"); }
    bool config_written() const;

    App& start(StartupRequest request = {}, EarlyStart* early = nullptr);
    // The app started on a tab of this kind over these paths, as the command
    // line would open it.
    App& start_on(SessionKind kind, std::vector<std::string> paths);
    App& app() { return *app_; }
    FakeGui& gui() { return gui_; }
    FakeTab& add_tab(std::string title = "Aba");

    // One frame: logic and interface. Returns whether the window would close.
    bool frame();
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // A press in the frame's key queue only, as the toolkit never saw it.
    void press(Key key, Modifiers mods = {});
    // A key pressed and released as the window delivers it, modifiers
    // included: the queue and the toolkit both see it in the next frame.
    void key(Key key, Modifiers mods = {});
    void hover(ImVec2 pos);
    // Moves there, presses and releases the button over three frames.
    void click(ImVec2 pos, int button = 0);

    // The frames the real window draws after a frame with input and none
    // after it: its settle frames, then one more while the last frame asked
    // for a repaint now. Returns how many; stops at `limit`.
    int idle(int limit = 100);
    // A click as one batch of events brings it: the press in a frame of its
    // own, the release in the next one, which the window draws only because
    // it settles; then frames until the window would idle.
    int click_and_idle(ImVec2 pos);
    // The dialog drawn by modal_dialog was shown in the last frame with all
    // of its content inside its window: its body within its area (or
    // scrolling) and its row of buttons above the window's lower edge.
    bool dialog_whole(const std::string& title) const;
    // A dialog drawn by modal_dialog: the centre of one of its buttons.
    std::optional<ImVec2> dialog_button(const std::string& title, const std::vector<std::string>& labels,
                                        std::size_t index) const;
    bool dialog_visible(const std::string& title) const;

private:
    TempDir config_;
    ImGuiContext* context_ = nullptr;
    FakeGui gui_;
    KeyInput key_input_;
    std::unique_ptr<App> app_;
    float applied_zoom_ = 1.0f;
    bool asked_repaint_ = false;  // by the last frame
};

// Frames until the tab's jobs are done; false when they never are.
bool settle(Headless& h, const Tab& tab);

}  // namespace miravel::test
