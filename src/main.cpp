/*
 * Parses the arguments, then either prints an answer and returns its exit code, or runs the window
 * and ends the process with the window's code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "platform/process_end.h"
#include "platform/process_memory.h"
#include "ui/app/cmdline.h"
#include "ui/app/startup.h"

int main(int argc, char** argv) {
    miravel::release_large_blocks_at_once();
    // Leaves out the program name; with argc at 0 the range is empty instead of starting past its
    // end.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    miravel::CommandLine cl = miravel::parse_command_line(args);
    if (cl.outcome != miravel::CommandLine::Outcome::Run) {
        std::string text = miravel::command_line_answer(cl);
        std::fputs(text.c_str(), cl.outcome == miravel::CommandLine::Outcome::Error ? stderr : stdout);
        return miravel::command_line_exit_code(cl);
    }
    int code = miravel::start_window(std::move(cl.request));
    // Workers of closed tabs may still be running; nothing is left to save.
    miravel::end_process_now(code);
}
