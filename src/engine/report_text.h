#pragma once
// The report of a text comparison: HTML or plain text.

#include <string>
#include <string_view>
#include <vector>

#include "engine/textdiff.h"
#include "engine/textfile.h"

namespace miravel {

// HTML for "html", plain text for anything else. The titles are the paths
// as the view shows them.
std::string write_text_report(const std::vector<TextRow>& rows, const LineList& left,
                              const LineList& right, std::string_view left_title,
                              std::string_view right_title, std::string_view extension);

}  // namespace miravel
