// Normalised paths and whether two paths are the same item or nested.
#include <string_view>
#include <vector>

#include "engine/fileops.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace miravel {

namespace {

// Components of a path, without empty and "." ones.
std::vector<std::string_view> components(std::string_view p) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < p.size()) {
        std::size_t j = p.find(kPathSeparator, i);
        if (j == std::string_view::npos) j = p.size();
        std::string_view c = p.substr(i, j - i);
        if (!c.empty() && c != ".") out.push_back(c);
        i = j + 1;
    }
    return out;
}

bool starts_with_components(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
    if (b.size() > a.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The same folder can be reached by two canonical paths (a bind mount): then
// `inner` or one of its ancestors is the very item `outer` names.
bool is_inside_by_identity(const std::string& inner, const std::string& outer) {
    auto target = file_metadata(outer);
    if (!target) return false;
    std::string current = inner;
    for (;;) {
        if (auto m = file_metadata(current); m && m->device == target->device && m->inode == target->inode)
            return true;
        std::string parent = path_parent(current);
        if (parent == current) return false;
        current = std::move(parent);
    }
}

}  // namespace

std::string normalize_path(const std::string& path) {
    if (path.empty()) return path;
    const std::string absolute = path_absolute(path);
    if (auto c = canonical_path(absolute)) return std::move(*c);
    if (!path_is_absolute(absolute)) return path;  // the working folder is unknown

    std::vector<std::string_view> all = components(absolute);
    // Drop components from the end until an ancestor resolves.
    for (std::size_t keep = all.size(); keep-- > 0;) {
        if (all[keep] == "..") return path;  // a component without a name
        std::string ancestor = "/";
        for (std::size_t i = 0; i < keep; ++i) ancestor = path_join(ancestor, all[i]);
        auto c = canonical_path(ancestor);
        if (!c) continue;
        std::string out = std::move(*c);
        for (std::size_t i = keep; i < all.size(); ++i) {
            if (all[i] == "..") return path;
            out = path_join(out, all[i]);
        }
        return out;
    }
    return path;
}

bool is_same_or_inside(const std::string& a, const std::string& b) {
    const std::string na = normalize_path(a);
    const std::string nb = normalize_path(b);
    const auto ca = components(na);
    const auto cb = components(nb);
    if (starts_with_components(ca, cb) || starts_with_components(cb, ca)) return true;
    return is_inside_by_identity(na, nb) || is_inside_by_identity(nb, na);
}

}  // namespace miravel
