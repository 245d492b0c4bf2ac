#include "ui/app/early_start.h"

#include <algorithm>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/path.h"
#include "platform/windowless_gui.h"
#include "settings/config_store.h"
#include "ui/app/app.h"
#include "ui/app/tab_kinds.h"
#include "ui/widgets/icon.h"

namespace miravel {

namespace {

constexpr const char* kConfigFileName = "config.json";

// Runs `fn` on a thread of its own, kept in `threads`; without a thread,
// here and now.
template <class F>
auto in_background(std::vector<std::thread>& threads, F fn) -> std::future<decltype(fn())> {
    using T = decltype(fn());
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(fn));
    std::future<T> result = task->get_future();
    try {
        threads.emplace_back([task] { (*task)(); });
    } catch (const std::system_error&) {
        (*task)();
    }
    return result;
}

// Repaint requests of jobs started before the window exists: dropped until
// the window's handle is attached (its first frame looks at every job
// anyway), passed on afterwards.
class LateRepaint final : public RepaintHandle {
public:
    void attach(std::shared_ptr<RepaintHandle> window) {
        std::lock_guard lock(mutex_);
        window_ = std::move(window);
    }
    void request_repaint() override {
        if (auto w = window()) w->request_repaint();
    }
    void request_repaint_after(std::chrono::nanoseconds delay) override {
        if (auto w = window()) w->request_repaint_after(delay);
    }

private:
    // Returns a copy so that the lock is released before the window's handle is called; the copy
    // also keeps the handle alive during that call.
    std::shared_ptr<RepaintHandle> window() {
        std::lock_guard lock(mutex_);
        return window_;
    }

    std::mutex mutex_;
    std::shared_ptr<RepaintHandle> window_;
};

struct SettingsAndFonts {
    StartSettings settings;
    PreparedFonts fonts;
};

struct Pictures {
    std::vector<std::uint8_t> window_icon;
    std::vector<std::uint8_t> logo;
};

}  // namespace

StartSettings load_start_settings() {
    StartSettings s;
    // Without a settings folder the defaults of StartSettings stand and config_path stays absent.
    if (auto dir = config_dir()) {
        LoadedConfig loaded = load_config(path_join(*dir, kConfigFileName));
        s.config = std::move(loaded.config);
        s.message = std::move(loaded.message);
        // A file that could not be read or set aside is left alone for the run,
        // and every save says so: the user must learn that nothing will last.
        if (loaded.keep_file) s.save_refusal = config_save_error(*loaded.keep_file);
        else s.config_path = path_join(*dir, kConfigFileName);
    }
    return s;
}

struct EarlyStart::Work {
    // Joined when the start-up ends, so that none of them is still running
    // when a message box forks the process after a window that could not
    // open. The jobs a launch tab starts are its own.
    std::vector<std::thread> threads;
    std::future<SettingsAndFonts> settings_and_fonts;
    std::optional<SettingsAndFonts> ready;
    std::future<Pictures> pictures;
    std::optional<Pictures> pictures_ready;
    // Shared with the launch job, which may still hold it after Work is destroyed.
    std::shared_ptr<LateRepaint> repaint = std::make_shared<LateRepaint>();
    std::optional<std::future<std::unique_ptr<Tab>>> launch_tab;

    ~Work() {
        for (auto& t : threads) t.join();
    }

    // A future gives its value once, so the first caller waits and stores it, and the other
    // picture is then taken from the stored pair.
    Pictures& picture_set() {
        if (!pictures_ready) pictures_ready.emplace(pictures.get());
        return *pictures_ready;
    }
    SettingsAndFonts& settings() {
        if (!ready) ready.emplace(settings_and_fonts.get());
        return *ready;
    }
};

EarlyStart::EarlyStart(const StartupRequest& request) : work_(std::make_unique<Work>()) {
    work_->threads.reserve(3);
    // The comparison first: it takes longest.
    if (request.launch && starts_without_window(request.launch->kind)) {
        work_->launch_tab = in_background(work_->threads, [session = *request.launch, repaint = work_->repaint]() mutable {
            WindowlessGui gui(repaint);
            const bool start = std::any_of(session.paths.begin(), session.paths.end(),
                                           [](const std::string& p) { return !p.empty(); });
            return make_tab(std::move(session), start, gui);
        });
    }
    work_->settings_and_fonts = in_background(work_->threads, [] {
        SettingsAndFonts out;
        out.settings = load_start_settings();
        out.fonts = prepare_fonts(clamp_zoom(out.settings.config.zoom));
        return out;
    });
    work_->pictures = in_background(work_->threads, [] { return Pictures{straight_alpha(window_icon(kIconSize)), draw_icon(kIconSize)}; });
}

EarlyStart::~EarlyStart() = default;

std::vector<std::uint8_t> EarlyStart::take_window_icon() { return std::move(work_->picture_set().window_icon); }

// Called for the wait alone: the result stays cached for take_settings and take_fonts, which then
// return at once.
void EarlyStart::finish_before_toolkit() { work_->settings(); }

StartSettings EarlyStart::take_settings() { return std::move(work_->settings().settings); }

PreparedFonts EarlyStart::take_fonts() { return std::move(work_->settings().fonts); }

std::vector<std::uint8_t> EarlyStart::take_logo() { return std::move(work_->picture_set().logo); }

bool EarlyStart::builds_launch_tab() const { return work_->launch_tab.has_value(); }

void EarlyStart::attach_repaint(std::shared_ptr<RepaintHandle> window) { work_->repaint->attach(std::move(window)); }

std::unique_ptr<Tab> EarlyStart::take_launch_tab() {
    if (!work_->launch_tab) return nullptr;
    auto tab = work_->launch_tab->get();
    // The future is spent after get(). Clearing it makes a second call return null, and
    // builds_launch_tab answers false from here on.
    work_->launch_tab.reset();
    return tab;
}

}  // namespace miravel
