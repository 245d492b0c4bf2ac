/*
 * Opens the program's window with SDL 2 and an OpenGL 3.3 context, and runs the Dear ImGui frame
 * loop in it until the window closes. run_window does the start-up in a fixed order, builds the
 * host object, lets the factory make the frame handler for it, and takes everything down in
 * reverse. The loop sleeps until an event or a repaint deadline, turns the waiting events into
 * per-frame state, and draws one frame in which the handler reads that state. The state is cleared
 * after the frame. Other threads reach the loop through the shared repaint handle, which pushes a
 * wake event into SDL's queue.
 */
#include "platform/window.h"

#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_dialogs.h"
#include "platform/gl_warmup.h"
#include "platform/key_input.h"
#include "platform/process_end.h"
#include "platform/window_repaint.h"

namespace miravel {

namespace {

using Clock = std::chrono::steady_clock;

// Frames drawn after input, so that hover states and the sizes of windows
// that appear settle without waiting for the next event.
constexpr int kSettleFrames = 2;
// While a text field has the focus, run asks for another frame after this time, so the caret
// blinks with no event arriving.
constexpr auto kCaretBlink = std::chrono::milliseconds(500);

// The modifiers come from the event itself, as they stood at the key press, not from the
// keyboard's state when the event is handled. Each KMOD mask covers the left and the right key.
KeyEvent key_event_from_sdl(const SDL_KeyboardEvent& ev) {
    const Uint16 mod = ev.keysym.mod;
    KeyEvent e;
    e.down = ev.type == SDL_KEYDOWN;
    e.scancode = ev.keysym.scancode;
    e.keycode = ev.keysym.sym;
    e.mods = Modifiers{(mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0};
    e.super = (mod & KMOD_GUI) != 0;
    e.repeat = ev.repeat != 0;
    return e;
}

// What handle_event collects (keys, text, drops, a close request) belongs to the next frame drawn:
// the handler reads it during logic and ui, and run clears it afterwards. GL and ImGui calls here
// need the window's context current.
class SdlWindow final : public GuiContext {
public:
    // The callback captures the event number alone, not this object. SDL_PushEvent may be called
    // from any thread and returns 1 only when the event was queued, so a filtered or refused event
    // does not count as a wake-up.
    SdlWindow(SDL_Window* window, std::uint32_t wake_type)
        : window_(window), wake_type_(wake_type), repaint_(std::make_shared<WindowRepaint>([wake_type] {
              SDL_Event event{};
              event.type = wake_type;
              return SDL_PushEvent(&event) == 1;
          })) {}

    // Workers may hold the handle longer than the window lives, so it is cut off here and not
    // merely released.
    ~SdlWindow() override { repaint_->disconnect(); }

    KeyQueue& keys() override { return keys_; }
    // The list is emptied after the frame; a handler that needs the paths later must copy them.
    const std::vector<std::string>& dropped_files() const override { return frame_drops_; }
    const std::string& typed_text() const override { return typed_; }
    bool window_focused() const override { return focused_; }
    bool close_requested() const override { return close_requested_; }

    // Takes effect at the start of the next frame, which run then draws without waiting. There it
    // becomes an ordinary close request, so the handler can still cancel it.
    void send_close() override { close_command_ = true; }
    // Holds for the current frame alone: run drops it together with the request it answers.
    void cancel_close() override { close_cancelled_ = true; }
    void set_window_theme(bool) override {}  // the window frame belongs to the window manager
    // One request is held at a time, and a later one replaces it. Made during logic or ui, it is
    // served by the frame being drawn.
    void request_capture(std::function<void(CapturedImage)> handler) override { capture_ = std::move(handler); }

    std::shared_ptr<RepaintHandle> repaint_handle() override { return repaint_; }

    float zoom() const override { return zoom_; }
    // Only notes the value: fonts cannot change in the middle of a frame, so draw_frame applies it
    // before the next one begins. The zoom must be above zero, since sizes are divided by it.
    void set_zoom(float zoom) override {
        zoom_ = zoom;
        repaint_->request_repaint();
    }

    int max_texture_side() const override {
        GLint side = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
        return side > 0 ? side : 2048;  // the least OpenGL 3.3 promises
    }
    // The id is the GL texture name itself, with 0 meaning no texture. The caller owns it and
    // gives it back through destroy_texture.
    TextureId create_texture(int width, int height, const std::uint8_t* rgba, bool linear) override {
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        GLint filter = linear ? GL_LINEAR : GL_NEAREST;
        // The default minifying filter expects mipmap levels, and just level 0 is filled here;
        // without this the texture would be incomplete and not show its picture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        // Without clamping, linear filtering would blend the opposite edge into the border pixels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Rows follow each other without padding. With an alignment of 8 left set, a row of 3
        // pixels (12 bytes) would be read as 16 and the picture would slant.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindTexture(GL_TEXTURE_2D, 0);
        return reinterpret_cast<TextureId>(static_cast<std::uintptr_t>(tex));
    }

    // Replaces whole rows. `rgba` points at the first replaced row, not at the top of the picture:
    // 10 rows of a texture 100 wide take 4000 bytes. The rows must lie inside the texture, or GL
    // rejects the update.
    void update_texture_rows(TextureId texture, int first_row, int row_count, const std::uint8_t* rgba) override {
        GLuint tex = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
        if (tex == 0 || row_count <= 0) return;
        glBindTexture(GL_TEXTURE_2D, tex);
        GLint width = 0;
        // The id carries no size, so the width is asked of GL.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first_row, width, row_count, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Drawing happens after ui returns, so a texture already used in the current frame must
    // outlive that frame.
    void destroy_texture(TextureId texture) override {
        GLuint tex = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
        if (tex != 0) glDeleteTextures(1, &tex);
    }

    std::optional<std::string> open_file_dialog(const std::string& title, const std::string& start) override {
        auto chosen = native_open_file(title, start);
        after_native_dialog();
        return chosen;
    }
    std::optional<std::string> pick_folder_dialog(const std::string& title, const std::string& start) override {
        auto chosen = native_pick_folder(title, start);
        after_native_dialog();
        return chosen;
    }
    std::optional<std::string> save_file_dialog(const std::string& title, const std::string& start,
                                                const std::string& suggested) override {
        auto chosen = native_save_file(title, start, suggested);
        after_native_dialog();
        return chosen;
    }
    void error_message_box(const std::string& title, const std::string& text) override {
        native_error_box(title, text);
        after_native_dialog();
    }

    // Runs until the window closes.
    void run(FrameHandler& handler);

private:
    bool handle_event(const SDL_Event& ev);
    void draw_frame(FrameHandler& handler);
    void apply_zoom_to_io();
    void capture_frame(int fb_width, int fb_height);
    void after_native_dialog();

    SDL_Window* window_;
    std::uint32_t wake_type_;
    std::shared_ptr<WindowRepaint> repaint_;
    KeyQueue keys_;
    KeyInput key_input_;
    // Files of a drop still arriving; they move to frame_drops_ together, so the handler does not
    // see half a drop.
    std::vector<std::string> pending_drops_;
    std::vector<std::string> frame_drops_;
    std::string typed_;
    bool dropping_ = false;
    bool focused_ = true;
    bool close_requested_ = false;
    bool close_cancelled_ = false;
    bool close_command_ = false;
    float zoom_ = 1.0f;
    // The zoom that the fonts and the current frame use; zoom_ may already be ahead of it.
    float applied_zoom_ = 1.0f;
    bool drawn_ = false;
    std::function<void(CapturedImage)> capture_;
};

void SdlWindow::after_native_dialog() {
    // Presses made while the native dialog had the focus are not meant for
    // this window; releases are kept so that no key or button stays down.
    SDL_PumpEvents();
    // The flush removes what is already in SDL's queue, which is why the events are pumped first.
    for (Uint32 type : {SDL_KEYDOWN, SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL})
        SDL_FlushEvent(type);
    // A modifier may have changed during the dialog and its press been flushed, so the flags are
    // set from the keyboard's present state.
    ImGuiIO& io = ImGui::GetIO();
    SDL_Keymod mods = SDL_GetModState();
    io.KeyCtrl = (mods & KMOD_CTRL) != 0;
    io.KeyShift = (mods & KMOD_SHIFT) != 0;
    io.KeyAlt = (mods & KMOD_ALT) != 0;
    io.KeySuper = (mods & KMOD_GUI) != 0;
}

// Returns whether the event counts as input, which earns a frame and the settling frames after it.
bool SdlWindow::handle_event(const SDL_Event& ev) {
    // The wake event merely ends the wait; run then asks the repaint object whether a frame is
    // due.
    if (ev.type == wake_type_) {
        repaint_->wake_consumed();
        return false;
    }
    // Keys go through KeyInput alone: it keeps the toolkit's letters on the
    // layout and holds back releases the toolkit would otherwise miss.
    if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) {
        if (ev.type == SDL_KEYDOWN) focused_ = true;  // keys go only to the focused window
        key_input_.on_event(key_event_from_sdl(ev.key), keys_, ImGui::GetIO());
        return true;
    }
    ImGui_ImplSDL2_ProcessEvent(&ev);
    switch (ev.type) {
        // Closing is only noted here. SDL may send both a window close and a quit for one click,
        // and both set the same flag.
        case SDL_QUIT:
            close_requested_ = true;
            return true;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE) close_requested_ = true;
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
            return true;
        case SDL_DROPBEGIN:
            dropping_ = true;
            return true;
        case SDL_DROPFILE:
            // SDL hands over ownership of the path, so it is copied and then freed.
            if (ev.drop.file) {
                pending_drops_.emplace_back(ev.drop.file);
                SDL_free(ev.drop.file);
            }
            if (!dropping_) {  // a drop without begin/complete framing
                frame_drops_.insert(frame_drops_.end(), pending_drops_.begin(), pending_drops_.end());
                pending_drops_.clear();
            }
            return true;
        case SDL_DROPTEXT:
            // Dropped text is not used, but its string still has to be freed.
            if (ev.drop.file) SDL_free(ev.drop.file);
            return false;
        case SDL_DROPCOMPLETE:
            dropping_ = false;
            // Appended, not assigned: a second drop may complete before the frame is drawn.
            frame_drops_.insert(frame_drops_.end(), pending_drops_.begin(), pending_drops_.end());
            pending_drops_.clear();
            return true;
        case SDL_TEXTINPUT:
            // Several text events can arrive before one frame, so they add up.
            typed_ += ev.text.text;
            return true;
        case SDL_KEYUP:
        case SDL_TEXTEDITING:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            return true;
        default:
            return false;
    }
}

// Must run after the SDL backend has set this frame's sizes and before ImGui::NewFrame reads them.
// A 1200 x 900 window at zoom 1.5 becomes 800 x 600 points with the framebuffer scale raised by
// 1.5, so it still covers 1200 x 900 pixels.
void SdlWindow::apply_zoom_to_io() {
    // ImGui works in points; the renderer scales them to pixels.
    ImGuiIO& io = ImGui::GetIO();
    float z = applied_zoom_;
    io.DisplaySize = ImVec2(io.DisplaySize.x / z, io.DisplaySize.y / z);
    io.DisplayFramebufferScale = ImVec2(io.DisplayFramebufferScale.x * z, io.DisplayFramebufferScale.y * z);
    // ImGui marks an absent mouse with -FLT_MAX. That mark is left alone: divided by a zoom below
    // 1 it would become infinite.
    if (io.MousePos.x > -256000.0f && io.MousePos.y > -256000.0f)
        io.MousePos = ImVec2(io.MousePos.x / z, io.MousePos.y / z);
}

void SdlWindow::capture_frame(int fb_width, int fb_height) {
    // Taken out before the call, so the handler runs once and may itself ask for another capture.
    auto handler = std::move(capture_);
    capture_ = nullptr;
    CapturedImage image;
    image.width = static_cast<std::uint32_t>(std::max(fb_width, 0));
    image.height = static_cast<std::uint32_t>(std::max(fb_height, 0));
    std::size_t row = std::size_t{image.width} * 4;
    std::vector<std::uint8_t> bottom_up(row * image.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    if (!bottom_up.empty())
        glReadPixels(0, 0, fb_width, fb_height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    image.rgba.resize(bottom_up.size());
    // GL gives the bottom row first and the picture wants the top one. With 3 rows, row 0 is
    // copied from 2, row 1 from 1 and row 2 from 0.
    for (std::uint32_t y = 0; y < image.height; ++y)
        std::copy_n(bottom_up.data() + row * (image.height - 1 - y), row, image.rgba.data() + row * y);
    handler(std::move(image));
}

void SdlWindow::draw_frame(FrameHandler& handler) {
    // Done before any NewFrame call, while the font atlas may still be changed; the texture is
    // then made again from it.
    if (zoom_ != applied_zoom_) {
        applied_zoom_ = zoom_;
        handler.zoom_changed(*this, applied_zoom_);
        // Before the first frame the renderer makes the texture from the atlas itself.
        if (drawn_) {
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            ImGui_ImplOpenGL3_CreateFontsTexture();
        }
    }
    // Converted before logic runs, so the handler sees the request in this very frame.
    if (close_command_) {
        close_command_ = false;
        close_requested_ = true;
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    apply_zoom_to_io();
    ImGui::NewFrame();
    handler.logic(*this);
    handler.ui(*this);
    ImGui::Render();

    int fb_width = 0, fb_height = 0;
    SDL_GL_GetDrawableSize(window_, &fb_width, &fb_height);
    glViewport(0, 0, fb_width, fb_height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Read between drawing and swapping, because the back buffer's content is undefined after the
    // swap.
    if (capture_) capture_frame(fb_width, fb_height);
    SDL_GL_SwapWindow(window_);
    drawn_ = true;
}

// Each round waits, handles all queued events, and draws at most one frame; a round with neither
// input nor a due repaint draws nothing.
void SdlWindow::run(FrameHandler& handler) {
    bool first = true;
    int settle = 0;
    for (;;) {
        bool due = first || settle > 0 || close_command_;
        SDL_Event ev;
        int got = 0;
        if (due) {
            got = SDL_PollEvent(&ev);
        } else if (auto deadline = repaint_->deadline()) {
            // Rounded up: with 0.4 ms left, a wait of 0 would return at once, find nothing due and
            // spin until the deadline.
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            // A deadline already past gives 0. A distant one is cut to a minute, which fits an
            // int; waking early just starts another round.
            got = SDL_WaitEventTimeout(&ev, static_cast<int>(std::clamp<long long>(wait, 0, 1000 * 60)));
        } else {
            got = SDL_WaitEvent(&ev);
        }
        bool input = false;
        while (got) {
            // handle_event stands first on purpose: the other way round, the short circuit would
            // skip every event after the first input.
            input = handle_event(ev) || input;
            got = SDL_PollEvent(&ev);
        }
        if (repaint_->take_due(Clock::now())) due = true;
        if (!due && !input) continue;

        draw_frame(handler);
        if (handler.frame_presented(*this)) {
            // Timing runs take the moment this line arrives as the moment the
            // frame appeared, apart from the process's own end.
            std::fputs("presented\n", stdout);
            end_process_now(0);
        }
        first = false;
        // Input draws its own frame and sets 2; the following frames leave 1 and then 0, so one
        // event gives three frames before the loop waits again.
        settle = input ? kSettleFrames : std::max(settle - 1, 0);
        if (ImGui::GetIO().WantTextInput) repaint_->request_repaint_after(kCaretBlink);

        // Decided after the frame, once the handler has had its chance to cancel.
        bool closing = close_requested_ && !close_cancelled_;
        close_requested_ = false;
        close_cancelled_ = false;
        keys_.clear();
        key_input_.end_frame(ImGui::GetIO());
        frame_drops_.clear();
        typed_.clear();
        if (closing) break;
    }
}

std::string sdl_error(const char* what) {
    // SDL_GetError gives an empty text when no error is set.
    std::string detail = SDL_GetError();
    return detail.empty() ? std::string(what) : std::string(what) + ": " + detail;
}

}  // namespace

// Returns once the window has closed, or with an error after undoing the steps already done. A
// factory that gives no handler ends it at once, without an error.
Result<void> run_window(WindowOptions options, const FrameHandlerFactory& factory) {
    // The final 0 of setenv keeps a value the user has already set.
    if (!options.app_id.empty()) {
        ::setenv("SDL_VIDEO_X11_WMCLASS", options.app_id.c_str(), 0);
        ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.app_id.c_str(), 0);
        SDL_SetHint(SDL_HINT_APP_NAME, options.title.c_str());
    }
    // The file dialogs start GTK later, while jobs may run; its accessibility
    // bridge would then launch a session bus the same way (fork, then
    // allocate). Without a session bus there is no assistive tool to reach.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) ::setenv("NO_AT_BRIDGE", "1", 0);
    // By default SDL asks X11 window managers to suspend compositing for its window; this turns
    // that off.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (options.no_activation) SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
    // SDL's first start connects it to the session bus, and where there is
    // none libdbus launches one: the process forks, and the child allocates
    // before it execs. A child forked while another thread holds a lock (the
    // allocator's, say) waits for it forever, so this comes before any
    // thread. The video start forks nothing: it opens the display while the
    // work begun by `starting` runs.
    if (options.before_library) options.before_library();
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return make_err(sdl_error("SDL_Init"));
    // After the environment changes: workers started here may read it.
    OpenGlWarmup gl_warmup;
    gl_warmup.start();
    if (options.starting) options.starting();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // The text is fetched before SDL_Quit, which may change or clear it.
        auto err = sdl_error("SDL_Init");
        SDL_Quit();
        return make_err(err);
    }
    // Without a display SDL falls back to drivers that draw nowhere; the user
    // would be left with an invisible window. Only taken when asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!std::getenv("SDL_VIDEODRIVER") && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        return make_err(std::string("nenhuma tela disponível (DISPLAY ou WAYLAND_DISPLAY não definida)"));
    }

    // These must be set before the window is created, since they decide its pixel format. The 3.3
    // core profile matches the shader version given to ImGui below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window) {
        auto err = sdl_error("SDL_CreateWindow");
        SDL_Quit();
        return make_err(err);
    }
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) {
        auto err = sdl_error("SDL_GL_CreateContext");
        SDL_DestroyWindow(window);
        SDL_Quit();
        return make_err(err);
    }
    gl_warmup.window_ready();
    SDL_GL_MakeCurrent(window, gl);
    // Asks that swaps wait for the display's refresh, which paces runs of consecutive frames.
    SDL_GL_SetSwapInterval(1);
    SDL_SetWindowMinimumSize(window, options.min_width, options.min_height);
    if (options.before_toolkit) options.before_toolkit(options);
    // An icon with too few bytes is left out instead of being read past its end: a 64-pixel icon
    // needs 16384.
    if (options.icon_size > 0 && options.icon_rgba.size() >= std::size_t{options.icon_size} * options.icon_size * 4) {
        int n = static_cast<int>(options.icon_size);
        // The surface borrows the pixels without copying them. SDL keeps its own copy of the icon,
        // so the surface can be freed right after.
        if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint8_t*>(options.icon_rgba.data()), n, n, 32, n * 4, SDL_PIXELFORMAT_RGBA32)) {
            SDL_SetWindowIcon(window, icon);
            SDL_FreeSurface(icon);
        }
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    if (!ImGui_ImplSDL2_InitForOpenGL(window, gl) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        ImGui::DestroyContext();
        SDL_GL_DeleteContext(gl);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return make_err(std::string("a inicialização do OpenGL 3.3 falhou"));
    }
    KeyInput::install(io);

    Uint32 wake_type = SDL_RegisterEvents(1);
    // SDL returns this value when no event numbers are left.
    if (wake_type == static_cast<Uint32>(-1)) wake_type = SDL_USEREVENT;
    {
        // The handler refers to the host, so it goes first, and both go while the GL context still
        // exists, so that textures can be deleted.
        SdlWindow host(window, wake_type);
        std::unique_ptr<FrameHandler> handler = factory(host);
        if (handler) host.run(*handler);
        handler.reset();
    }  // the repaint handle is disconnected here, before SDL goes away

    // The renderer goes first, because freeing its GL objects needs the context.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return {};
}

}  // namespace miravel
