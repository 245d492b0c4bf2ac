/*
 * Checks that env_var keeps an empty variable apart from an unset one, and that spaces and
 * non-ASCII bytes come through unchanged.
 */
#include "platform/env.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace miravel {
namespace {

TEST(EnvVar, SetEmptyAndUnset) {
    const char* name = "MIRAVEL_ENV_TEST_VARIABLE";
    ::setenv(name, "/um/caminho com espaço", 1);
    EXPECT_EQ(env_var(name), "/um/caminho com espaço");
    ::setenv(name, "", 1);
    EXPECT_EQ(env_var(name), "");
    ::unsetenv(name);
    EXPECT_EQ(env_var(name), std::nullopt);
}

}  // namespace
}  // namespace miravel
