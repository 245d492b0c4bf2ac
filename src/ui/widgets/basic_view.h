#pragma once
// The plain body shared by the tabs that do not have their full view yet:
// the kind, the paths of the session and the outcome of the start.

#include <string>
#include <vector>

#include "ui/shell/theme.h"

namespace miravel {

struct BasicViewRow {
    const char* label;
    std::string path;
};

struct BasicOutcome {
    std::string text;  // empty while nothing was started
    bool error = false;
};

void basic_view_ui(const Palette& palette, const char* heading, const std::vector<BasicViewRow>& rows,
                   const BasicOutcome& outcome);

}  // namespace miravel
