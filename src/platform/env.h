#pragma once
// Reading the process environment.

#include <optional>
#include <string>

namespace miravel {

// The value of an environment variable; none when it is not set. A variable
// set to an empty text gives an empty text.
std::optional<std::string> env_var(const std::string& name);

}  // namespace miravel
