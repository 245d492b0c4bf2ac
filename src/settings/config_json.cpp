/*
 * Turns a Config into indented JSON text and reads it back. Writing appends to one string through
 * JsonWriter, whose callers give keys and values in order while it places commas and line breaks.
 * Reading pulls parser events one by one through RecordReader: a reader method looks at the next
 * event, takes it if the kind fits, and otherwise notes an error and returns false, which stops
 * the callers above it. The enum name tables serve both directions. Apart from a session's kind, a
 * key missing from an object leaves its field as it was.
 */
#include "settings/config_json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/utf8.h"
#include "settings/json_pull.h"

namespace miravel {

namespace {

using Names = std::span<const std::string_view>;

// A name's position in these tables is the numeric value of its enumerator: writing looks the name
// up by value and reading casts the position back. Changing the order here or in the enum alone
// would attach names to the wrong values.
constexpr std::array<std::string_view, 9> kSessionKindNames = {
    "Folder", "FolderMerge", "FolderSync", "Text", "TextMerge", "Hex", "Table", "Picture", "TextEdit"};
constexpr std::array<std::string_view, 5> kSyncModeNames = {"UpdateLeft", "UpdateRight", "UpdateBoth", "MirrorLeft",
                                                            "MirrorRight"};
constexpr std::array<std::string_view, 3> kContentModeNames = {"Crc", "Binary", "Rules"};
constexpr std::array<std::string_view, 2> kAlignmentNames = {"Patience", "Myers"};

// A key's position is the number its record's reader switches on, and the place of the field when
// the record comes as an array. The last key falls into the switch's default branch, so adding a
// key at the end means giving the old last one a case of its own.
constexpr std::array<std::string_view, 5> kConfigKeys = {"dark", "zoom", "use_trash", "sessions", "recent"};
constexpr std::array<std::string_view, 7> kSessionKeys = {"name",   "kind", "paths",    "output",
                                                          "folder", "text", "sync_mode"};
constexpr std::array<std::string_view, 11> kOptionsKeys = {
    "compare_size",    "compare_time", "tolerance_secs",    "ignore_dst", "ignore_timezone", "compare_case",
    "compare_content", "content_mode", "content_overrides", "filters",    "text_rules"};
constexpr std::array<std::string_view, 7> kImportanceKeys = {
    "leading_ws", "embedded_ws", "trailing_ws", "case", "line_endings", "orphan_lines_always", "alignment"};

// A value outside the table gives the first name rather than reading past the end; for
// kAlignmentNames, 5 would give Patience. A negative value becomes a huge index and ends the same
// way.
template <class E, std::size_t N>
std::string_view enum_name(E value, const std::array<std::string_view, N>& names) {
    auto index = static_cast<std::size_t>(value);
    return index < N ? names[index] : names[0];
}

// ---------------------------------------------------------------- writing

class JsonWriter {
public:
    std::string take() { return std::move(out_); }

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    // Returns the writer so that the value can follow in the same expression. Exactly one value
    // has to come next, and a container must be open, since the member bookkeeping looks at the
    // innermost one.
    JsonWriter& key(std::string_view name) {
        member();
        string(name);
        out_ += ": ";
        return *this;
    }
    JsonWriter& element() {
        member();
        return *this;
    }

    void null() { out_ += "null"; }
    void boolean(bool b) { out_ += b ? "true" : "false"; }
    void integer(std::int64_t n) { out_ += fmt::format("{}", n); }
    void raw(std::string_view text) { out_ += text; }

    void string(std::string_view text) {
        // JSON cannot hold bytes that are not UTF-8 (a Linux file name may
        // have them); writing them raw would make the whole file unreadable.
        std::string lossy;
        if (!is_valid_utf8(text)) {
            // The view is pointed at the replacement, which is declared outside this block so that
            // it lives through the loop below.
            lossy = utf8_lossy(text);
            text = lossy;
        }
        out_ += '"';
        for (char c : text) {
            switch (c) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '\b': out_ += "\\b"; break;
                case '\f': out_ += "\\f"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20)
                        out_ += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
                    else
                        out_ += c;
            }
        }
        out_ += '"';
    }

private:
    std::string out_;
    std::vector<bool> has_members_;  // one entry per open container

