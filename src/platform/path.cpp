/*
 * Takes paths apart and joins them purely as text; the one outside input is the working folder,
 * which path_absolute puts before a relative path. Trailing separators are trimmed before a path
 * is split, so "a/b/" and "a/b" give the same parts.
 */
#include "platform/path.h"

#include "platform/fs.h"

namespace miravel {

namespace {

std::string_view trim_trailing_separators(std::string_view p) {
    while (p.size() > 1 && p.back() == kPathSeparator) p.remove_suffix(1);
    // The last character is kept, so "///" becomes "/" and not an empty path.
    return p;
}

}  // namespace

std::string path_file_name(std::string_view path) {
    std::string_view p = trim_trailing_separators(path);
    if (p.empty() || p == "/") return {};
    auto slash = p.rfind(kPathSeparator);
    std::string_view name = slash == std::string_view::npos ? p : p.substr(slash + 1);
    if (name == "..") return {};
    return std::string(name);
}

std::string path_parent(std::string_view path) {
    std::string_view p = trim_trailing_separators(path);
    auto slash = p.rfind(kPathSeparator);
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    // Trimmed a second time for doubled separators: "a//b" is cut to "a/" and then to "a".
    return std::string(trim_trailing_separators(p.substr(0, slash)));
}

std::string path_join(std::string_view base, std::string_view relative) {
    if (relative.empty()) return std::string(base);
    if (base.empty()) return std::string(relative);
    std::string out(base);
    // One separator ends up between the parts: "a/" with "/b" gives "a/b".
    if (out.back() != kPathSeparator) out.push_back(kPathSeparator);
    while (!relative.empty() && relative.front() == kPathSeparator) relative.remove_prefix(1);
    out.append(relative);
    return out;
}

bool path_is_absolute(std::string_view path) { return !path.empty() && path.front() == kPathSeparator; }

std::string path_absolute(std::string_view path) {
    if (path_is_absolute(path)) return std::string(path);
    return path_join(current_directory(), path);
}

std::string path_extension(std::string_view path) {
    std::string name = path_file_name(path);
    auto dot = name.rfind('.');
    // A leading dot marks a hidden name, not an extension: ".profile" gives nothing, "a.tar.gz"
    // gives "gz".
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

}  // namespace miravel
