#pragma once
// The log of the folder tabs: every line stamped with the local time.

#include <string>
#include <string_view>
#include <vector>

namespace miravel {

// Appends "{}  {}": the local time as "%H:%M:%S", two spaces, the text.
void push_log_line(std::vector<std::string>& log, std::string text);
void push_log_text(std::vector<std::string>& log, std::string_view text);

// The line as it is appended at `time` ("%H:%M:%S").
std::string stamped_log_line(std::string_view time, std::string_view text);

}  // namespace miravel
