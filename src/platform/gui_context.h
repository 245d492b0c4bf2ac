#pragma once
// What the application sees of its window, frame by frame. The real window
// implements it (platform/window.cpp); tests implement it with a fake so the
// application runs without a display.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/repaint.h"

namespace miravel {

// A picture of the rendered window: rows from the top, RGBA with
// premultiplied alpha.
struct CapturedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// The toolkit's texture handle (ImTextureID).
using TextureId = void*;

class GuiContext {
public:
    virtual ~GuiContext() = default;

    // Input of the current frame.
    virtual KeyQueue& keys() = 0;
    // The text typed during this frame as the system delivered it (UTF-8).
    // The toolkit keeps only 16-bit characters of it; text fields read the
    // rest here.
    virtual const std::string& typed_text() const {
        static const std::string none;
        return none;
    }
    // The window has the keyboard (the desktop's focus is on it).
    virtual bool window_focused() const { return true; }
    // Paths dropped on the window during this frame, in the order delivered.
    virtual const std::vector<std::string>& dropped_files() const = 0;
    // The user (or a close command of the previous frame) asked to close the
    // window; it closes after this frame unless the close is cancelled.
    virtual bool close_requested() const = 0;

    // Window commands.
    virtual void send_close() = 0;
    virtual void cancel_close() = 0;
    virtual void set_window_theme(bool dark) = 0;
    // The handler receives the picture of the frame being drawn, once.
    virtual void request_capture(std::function<void(CapturedImage)> handler) = 0;

    // Any thread may ask for a repaint through the handle; it outlives the
    // window harmlessly.
    virtual std::shared_ptr<RepaintHandle> repaint_handle() = 0;
    void request_repaint() { repaint_handle()->request_repaint(); }
    void request_repaint_after(std::chrono::nanoseconds delay) { repaint_handle()->request_repaint_after(delay); }

    // Interface-wide zoom: one point is `zoom` pixels. A new value takes
    // effect from the next frame (the font atlas is rebuilt in between).
    virtual float zoom() const = 0;
    virtual void set_zoom(float zoom) = 0;

    // Textures from straight-alpha RGBA bytes; a null `rgba` leaves the
    // texels undefined, to be filled by update_texture_rows.
    virtual TextureId create_texture(int width, int height, const std::uint8_t* rgba, bool linear) = 0;
    // Replaces `row_count` whole rows from `first_row` with tightly packed
    // RGBA bytes, so a large texture can be filled without a full copy in
    // memory. Contexts that keep no texels may ignore it.
    virtual void update_texture_rows(TextureId /*texture*/, int /*first_row*/, int /*row_count*/,
                                     const std::uint8_t* /*rgba*/) {}
    virtual void destroy_texture(TextureId texture) = 0;
    // The largest width or height a texture may have on this display; by
    // default the least that OpenGL 3.3 promises.
    virtual int max_texture_side() const { return 2048; }

    // Native dialogs, shown synchronously. Nothing when the user cancels.
    virtual std::optional<std::string> open_file_dialog(const std::string& title, const std::string& start_folder) = 0;
    virtual std::optional<std::string> pick_folder_dialog(const std::string& title, const std::string& start_folder) = 0;
    virtual std::optional<std::string> save_file_dialog(const std::string& title, const std::string& start_folder,
                                                        const std::string& suggested_name) = 0;
    // An error message box over the window, shown synchronously.
    virtual void error_message_box(const std::string& /*title*/, const std::string& /*text*/) {}
};

// The application object the window drives: two calls every frame, a chance
// to rebuild the fonts when the zoom changed (between frames), and a word
// after each frame is presented.
class FrameHandler {
public:
    virtual ~FrameHandler() = default;
    virtual void logic(GuiContext& gui) = 0;
    virtual void ui(GuiContext& gui) = 0;
    virtual void zoom_changed(GuiContext& gui, float zoom) = 0;
    // Called after each frame is on screen; true ends the process there with
    // exit code 0, after the line "presented" on the standard output (timing
    // runs measure the start-up this way).
    virtual bool frame_presented(GuiContext&) { return false; }
};

}  // namespace miravel
