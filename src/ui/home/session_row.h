#pragma once
// One saved or recent session as a full-width row of the home tab's lists.

#include <string>
#include <string_view>
#include <vector>

#include "settings/records.h"
#include "ui/core/tab.h"

namespace miravel {

inline constexpr float kSessionRowHeight = 24.0f;

// The row's tooltip: the kind's label, then every path slot on a line of its
// own (empty ones too); the output is not shown.
std::string session_row_tooltip(const Session& session);

// Draws the row, highlighted when selected. True when it was clicked in this
// frame; a double click also pushes OpenAndRun with a copy of the session.
// The caller gives the row its identity (an id scope) when texts may repeat.
bool session_row(std::vector<AppAction>& actions, const Session& session, std::string_view text, bool selected);

}  // namespace miravel