    void open(char bracket) {
        out_ += bracket;
        has_members_.push_back(false);
    }
    void close(char bracket) {
        // The container is popped before the line break, so the bracket lines up with the line
        // that opened it. An empty container gets no break and comes out as {} or [].
        bool had = has_members_.back();
        has_members_.pop_back();
        if (had) newline();
        out_ += bracket;
    }
    void member() {
        if (has_members_.back()) out_ += ',';
        has_members_.back() = true;
        newline();
    }
    void newline() {
        out_ += '\n';
        // Two spaces per open container: a session's keys, inside the config, the list and the
        // session, are indented by 6.
        out_.append(has_members_.size() * 2, ' ');
    }
};

// The shortest text that reads back to the same float, "1.0" rather than "1".
std::string zoom_text(float zoom) {
    // A zoom that is not finite has no JSON form; store the default instead.
    if (!std::isfinite(zoom)) zoom = Config{}.zoom;
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, zoom);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // to_chars writes 1 for 1.0f, which gets .0 added; 1.25 and forms with an exponent such as
    // 1e+20 are left alone, as adding to them would break the number.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

void write_importance(JsonWriter& w, const Importance& imp) {
    w.begin_object();
    w.key("leading_ws").boolean(imp.leading_ws);
    w.key("embedded_ws").boolean(imp.embedded_ws);
    w.key("trailing_ws").boolean(imp.trailing_ws);
    w.key("case").boolean(imp.case_);
    w.key("line_endings").boolean(imp.line_endings);
    w.key("orphan_lines_always").boolean(imp.orphan_lines_always);
    w.key("alignment").string(enum_name(imp.alignment, kAlignmentNames));
    w.end_object();
}

void write_options(JsonWriter& w, const Options& o) {
    w.begin_object();
    w.key("compare_size").boolean(o.compare_size);
    w.key("compare_time").boolean(o.compare_time);
    w.key("tolerance_secs").integer(o.tolerance_secs);
    w.key("ignore_dst").boolean(o.ignore_dst);
    w.key("ignore_timezone").boolean(o.ignore_timezone);
    w.key("compare_case").boolean(o.compare_case);
    w.key("compare_content").boolean(o.compare_content);
    w.key("content_mode").string(enum_name(o.content_mode, kContentModeNames));
    w.key("content_overrides").boolean(o.content_overrides);
    w.key("filters").string(o.filters);
    write_importance(w.key("text_rules"), o.text_rules);
    w.end_object();
}

void write_session(JsonWriter& w, const Session& s) {
    w.begin_object();
    w.key("name").string(s.name);
    w.key("kind").string(enum_name(s.kind, kSessionKindNames));
    w.key("paths");
    w.begin_array();
    for (const auto& p : s.paths) w.element().string(p);
    w.end_array();
    w.key("output").string(s.output);
    w.key("folder");
    // An absent part is written as null, not left out; the optional reader turns null back into
    // absent.
    if (s.folder) write_options(w, *s.folder);
    else w.null();
    w.key("text");
    if (s.text) write_importance(w, *s.text);
    else w.null();
    w.key("sync_mode");
    if (s.sync_mode) w.string(enum_name(*s.sync_mode, kSyncModeNames));
    else w.null();
    w.end_object();
}

void write_sessions(JsonWriter& w, const std::vector<Session>& list) {
    w.begin_array();
    for (const auto& s : list) write_session(w.element(), s);
    w.end_array();
}

// ---------------------------------------------------------------- reading

// Records are read straight from the parser's events, so nothing but the
// records themselves is kept; unknown values of any depth are skipped
// without recursion.
class RecordReader {
public:
    explicit RecordReader(std::string_view input) : json_(input) {}

    // The parser's complaint comes first: a record error after it is only
    // its consequence.
    std::string error() const { return json_.error().empty() ? error_ : json_.error(); }

    // Fields are filled as they are read, so a false result can leave c half changed. Nothing but
    // the end of the input may follow the record; trailing content makes the result false.
    bool config(Config& c) {
        bool ok = record("Config", kConfigKeys, 0, std::nullopt, [&](std::size_t field) {
            switch (field) {
                case 0: return boolean(c.dark);
                case 1: return zoom(c.zoom);
                case 2: return boolean(c.use_trash);
                case 3: return sessions(c.sessions);
                default: return sessions(c.recent);
            }
        });
        return ok && json_.take().kind == Kind::End;
    }

private:
    JsonPull json_;
    std::string error_;

    using Kind = JsonEvent::Kind;

