#pragma once
// The command line: options, paths and the launch session.

#include <optional>
#include <string>
#include <vector>

#include "settings/records.h"

namespace miravel {

inline constexpr const char* kVersion = "0.1.0";
inline constexpr const char* kAppName = "Miravel";
inline constexpr const char* kAppId = "miravel";

struct StartupRequest {
    std::optional<Session> launch;         // the tab to open at start
    std::optional<std::string> screenshot;  // as typed; present means screenshot mode
    std::optional<bool> theme;             // true for dark
};

// What the command line asks for: run the window, or answer and end.
struct CommandLine {
    enum class Outcome { Run, Help, Version, Error };
    Outcome outcome = Outcome::Run;
    StartupRequest request;  // for Run
    std::string message;     // for Error: the message without the usage
};

// The usage text: 15 lines without a final line feed.
const std::string& usage_text();

// `args` are the arguments after the program path.
CommandLine parse_command_line(const std::vector<std::string>& args);

// The text written to the standard output (Help, Version) or standard error
// (Error), and the exit code, for an outcome other than Run.
std::string command_line_answer(const CommandLine& cl);
int command_line_exit_code(const CommandLine& cl);

}  // namespace miravel
