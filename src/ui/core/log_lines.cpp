/*
 * Stamps log text with a time and appends it to the caller's list.
 */
#include "ui/core/log_lines.h"

#include "engine/errortext.h"

namespace miravel {

std::string stamped_log_line(std::string_view time, std::string_view text) {
    std::string line;
    // The 2 is for the spaces: time "12:34:56" and text "Done" need 8 + 2 + 4 = 14.
    line.reserve(time.size() + 2 + text.size());
    line.append(time).append("  ").append(text);
    return line;
}

void push_log_line(std::vector<std::string>& log, std::string text) {
    log.push_back(stamped_log_line(clock_time_text(), text));
}

void push_log_text(std::vector<std::string>& log, std::string_view text) {
    log.push_back(stamped_log_line(clock_time_text(), text));
}

}  // namespace miravel
