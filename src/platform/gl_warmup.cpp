#include "platform/gl_warmup.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/shared_library.h"

namespace miravel {

namespace {

// Xlib and GLX are taken from the libraries SDL loads for the window anyway,
// by name, so that nothing more is linked.
struct Display;
using OpenDisplay = Display* (*)(const char*);
using CloseDisplay = int (*)(Display*);
using DefaultScreen = int (*)(Display*);
using InitThreads = int (*)();
using QueryExtensions = const char* (*)(Display*, int);

bool window_on_x11() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver && std::strcmp(driver, "x11") != 0) return false;
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

}  // namespace

struct OpenGlWarmup::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool window_ready = false;
};

void OpenGlWarmup::start() {
    if (shared_ || worker_.joinable() || !window_on_x11()) return;
    SharedLibrary x11("libX11.so.6");
    if (!x11.opened()) return;
    SharedLibrary gl("libGL.so.1");
    InitThreads init_threads;
    OpenDisplay open_display;
    CloseDisplay close_display;
    DefaultScreen default_screen;
    QueryExtensions query;
    x11.bind(init_threads, "XInitThreads");
    x11.bind(open_display, "XOpenDisplay");
    x11.bind(close_display, "XCloseDisplay");
    x11.bind(default_screen, "XDefaultScreen");
    gl.bind(query, "glXQueryExtensionsString");
    if (!x11.complete() || !gl.complete()) return;
    // Two threads will use Xlib: it must know before either does.
    if (!init_threads()) return;

    auto shared = std::make_shared<Shared>();
    try {
        worker_ = std::thread([shared, open_display, close_display, default_screen, query] {
            Display* display = open_display(nullptr);
            if (!display) return;
            // The first GLX request on a connection loads and starts the driver.
            query(display, default_screen(display));
            // Closed only once the window has its own context, so that the
            // driver is never unloaded in between.
            std::unique_lock lock(shared->mutex);
            shared->changed.wait(lock, [&] { return shared->window_ready; });
            lock.unlock();
            close_display(display);
        });
    } catch (const std::system_error&) {
        return;  // no thread: the window loads the driver itself
    }
    shared_ = std::move(shared);
}

OpenGlWarmup::~OpenGlWarmup() {
    window_ready();
    if (worker_.joinable()) worker_.join();
}

void OpenGlWarmup::window_ready() {
    if (!shared_) return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->window_ready = true;
    }
    shared_->changed.notify_all();
    shared_.reset();
}

}  // namespace miravel
