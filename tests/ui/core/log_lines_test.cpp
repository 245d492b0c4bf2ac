/*
 * Checks that log lines begin with an HH:MM:SS time and two spaces, whether the time is passed in
 * or taken when the line is pushed.
 */
#include "ui/core/log_lines.h"

#include <gtest/gtest.h>

#include <regex>

namespace miravel {
namespace {

TEST(LogLines, StampedWithTheLocalTimeAndTwoSpaces) {
    EXPECT_EQ(stamped_log_line("09:05:01", "Comparando a ↔ b"), "09:05:01  Comparando a ↔ b");
    std::vector<std::string> log;
    push_log_line(log, "ERRO: x");
    push_log_text(log, "Não há nada para copiar");
    ASSERT_EQ(log.size(), 2u);
    const std::regex stamped(R"(^\d\d:\d\d:\d\d  .+$)");
    EXPECT_TRUE(std::regex_match(log[0], stamped)) << log[0];
    // The time varies, so just the tail is compared.
    EXPECT_TRUE(log[1].ends_with("  Não há nada para copiar")) << log[1];
}

}  // namespace
}  // namespace miravel
