#pragma once
// Key presses of one frame. The toolkit has no notion of a key being taken
// by one widget, so shortcuts take their press out of this queue and later
// tests in the same frame no longer see it.

#include <cstdint>
#include <vector>

namespace miravel {

enum class Key : std::uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Escape, Enter, Tab, Backspace, Space, Insert, Delete,
    Home, End, PageUp, PageDown, Left, Right, Up, Down,
    Plus, Minus,
};

struct Modifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;

    bool operator==(const Modifiers&) const = default;
};

struct KeyPress {
    Key key = Key::None;
    Modifiers mods;
    bool repeat = false;  // sent by the system while the key is held down
};

// Whether a test takes the presses the system repeats while a key is held.
enum class Repeats : std::uint8_t { Take, Skip };

class KeyQueue {
public:
    void push(KeyPress press) { presses_.push_back(press); }
    void clear() { presses_.clear(); }
    const std::vector<KeyPress>& presses() const { return presses_; }

    // Takes the first press of `key` held with the named modifiers. Ctrl must
    // be held exactly when it is named; an extra Shift or Alt is allowed.
    // With Repeats::Skip only a first press counts, and the matching repeats
    // are taken out unanswered, so that no later test sees them either.
    bool consume(Key key, Modifiers mods = {}, Repeats repeats = Repeats::Take);
    // The same, but the modifiers held must be exactly the named ones.
    bool consume_exact(Key key, Modifiers mods = {}, Repeats repeats = Repeats::Take);

private:
    std::vector<KeyPress> presses_;
};

}  // namespace miravel
