#pragma once
// Whole-file writes through a temporary file beside the target.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io_error.h"

namespace miravel {

inline constexpr std::string_view kTempSuffix = ".miravel-tmp";

// ".{name}.{pid}-{nanoseconds}.miravel-tmp" in the target's folder.
std::string temp_file_path(const std::string& target);

// Writes `size` bytes as the new content of `target`; on any failure the
// target keeps its old content and no temporary file is left. The file keeps
// the old one's permission bits, or gets `mode` when one is given.
IoResult<void> save_file_atomic(const std::string& target, const void* data, std::size_t size,
                                std::optional<std::uint32_t> mode = std::nullopt);
inline IoResult<void> save_file_atomic(const std::string& target, std::string_view bytes) {
    return save_file_atomic(target, bytes.data(), bytes.size());
}

// "Não foi possível copiar {} para {}: {}".
std::string io_error_text_for_path(const std::string& source, const std::string& destination,
                                   const IoError& error);

// Removes the temporary file (ignoring a failure) and words the copy error.
std::string discard_temp_with_error(const std::string& temp, const std::string& source,
                                    const std::string& destination, const IoError& error);

}  // namespace miravel
