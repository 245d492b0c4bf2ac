/*
 * Turns a list of paths into a session and a session into the text a tab shows. A path list is
 * first given a kind, by the file system, the number of paths, the extensions and at last the
 * leading bytes; that kind then decides how many slots the session gets. One table, read by the
 * kind's number, supplies both labels and slot counts. The titles are derived from the filled
 * slots on each call, so nothing has to be kept in step when a path changes.
 */
#include "ui/core/sessions.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "engine/unicode.h"
#include "engine/utf8.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace miravel {

namespace {

struct KindInfo {
    const char* label;
    std::size_t slots;
};

// Read by the numeric value of SessionKind, so the rows must keep the enum's order. A row too few
// still compiles and leaves a null label and zero slots at the end.
constexpr std::array<KindInfo, kSessionKindCount> kKinds = {{
    {"Comparar pastas", 2},
    {"Mesclar pastas", 3},
    {"Sincronizar pastas", 2},
    {"Comparar texto", 2},
    {"Mesclar texto", 3},
    {"Comparar binários", 2},
    {"Comparar tabelas", 2},
    {"Comparar imagens", 2},
    {"Editor de texto", 1},
}};

constexpr std::size_t kBinaryProbeBytes = 8192;

// The extension is lowered before the comparison, so "Foto.PNG" matches "png" and the lists must
// be in lower case. A name whose only dot comes first, such as ".csv", has no extension.
bool has_extension_in(const std::string& path, std::initializer_list<const char*> extensions) {
    std::string name = path_file_name(path);
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string ext = to_lower_unicode(name.substr(dot + 1));
    return std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return ext == e; });
}

bool is_picture_path(const std::string& path) {
    return has_extension_in(path, {"png", "jpg", "jpeg", "bmp", "gif", "webp", "tif", "tiff", "ico"});
}

bool is_table_path(const std::string& path) { return has_extension_in(path, {"csv", "tsv"}); }

bool is_folder(const std::string& path) {
    auto meta = file_metadata(path);
    return meta.ok() && meta->is_dir;
}

// A zero byte in the first block marks a file as binary. UTF-16 text is full of zero bytes, so its
// byte order mark is tested first. A file that can't be opened or read counts as not binary.
bool looks_binary(const std::string& path) {
    auto file = InputFile::open(path);
    if (!file) return false;
    std::vector<std::uint8_t> buffer(kBinaryProbeBytes);
    auto got = file->read(buffer.data(), buffer.size());
    std::size_t n = got.ok() ? *got : 0;
    if (n >= 2 && ((buffer[0] == 0xFF && buffer[1] == 0xFE) || (buffer[0] == 0xFE && buffer[1] == 0xFF)))
        return false;
    // The search ends at n: the unread rest of the buffer is zero-filled and would match.
    return std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n), 0) !=
           buffer.begin() + static_cast<std::ptrdiff_t>(n);
}

}  // namespace

const char* kind_label(SessionKind kind) { return kKinds[static_cast<std::size_t>(kind)].label; }

std::size_t kind_slot_count(SessionKind kind) { return kKinds[static_cast<std::size_t>(kind)].slots; }

// Empty paths are skipped, so a name's index need not be its slot's index.
std::vector<std::string> path_display_names(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const auto& p : paths) {
        if (p.empty()) continue;
        std::string name = path_file_name(p);
        names.push_back(name.empty() ? p : utf8_lossy(name));
    }
    return names;
}

std::string session_title(const Session& session) {
    auto names = path_display_names(session.paths);
    if (names.empty()) return kind_label(session.kind);
    // "a/x.txt" and "b/x.txt" give "x.txt" once. Of three names only the outer two are compared
    // and shown.
    if (names.size() == 1 || names.front() == names.back()) return names.front();
    return fmt::format("{} ↔ {}", names.front(), names.back());
}

const std::string& session_slot(const Session& session, std::size_t i) {
    static const std::string empty;
    return i < session.paths.size() ? session.paths[i] : empty;
}

std::string named_view_title(const Session& session, const char* word) {
    if (!session.name.empty()) return session.name;
    std::string title = session_title(session);
    if (!word) return title;
    return fmt::format("{} {}", word, title);
}

Session session_for_kind(SessionKind kind) {
    Session s;
    s.kind = kind;
    s.paths.assign(kind_slot_count(kind), std::string());
    return s;
}

// The order of the tests matters: a folder is settled before any extension or content is looked
// at, and files are read only when everything cheaper has failed. One folder among the paths is
// enough.
SessionKind detect_session_kind(const std::vector<std::string>& paths) {
    for (const auto& p : paths) {
        if (is_folder(p)) return paths.size() > 2 ? SessionKind::FolderMerge : SessionKind::Folder;
    }
    if (paths.size() > 2) return SessionKind::TextMerge;
    if (paths.size() == 1) return SessionKind::TextEdit;
    // Every path must match: "a.png" with "b.txt" falls through to the later tests.
    if (std::all_of(paths.begin(), paths.end(), is_picture_path)) return SessionKind::Picture;
    if (std::all_of(paths.begin(), paths.end(), is_table_path)) return SessionKind::Table;
    for (const auto& p : paths) {
        if (looks_binary(p)) return SessionKind::Hex;
    }
    return SessionKind::Text;
}

Session session_from_paths(const std::vector<std::string>& paths) {
    Session s = session_for_kind(detect_session_kind(paths));
    // Bounded by both sizes: a single folder leaves the second slot empty, and of five files the
    // first three fill slots, the fourth becomes the output and the fifth is dropped.
    for (std::size_t i = 0; i < s.paths.size() && i < paths.size(); ++i) s.paths[i] = paths[i];
    if (paths.size() > 3) s.output = paths[3];
    return s;
}

std::optional<std::string> path_not_text_message(std::string_view path) {
    if (is_valid_utf8(path)) return std::nullopt;
    return fmt::format("Caminho com caracteres inválidos (não é UTF-8): {}", utf8_lossy(path));
}

}  // namespace miravel
