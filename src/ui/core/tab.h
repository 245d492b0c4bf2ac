#pragma once
// The interface of every tab, what a tab receives each frame, the requests
// it leaves for the end of the frame, and the application's pending dialog.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/gui_context.h"
#include "platform/result.h"
#include "settings/records.h"
#include "ui/core/theme.h"

namespace miravel {

// Requests carried out by the App after the panels of the frame, in order:
// push OpenAndRun{session}, Open{session} or SaveConfig{}.
struct OpenAndRun {
    Session session;
};
struct Open {
    Session session;
};
struct SaveConfig {};

struct AppAction {
    enum class Kind : std::uint8_t { OpenAndRun, Open, SaveConfig };

    AppAction(OpenAndRun a) : kind(Kind::OpenAndRun), session(std::move(a.session)) {}
    AppAction(Open a) : kind(Kind::Open), session(std::move(a.session)) {}
    AppAction(SaveConfig) : kind(Kind::SaveConfig) {}

    Kind kind;
    Session session;  // for OpenAndRun and Open
};

struct ViewContext {
    Config& config;                  // tabs remember their session, then push SaveConfig
    std::vector<AppAction>& actions;  // empty at the start of every frame
    TextureId logo = nullptr;
    Palette palette;
    bool keyboard_enabled = true;  // no application dialog is pending
};

class Tab {
public:
    virtual ~Tab() = default;

    virtual std::string title() const = 0;
    // The tab's kind, paths and rules; the home tab has none.
    virtual std::optional<Session> session() const = 0;
    // Draws the tab into the central panel for this frame.
    virtual void ui(GuiContext& gui, ViewContext& ctx) = 0;
    virtual bool has_unsaved_changes() const { return false; }
    // Saves what is unsaved; a cancelled save dialog counts as success.
    virtual Result<void> save_pending(GuiContext& /*gui*/) { return {}; }
    virtual bool is_busy() const { return false; }
    virtual bool file_operation_running() const { return false; }
};

// The application's pending dialog; at most one, a new one replaces it.
namespace modal {
struct ConfirmCloseTab {
    std::size_t index = 0;
};
struct ConfirmExit {};
struct SaveSession {
    std::string name;
};
struct Help {};
struct About {};
struct Preferences {};
struct Message {
    std::string title;
    std::string text;
};
}  // namespace modal

using Modal = std::variant<modal::ConfirmCloseTab, modal::ConfirmExit, modal::SaveSession, modal::Help,
                           modal::About, modal::Preferences, modal::Message>;

}  // namespace miravel
