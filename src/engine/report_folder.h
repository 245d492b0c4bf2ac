#pragma once
// The report of a folder comparison: HTML, CSV or plain text.

#include <string>
#include <string_view>
#include <vector>

#include "engine/folder.h"

namespace miravel {

// The nodes below `node` in pre-order; with `differences_only`, a child
// whose subtree is all Same is left out with everything below it.
void report_rows(const CompareNode& node, bool differences_only, std::vector<const CompareNode*>& rows);

// HTML for "html", CSV for "csv", plain text for anything else.
std::string write_folder_report(const FolderComparison& comparison, std::string_view extension,
                                bool differences_only);

}  // namespace miravel