    const JsonEvent& peek() const { return json_.peek(); }
    JsonEvent take() { return json_.take(); }
    // The first message is kept, as it comes from the innermost reader that failed. The result is
    // false so that a reader can return it directly.
    bool fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }
    bool invalid_type(std::string_view expected) { return fail(fmt::format("invalid type: expected {}", expected)); }

    // Counts open containers instead of calling itself. For {"a":[1]} the depth goes 1, 1, 2, 2,
    // 1, 0 and the loop ends; a plain value ends it after one event. End and Error stop it too, so
    // cut-off input cannot keep it running.
    void skip_value() {
        int depth = 0;
        do {
            Kind k = take().kind;
            if (k == Kind::BeginObject || k == Kind::BeginArray) ++depth;
            else if (k == Kind::EndObject || k == Kind::EndArray) --depth;
            else if (k == Kind::End || k == Kind::Error) return;
        } while (depth > 0);
    }

    // A record as an object (keys in any order, unknown ones skipped, none
    // twice) or as an array of its fields in order (possibly shorter).
    template <class Field>
    bool record(std::string_view what, Names keys, std::size_t min_elements, std::optional<std::size_t> required,
                Field&& field) {
        // The index in required is checked for the object form; min_elements does the same work
        // for the array form. A session passes 1 and 2: kind must be there, and in an array that
        // takes name before it. The field callback reads the value belonging to the key with the
        // given index.
        if (peek().kind == Kind::BeginObject) {
            take();
            std::unordered_set<std::string> unknown;
            std::vector<bool> present(keys.size(), false);
            while (peek().kind == Kind::Key) {
                std::string key = take().text;
                std::size_t index = 0;
                while (index < keys.size() && keys[index] != key) ++index;
                if (index == keys.size()) {
                    // Unknown keys are remembered by name, since they too may not appear twice in
                    // one object.
                    if (!unknown.insert(std::move(key)).second) return fail("duplicate field");
                    skip_value();
                    continue;
                }
                if (present[index]) return fail(fmt::format("duplicate field `{}`", key));
                if (!field(index)) return false;
                present[index] = true;
            }
            if (take().kind != Kind::EndObject) return fail("invalid JSON");
            if (required && !present[*required]) return fail(fmt::format("missing field `{}`", keys[*required]));
            return true;
        }
        if (peek().kind == Kind::BeginArray) {
            take();
            std::size_t count = 0;
            while (peek().kind != Kind::EndArray) {
                if (peek().kind == Kind::Error) return fail("invalid JSON");
                // Checked before the field is read, so an index past the last key does not reach
                // the reader's default branch.
                if (count == keys.size())
                    return fail(fmt::format("invalid length: {} has {} fields", what, keys.size()));
                if (!field(count)) return false;
                ++count;
            }
            take();  // EndArray
            if (count < min_elements)
                return fail(fmt::format("invalid length {}: {} needs {} elements", count, what, min_elements));
            return true;
        }
        return invalid_type(what);
    }

    bool boolean(bool& out) {
        if (peek().kind != Kind::Bool) return invalid_type("a boolean");
        out = take().boolean;
        return true;
    }

    bool zoom(float& out) {
        if (peek().kind != Kind::Number) return invalid_type("a number");
        std::string_view digits = take().number;
        double value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Beyond the range of a double or of a float: keep the default rather
        // than an infinite or vanishing zoom.
        const auto narrow = static_cast<float>(value);
        // A number that does not fit is no error here, unlike in the integer reader. 1e400 fails
        // in from_chars, and 1e300 fits a double but not a float, so both end as the default zoom
        // and the rest of the file is still read.
        out = (ec == std::errc() && end == digits.data() + digits.size() && std::isfinite(narrow)) ? narrow
                                                                                                   : Config{}.zoom;
        return true;
    }

    bool integer(std::int64_t& out) {
        // Refers to the parser's current event, so that event is taken after the last use of its
        // digits. 9223372036854775808, one more than the type holds, is refused and fails the
        // whole read.
        const JsonEvent& t = peek();
        if (t.kind != Kind::Number || !t.integral) return invalid_type("a signed 64-bit integer");
        std::int64_t value = 0;
        auto [end, ec] = std::from_chars(t.number.data(), t.number.data() + t.number.size(), value);
        if (ec != std::errc() || end != t.number.data() + t.number.size())
            return invalid_type("a signed 64-bit integer");
        take();
        out = value;
        return true;
    }

    bool text(std::string& out) {
        if (peek().kind != Kind::String) return invalid_type("a string");
        out = take().text;
        return true;
    }

    bool text_list(std::vector<std::string>& out) {
        if (peek().kind != Kind::BeginArray) return invalid_type("a list of strings");
        take();
        out.clear();
        // Needs no check for the end of input: the text reader refuses whatever is not a string,
        // End and Error included, and so leaves the loop.
        while (peek().kind != Kind::EndArray) {
            std::string s;
            if (!text(s)) return false;
            out.push_back(std::move(s));
        }
        take();
        return true;
    }

    // Its name as a string, or an object with the name as its only key and
    // null as its value.
    template <class E, std::size_t N>
    bool enumeration(E& out, const std::array<std::string_view, N>& names) {
        // Both "Hex" and {"Hex": null} are accepted and give index 5 of kSessionKindNames, which
        // is cast to the enum. Names must match exactly, case included; an unknown one is an
        // error, not a default.
        std::string name;
        if (peek().kind == Kind::String) {
            name = take().text;
        } else if (peek().kind == Kind::BeginObject) {
            take();
            if (peek().kind != Kind::Key) return invalid_type("a variant name");
            name = take().text;
            if (peek().kind != Kind::Null) return invalid_type("null as the variant's value");
            take();
            if (peek().kind != Kind::EndObject) return invalid_type("a single variant");
            take();
        } else {
            return invalid_type("a variant name");
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i] == name) {
                out = static_cast<E>(i);
                return true;
            }
        }
        return fail(fmt::format("unknown variant `{}`", name));
    }

    bool importance(Importance& imp) {
        // Nothing is required here: {} and [] are valid and leave imp as the caller passed it.
        return record("Importance", kImportanceKeys, 0, std::nullopt, [&](std::size_t field) {
            switch (field) {
                case 0: return boolean(imp.leading_ws);
                case 1: return boolean(imp.embedded_ws);
                case 2: return boolean(imp.trailing_ws);
                case 3: return boolean(imp.case_);
                case 4: return boolean(imp.line_endings);
                case 5: return boolean(imp.orphan_lines_always);
                default: return enumeration(imp.alignment, kAlignmentNames);
            }
        });
    }

    bool options(Options& o) {
        return record("Options", kOptionsKeys, 0, std::nullopt, [&](std::size_t field) {
            switch (field) {
                case 0: return boolean(o.compare_size);
                case 1: return boolean(o.compare_time);
                case 2: return integer(o.tolerance_secs);
                case 3: return boolean(o.ignore_dst);
                case 4: return boolean(o.ignore_timezone);
                case 5: return boolean(o.compare_case);
                case 6: return boolean(o.compare_content);
                case 7: return enumeration(o.content_mode, kContentModeNames);
                case 8: return boolean(o.content_overrides);
                case 9: return text(o.filters);
                default: return importance(o.text_rules);
            }
        });
    }

    // Null means absent; anything else must be the value itself.
    template <class T, class Read>
    bool optional(std::optional<T>& out, Read&& read) {
        if (peek().kind == Kind::Null) {
            take();
            out.reset();
            return true;
        }
        // Read into a fresh value, so fields missing from the input get T's defaults and out stays
        // untouched when the read fails.
        T value{};
        if (!read(value)) return false;
        out = std::move(value);
        return true;
    }

    bool session(Session& s) {
        return record("Session", kSessionKeys, 2, std::size_t{1}, [&](std::size_t field) {
            switch (field) {
                case 0: return text(s.name);
                case 1: return enumeration(s.kind, kSessionKindNames);
                case 2: return text_list(s.paths);
                case 3: return text(s.output);
                case 4: return optional(s.folder, [&](Options& o) { return options(o); });
                case 5: return optional(s.text, [&](Importance& i) { return importance(i); });
                default: return optional(s.sync_mode, [&](SyncMode& m) { return enumeration(m, kSyncModeNames); });
            }
        });
    }

    bool sessions(std::vector<Session>& out) {
        if (peek().kind != Kind::BeginArray) return invalid_type("a list of sessions");
        take();
        out.clear();
        while (peek().kind != Kind::EndArray) {
            Session s;
            if (!session(s)) return false;
            out.push_back(std::move(s));
        }
        take();
        return true;
    }
};

}  // namespace

std::string write_config_json(const Config& config) {
    JsonWriter w;
    w.begin_object();
    w.key("dark").boolean(config.dark);
    w.key("zoom").raw(zoom_text(config.zoom));
    w.key("use_trash").boolean(config.use_trash);
    write_sessions(w.key("sessions"), config.sessions);
    write_sessions(w.key("recent"), config.recent);
    w.end_object();
    return w.take();
}

Result<Config> read_config_json(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return make_err("byte-order mark before the JSON value");

    RecordReader reader(bytes);
    Config config;
    // On failure the partly filled config is dropped, so the caller gets either a finished config
    // or an error. {} is a success and gives the default Config, and [true] sets dark alone.
    if (!reader.config(config)) return make_err(reader.error());
    return config;
}

}  // namespace miravel
