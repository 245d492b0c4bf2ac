#pragma once
// Carrying out plans: copies through a temporary file, deletions to the trash
// or for good, folder creation, and removal of folders that became empty.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/job_control.h"
#include "engine/plan_op.h"
#include "platform/result.h"

namespace miravel {

struct PlanOutcome {
    std::vector<std::string> errors;  // one per failed operation, in plan order
    std::vector<std::string> notes;   // folders kept because they still held items
    std::uint64_t done = 0;           // operations that succeeded, kept folders included
    bool cancelled = false;
};

// Runs on a worker thread. `permanent` is the inverse of the trash setting.
// `progress` grows by one after every operation attempted.
PlanOutcome execute_plan(const std::vector<PlanOp>& ops, bool permanent, JobControl& control,
                         std::atomic<std::uint64_t>& progress);

// Copies a file (or a link, as a link) over `destination` through a temporary
// item beside it; keeps the source's exact last-write time and mode. The
// replaced destination goes to the trash unless `permanent`. On failure the
// destination is as it was and no temporary item is left. The source is read
// without following a link in the `source_levels` folders above it, so an
// item of a chosen folder is never read from outside that folder.
Result<void> copy_item(const std::string& source, const std::string& destination, bool permanent,
                       std::size_t source_levels = 0);

// Removes a file or a link (the link itself, never what it points to). A
// failure to trash never falls back to a permanent deletion.
Result<void> remove_item(const std::string& path, bool permanent);

// Removes a folder for good only when it is empty: true when removed, false
// when kept because it still holds something.
Result<bool> remove_empty_folder(const std::string& path);

// Whether the two paths name the same item or one lies inside the other,
// after normalising both. Names are compared exactly (Linux names are
// case-sensitive); the same folder reached by two paths counts as the same.
bool is_same_or_inside(const std::string& a, const std::string& b);

// The canonical absolute path; a path that does not exist yet is resolved
// through its nearest existing ancestor. Unresolvable: the path as given.
std::string normalize_path(const std::string& path);

// Refuses an item with a link among the folders between its side's root and
// itself (given its path and its path relative to that root): writing or
// deleting below such a link would act outside the chosen folder. A scan
// never enters links, so this only meets folders replaced since the scan.
Result<void> check_no_link_above(const std::string& item_path, const std::string& rel_path);
// The same check on the side an operation reads from.
Result<void> check_no_link_above_source(const std::string& item_path, const std::string& rel_path);

// The number of folders between a side's root and the item at `rel_path`.
std::size_t folder_levels(const std::string& rel_path);

}  // namespace miravel
