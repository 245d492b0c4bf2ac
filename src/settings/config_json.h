#pragma once
// The config.json form of the settings: the exact bytes written, and a strict
// reader that accepts both the object and the positional form of records.

#include <string>
#include <string_view>

#include "platform/fs.h"
#include "platform/result.h"
#include "settings/records.h"

namespace miravel {

// Two-space pretty JSON, every key present, no newline after the last brace.
std::string write_config_json(const Config& config);

// The whole input must be one JSON value with optional whitespace around it.
// The error text is the reader's own and is not meant for the user.
Result<Config> read_config_json(std::string_view bytes);
inline Result<Config> read_config_json(const Bytes& bytes) {
    return read_config_json(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace miravel
