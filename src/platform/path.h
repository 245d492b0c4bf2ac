#pragma once
// Path texts on Linux: "/" is the only separator.

#include <string>
#include <string_view>

namespace miravel {

inline constexpr char kPathSeparator = '/';

// The final component; empty for a root, for "" and for a path ending in "..".
std::string path_file_name(std::string_view path);
// The folder that holds the final component; "." when the path has none.
std::string path_parent(std::string_view path);
// `base` joined with a relative path.
std::string path_join(std::string_view base, std::string_view relative);
bool path_is_absolute(std::string_view path);
// An absolute form of the path (against the working folder), without
// resolving links and without touching the disk.
std::string path_absolute(std::string_view path);
// The extension after the last "." of the file name, without the point.
std::string path_extension(std::string_view path);

}  // namespace miravel
