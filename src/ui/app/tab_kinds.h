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

}  // namespace miravel
