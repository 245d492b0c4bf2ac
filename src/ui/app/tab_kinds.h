#pragma once
// How each kind of session becomes a tab: one table, one entry per kind.

#include <memory>

#include "platform/gui_context.h"
#include "settings/records.h"
#include "ui/core/tab.h"

namespace miravel {

// The tab of a session's kind, built with the fields its kind gives it and,
// when `start` is set, started by the kind's start operation.
std::unique_ptr<Tab> make_tab(Session session, bool start, GuiContext& gui);

// Whether the kind's tab can be built and started with nothing of the window
// but its repaint handle, and without the toolkit (on another thread):
// every kind but the picture comparison, which makes textures when it loads.
bool starts_without_window(SessionKind kind);

}  // namespace miravel
