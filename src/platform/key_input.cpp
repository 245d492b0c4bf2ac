/*
 * Turns window key events into two outputs: named presses in a KeyQueue and the array of held keys
 * that ImGui reads. on_event finds the Key through key_of, marks one KeysDown slot and remembers
 * in slot_of_key_ which one it was, so the release clears the same slot. A key released before a
 * frame has shown it goes to held_back_, and end_frame lifts it afterwards. So install comes
 * first, on_event runs while events are gathered, and end_frame follows the frame.
 */
#include "platform/key_input.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <imgui.h>

#include <algorithm>

namespace miravel {

namespace {

// Slots past every scancode SDL defines, one per letter the toolkit reads.
constexpr int kLetterSlotBase = 400;
// The two arrays run in parallel: index i names the ImGui key, its letter and slot kLetterSlotBase
// + i, so 'c' at index 1 uses slot 401.
constexpr ImGuiKey_ kToolkitLetters[] = {ImGuiKey_A, ImGuiKey_C, ImGuiKey_V, ImGuiKey_X, ImGuiKey_Y, ImGuiKey_Z};
constexpr char kToolkitLetterChars[] = {'a', 'c', 'v', 'x', 'y', 'z'};

bool is_letter_scancode(int sc) { return sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z; }
// SDL numbers the digit row 1 to 9 and then 0, so the range ends at 0 and digit_of has to treat 0
// apart.
bool is_digit_scancode(int sc) { return sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0; }
bool is_ascii(std::int32_t kc) { return kc >= 0 && kc < 0x80; }

// The Latin letter of the key, 'a'..'z', or 0.
char letter_of(int scancode, std::int32_t keycode) {
    if (keycode >= SDLK_a && keycode <= SDLK_z) return static_cast<char>(keycode);
    // A layout without Latin letters: the physical key. ASCII punctuation
    // (AZERTY's ";" on the US M) keeps its own meaning.
    if (!is_ascii(keycode) && (keycode & SDLK_SCANCODE_MASK) == 0 && is_letter_scancode(scancode))
        return static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
    return 0;
}

// The digit of the key, 0..9, or -1.
int digit_of(int scancode, std::int32_t keycode) {
    if (keycode >= SDLK_0 && keycode <= SDLK_9) return keycode - SDLK_0;
    // A key that already counts as a letter is not turned into a digit by its position.
    if (letter_of(scancode, keycode) != 0) return -1;
    // On AZERTY the key at the US "1" position writes "&", which is no letter, so it yields 1
    // here.
    if (is_digit_scancode(scancode)) return scancode == SDL_SCANCODE_0 ? 0 : scancode - SDL_SCANCODE_1 + 1;
    return -1;
}

}  // namespace

Key key_of(int scancode, std::int32_t keycode) {
    if (char c = letter_of(scancode, keycode)) return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
    if (int d = digit_of(scancode, keycode); d >= 0) return static_cast<Key>(static_cast<int>(Key::Num0) + d);
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (keycode - SDLK_F1));
    switch (keycode) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_SPACE: return Key::Space;
        case SDLK_INSERT: return Key::Insert;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_PAGEUP: return Key::PageUp;
        case SDLK_PAGEDOWN: return Key::PageDown;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_PLUS:
        case SDLK_KP_PLUS: return Key::Plus;
        case SDLK_MINUS:
        case SDLK_KP_MINUS: return Key::Minus;
        default: return Key::None;
    }
}

void KeyInput::install(ImGuiIO& io) {
    for (std::size_t i = 0; i < std::size(kToolkitLetters); ++i)
        io.KeyMap[kToolkitLetters[i]] = kLetterSlotBase + static_cast<int>(i);
}

void KeyInput::on_event(const KeyEvent& event, KeyQueue& queue, ImGuiIO& io) {
    last_ = event;
    if (event.scancode < 0 || static_cast<std::size_t>(event.scancode) >= kSlots) return;
    const auto sc = static_cast<std::size_t>(event.scancode);
    if (event.down) {
        const Key key = key_of(event.scancode, event.keycode);
        if (key != Key::None) queue.push(KeyPress{key, event.mods, event.repeat});
        int slot = event.scancode;
        const char letter = letter_of(event.scancode, event.keycode);
        for (std::size_t i = 0; i < std::size(kToolkitLetterChars); ++i)
            if (letter == kToolkitLetterChars[i]) slot = kLetterSlotBase + static_cast<int>(i);
        // A letter slot reached from another physical key leaves the key's
        // own slot alone, and the other way round.
        if (slot_of_key_[sc] != 0 && slot_of_key_[sc] - 1 != slot) io.KeysDown[slot_of_key_[sc] - 1] = false;
        // Stored plus one, since 0 means that no press is recorded: slot 401 is kept as 402.
        slot_of_key_[sc] = static_cast<std::int16_t>(slot + 1);
        io.KeysDown[slot] = true;
        if (!event.repeat) fresh_[sc] = true;
        // A second press within the batch cancels the pending release; otherwise end_frame would
        // lift a key that is still down.
        std::erase(held_back_, slot);
    } else {
        // The release goes to the slot its press set, even if the layout has changed since.
        // Without a recorded press the scancode's own slot is cleared.
        const int slot = slot_of_key_[sc] != 0 ? slot_of_key_[sc] - 1 : event.scancode;
        slot_of_key_[sc] = 0;
        if (fresh_[sc])
            held_back_.push_back(slot);
        else
            io.KeysDown[slot] = false;
    }
    set_modifiers(io);
}

void KeyInput::end_frame(ImGuiIO& io) {
    // Cleared before the early return, or a key held over several frames would still count as
    // fresh and have its release delayed.
    fresh_.fill(false);
    if (held_back_.empty()) return;
    for (int slot : held_back_) io.KeysDown[slot] = false;
    held_back_.clear();
    // Computed again now that held_back_ is empty, so a tapped modifier ends together with its
    // key.
    set_modifiers(io);
}

void KeyInput::set_modifiers(ImGuiIO& io) const {
    // A modifier tapped within the batch counts as held for the frame, like
    // the key it was pressed with.
    auto held = [&](int a, int b) {
        return std::find(held_back_.begin(), held_back_.end(), a) != held_back_.end() ||
               std::find(held_back_.begin(), held_back_.end(), b) != held_back_.end();
    };
    io.KeyCtrl = last_.mods.ctrl || held(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL);
    io.KeyShift = last_.mods.shift || held(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT);
    io.KeyAlt = last_.mods.alt || held(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT);
    io.KeySuper = last_.super || held(SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI);
}

}  // namespace miravel
