#pragma once
// Functions on sessions and kinds shared by the application and every tab.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/records.h"

namespace miravel {

// "Comparar pastas", "Mesclar pastas", ...
const char* kind_label(SessionKind kind);
// 2, 3, 2, 2, 3, 2, 2, 2, 1 in SessionKind order.
std::size_t kind_slot_count(SessionKind kind);

// The display name of each non-empty path: its last component, or the whole
// text for a root or a path ending in "..".
std::vector<std::string> path_display_names(const std::vector<std::string>& paths);

// The default title of a tab: one name, or the first and last joined by " ↔ ";
// the kind's label when no path is filled.
std::string session_title(const Session& session);

// An empty session of a kind, with the kind's number of path slots.
Session session_for_kind(SessionKind kind);

// The kind a list of paths calls for, looking at the file system.
SessionKind detect_session_kind(const std::vector<std::string>& paths);

// Slot i of a session's paths; a missing slot is an empty text.
const std::string& session_slot(const Session& session, std::size_t i);

// The title of the views that show a session's name: the name when it is
// set, else the default title, after `word` (such as "Mesclar") when given,
// also before a kind's label ("Mesclar Mesclar pastas", "Mesclar Mesclar texto").
std::string named_view_title(const Session& session, const char* word = nullptr);

// A session of the detected kind with the paths in its slots (and the fourth
// path as output), byte for byte: callers refuse paths that are not text
// first (path_not_text_message).
Session session_from_paths(const std::vector<std::string>& paths);

// A session holds text, and a path that is not UTF-8 could only be kept under
// a look-alike name (U+FFFD for its bad bytes), which may be another file:
// such a path is refused with this message, naming it in its display form.
// Nothing for a path that is text.
std::optional<std::string> path_not_text_message(std::string_view path);

}  // namespace miravel
