#pragma once
// A strict JSON reader that hands out one event at a time, so a caller keeps
// only what it wants: memory grows with the values taken, not with the input.
// Numbers are handed out as their text and may be of any size.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace miravel {

struct JsonEvent {
    enum class Kind { Null, Bool, Number, String, Key, BeginObject, EndObject, BeginArray, EndArray, End, Error };
    Kind kind = Kind::End;
    bool boolean = false;
    bool integral = false;     // a Number without fraction or exponent
    std::string_view number;   // the Number's text, inside the input
    std::string text;          // a String or Key, unescaped
};

class JsonPull {
public:
    explicit JsonPull(std::string_view input);

    const JsonEvent& peek() const { return current_; }
    // The current event; the reader moves on to the next one. After End or
    // Error it stays there.
    JsonEvent take();
    const std::string& error() const { return error_; }

private:
    enum class Expect { Value, FirstMember, NextMember, FirstElement, NextElement, Done };

    std::string_view in_;
    std::size_t pos_ = 0;
    std::vector<bool> open_;  // one bit per open container: true for an object
    Expect expect_ = Expect::Value;
    JsonEvent current_;
    std::string error_;

    void advance();
    void value();
    void value_done();
    bool string(std::string& out);
    bool number();
    bool literal(std::string_view word);
    void close(bool object);
    void fail(std::string_view what);
    void skip_whitespace();
};

}  // namespace miravel
