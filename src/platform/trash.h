#pragma once
// The user's trash (the freedesktop.org Trash, through GIO).

#include <string>

#include "platform/result.h"

namespace miravel {

// Moves one file, link or folder to the trash; a link goes there itself, not
// what it points to. Success means the item is gone from its folder; on
// failure it stays where it was and the error is the trash facility's own
// description.
Result<void> move_to_trash(const std::string& path);

}  // namespace miravel
