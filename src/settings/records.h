#pragma once
// The plain settings records. Header only, so the engine can use the rules
// without depending on the JSON form or the settings store.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace miravel {

enum class SessionKind : std::uint8_t { Folder, FolderMerge, FolderSync, Text, TextMerge, Hex, Table, Picture, TextEdit };
enum class SyncMode : std::uint8_t { UpdateLeft, UpdateRight, UpdateBoth, MirrorLeft, MirrorRight };
enum class ContentMode : std::uint8_t { Crc, Binary, Rules };
enum class Alignment : std::uint8_t { Patience, Myers };

inline constexpr int kSessionKindCount = 9;

// Text comparison rules; true means that kind of difference counts.
struct Importance {
    bool leading_ws = true;
    bool embedded_ws = true;
    bool trailing_ws = true;
    bool case_ = true;  // "case" in config.json
    bool line_endings = false;
    bool orphan_lines_always = false;
    Alignment alignment = Alignment::Patience;

    bool operator==(const Importance&) const = default;
};

// Folder comparison rules.
struct Options {
    bool compare_size = true;
    bool compare_time = true;
    std::int64_t tolerance_secs = 2;
    bool ignore_dst = false;
    bool ignore_timezone = false;
    bool compare_case = false;
    bool compare_content = false;
    ContentMode content_mode = ContentMode::Binary;
    bool content_overrides = true;
    std::string filters = "*.*";
    Importance text_rules;

    bool operator==(const Options&) const = default;
};

struct Session {
    std::string name;
    SessionKind kind = SessionKind::Folder;
    std::vector<std::string> paths;
    std::string output;
    std::optional<Options> folder;
    std::optional<Importance> text;
    std::optional<SyncMode> sync_mode;

    bool operator==(const Session&) const = default;
};

struct Config {
    bool dark = false;
    float zoom = 1.0f;
    bool use_trash = true;
    std::vector<Session> sessions;
    std::vector<Session> recent;

    bool operator==(const Config&) const = default;
};

}  // namespace miravel
