/*
 * Copies the variable's value, so later changes to the environment do not affect it.
 */
#include "platform/env.h"

#include <cstdlib>

namespace miravel {

std::optional<std::string> env_var(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace miravel
