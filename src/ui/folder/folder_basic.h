#pragma once
// The comparison job and its one-line summary as the synchronisation tab
// still uses them until its own full view.

#include <optional>

#include "engine/folder.h"
#include "platform/gui_context.h"
#include "ui/shell/job_bodies.h"
#include "ui/widgets/basic_view.h"

namespace miravel {

// Starts the comparison job, cancelling the one it replaces.
void restart_folder_compare(std::optional<FolderCompareSlot>& job, GuiContext& gui, FolderCompareInputs in);
void poll_folder_compare(std::optional<FolderCompareSlot>& job, GuiContext& gui,
                         std::optional<FolderComparison>& result, BasicOutcome& outcome);
BasicOutcome folder_outcome(const std::optional<FolderCompareSlot>& job, const BasicOutcome& outcome);

}  // namespace miravel
