/*
 * Turns JSON text into events, reading one event ahead and without recursion. Each take hands out
 * current_ and calls advance, which uses expect_ to decide which token may come next. The value
 * readers fill current_ and move pos_, then value_done picks the next state from open_, the stack
 * of containers still open. The first failure ends the reading: the reader stays on its Error
 * event.
 */
#include "settings/json_pull.h"

#include <cstdint>

#include <fmt/format.h>

#include "engine/utf8.h"

namespace miravel {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Callers pass no surrogates: string() rejects lone ones and joins pairs first. U+00E9 takes the
// two-byte branch: 0xC0 | 3 gives 0xC3 and 0x80 | 0x29 gives 0xA9. Zero is appended as an ordinary
// byte, so a text can contain NUL.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// Reads the first event at once, so peek works straight away and bad input shows up there as
// Error. The input is viewed, not copied: it must outlive the reader and any number text taken
// from it.
JsonPull::JsonPull(std::string_view input) : in_(input) { advance(); }

JsonEvent JsonPull::take() {
    JsonEvent event = std::move(current_);
    // The readers set only the fields their kind needs, so a flag or number left from the previous
    // event would otherwise show in the next one.
    current_ = JsonEvent{};
    if (event.kind == JsonEvent::Kind::End || event.kind == JsonEvent::Kind::Error) current_ = event;
    else advance();
    return event;
}

void JsonPull::fail(std::string_view what) {
    // The position is where reading stood, which can be past the culprit: the four bytes "\q"
    // report byte 3, because the escape was already stepped over.
    if (error_.empty()) error_ = fmt::format("syntax error at byte {}: {}", pos_, what);
    current_ = JsonEvent{};
    current_.kind = JsonEvent::Kind::Error;
    expect_ = Expect::Done;
}

void JsonPull::skip_whitespace() {
    while (pos_ < in_.size()) {
        char c = in_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
        ++pos_;
    }
}

void JsonPull::value_done() {
    // With nothing open, the top-level value is complete and only whitespace may follow it.
    if (open_.empty()) expect_ = Expect::Done;
    else expect_ = open_.back() ? Expect::NextMember : Expect::NextElement;
}

// The caller has already matched the bracket with the innermost container. The pop must come
// before value_done, which then sees the parent: after the inner bracket closes in [[1],2], the
// outer array expects its next element.
void JsonPull::close(bool object) {
    ++pos_;
    open_.pop_back();
    current_.kind = object ? JsonEvent::Kind::EndObject : JsonEvent::Kind::EndArray;
    value_done();
}

void JsonPull::advance() {
    // The empty text is never stored, because fail keeps the message already in error_.
    if (!error_.empty()) return fail("");
    skip_whitespace();
    const bool at_end = pos_ == in_.size();
    const char c = at_end ? '\0' : in_[pos_];
    switch (expect_) {
        case Expect::Done:
            if (!at_end) return fail("characters after the value");
            current_.kind = JsonEvent::Kind::End;
            return;
        case Expect::Value: return value();
        case Expect::FirstElement:
            if (c == ']') return close(false);
            return value();
        case Expect::NextElement:
            if (c == ']') return close(false);
            if (c != ',') return fail("expected ',' or ']'");
            ++pos_;
            skip_whitespace();
            // A closing bracket is not accepted after a comma: [1,] reaches value() and fails
            // there as an invalid value.
            return value();
        case Expect::FirstMember:
        case Expect::NextMember:
            if (c == '}') return close(true);
            if (expect_ == Expect::NextMember) {
                if (c != ',') return fail("expected ',' or '}'");
                ++pos_;
                skip_whitespace();
            }
            // Checked again after the comma, so {"a":1,} fails here rather than closing the
            // object.
            if (pos_ == in_.size() || in_[pos_] != '"') return fail("expected a key");
            if (!string(current_.text)) return;
            skip_whitespace();
            if (pos_ == in_.size() || in_[pos_] != ':') return fail("expected ':'");
            ++pos_;
            // Duplicate keys are not detected; each gets its own event and the caller decides
            // which one counts.
            current_.kind = JsonEvent::Kind::Key;
            expect_ = Expect::Value;
            return;
    }
}

void JsonPull::value() {
    if (pos_ == in_.size()) return fail("unexpected end of input");
    switch (in_[pos_]) {
        case '{':
        case '[': {
            const bool object = in_[pos_] == '{';
            ++pos_;
            // Nesting costs one bit here instead of a call frame. The container counts as a
            // finished value in its parent only when close runs.
            open_.push_back(object);
            current_.kind = object ? JsonEvent::Kind::BeginObject : JsonEvent::Kind::BeginArray;
            expect_ = object ? Expect::FirstMember : Expect::FirstElement;
            return;
        }
        case '"':
            if (!string(current_.text)) return;
            current_.kind = JsonEvent::Kind::String;
            break;
        case 't':
            if (!literal("true")) return;
            current_.kind = JsonEvent::Kind::Bool;
            current_.boolean = true;
            break;
        case 'f':
            if (!literal("false")) return;
            current_.kind = JsonEvent::Kind::Bool;
            break;
        case 'n':
            if (!literal("null")) return;
            current_.kind = JsonEvent::Kind::Null;
            break;
        default:
            // Any other character lands here too, so a stray letter is reported by number() as an
            // invalid value.
            if (!number()) return;
            current_.kind = JsonEvent::Kind::Number;
    }
    value_done();
}

bool JsonPull::literal(std::string_view word) {
    // substr stops at the end of the input, so a cut-off "tru" compares unequal. For "truex" the
    // word matches, and the x is rejected when the next event is read.
    if (in_.substr(pos_, word.size()) != word) {
        fail("invalid literal");
        return false;
    }
    pos_ += word.size();
    return true;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool JsonPull::number() {
    const std::size_t start = pos_;
    auto digits = [&] {
        std::size_t from = pos_;
        while (pos_ < in_.size() && is_digit(in_[pos_])) ++pos_;
        return pos_ > from;
    };
    if (pos_ < in_.size() && in_[pos_] == '-') ++pos_;
    // A leading zero is the whole integer part. For 01 the caller gets the number 0, and the 1
    // then fails as the next event.
    if (pos_ < in_.size() && in_[pos_] == '0') {
        ++pos_;
    } else if (!digits()) {
        fail("invalid value");
        return false;
    }
    // This describes the spelling, not the value: 1.0 and 1e3 are whole numbers but not integral
    // here.
    bool integral = true;
    if (pos_ < in_.size() && in_[pos_] == '.') {
        ++pos_;
        integral = false;
        if (!digits()) {
            fail("digits expected after '.'");
            return false;
        }
    }
    if (pos_ < in_.size() && (in_[pos_] == 'e' || in_[pos_] == 'E')) {
        ++pos_;
        integral = false;
        if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) ++pos_;
        if (!digits()) {
            fail("digits expected in the exponent");
            return false;
        }
    }
    // Nothing is converted, so range checks are left to whoever takes the number.
    current_.number = in_.substr(start, pos_ - start);
    current_.integral = integral;
    return true;
}

// At the opening quote; leaves pos_ after the closing one.
bool JsonPull::string(std::string& out) {
    ++pos_;
    out.clear();
    for (;;) {
        // A run of plain bytes, checked as UTF-8 as a whole: it cannot end
        // inside a valid sequence, since it stops only at ASCII bytes.
        std::size_t run = pos_;
        while (pos_ < in_.size()) {
            auto b = static_cast<unsigned char>(in_[pos_]);
            if (b == '"' || b == '\\' || b < 0x20) break;
            ++pos_;
        }
        std::string_view plain = in_.substr(run, pos_ - run);
        if (!is_valid_utf8(plain)) {
            fail("invalid UTF-8 in a string");
            return false;
        }
        out += plain;
        if (pos_ == in_.size()) {
            fail("unterminated string");
            return false;
        }
        const char c = in_[pos_];
        if (c == '"') {
            ++pos_;
            return true;
        }
        if (c != '\\') {
            fail("control character in a string");
            return false;
        }
        if (pos_ + 1 == in_.size()) {
            fail("unterminated string");
            return false;
        }
        const char e = in_[pos_ + 1];
        pos_ += 2;
        switch (e) {
            case '"': out += '"'; continue;
            case '\\': out += '\\'; continue;
            case '/': out += '/'; continue;
            case 'b': out += '\b'; continue;
            case 'f': out += '\f'; continue;
            case 'n': out += '\n'; continue;
            case 'r': out += '\r'; continue;
            case 't': out += '\t'; continue;
            case 'u': break;
            default: fail("invalid escape"); return false;
        }
        auto hex4 = [&](std::uint32_t& cp) {
            // pos_ is at most the input size here, so the unsigned subtraction cannot wrap.
            if (in_.size() - pos_ < 4) return false;
            cp = 0;
            for (int i = 0; i < 4; ++i) {
                int v = hex_value(in_[pos_ + static_cast<std::size_t>(i)]);
                if (v < 0) return false;
                cp = cp * 16 + static_cast<std::uint32_t>(v);
            }
            pos_ += 4;
            return true;
        };
        std::uint32_t cp = 0;
        if (!hex4(cp)) {
            fail("invalid \\u escape");
            return false;
        }
        // A low surrogate that belongs to a pair is consumed together with its high one below, so
        // one met here stands alone.
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            fail("lone low surrogate");
            return false;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (in_.substr(pos_, 2) != "\\u") {
                fail("high surrogate without its pair");
                return false;
            }
            pos_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                fail("high surrogate without its pair");
                return false;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, cp);
    }
}

}  // namespace miravel
