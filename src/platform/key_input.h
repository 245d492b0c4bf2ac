#pragma once
// Key events of the window, turned into the frame's key queue and into the
// toolkit's key state.
//
// Letters and digits are the ones the keyboard layout writes, so Ctrl+Z is
// the key labelled Z on a QWERTZ keyboard, in the queue and in the toolkit's
// text fields alike (the toolkit's own backend would take the key at the US
// position, swapping undo and redo there). Where the layout writes no Latin
// letter (Cyrillic, Greek) or no digit without Shift (AZERTY's top row) the
// physical key stands in, so Ctrl+1 and Ctrl+C still work.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/keys.h"

struct ImGuiIO;

namespace miravel {

// One key event as the window system reports it.
struct KeyEvent {
    bool down = true;
    int scancode = 0;          // the physical key (SDL_Scancode)
    std::int32_t keycode = 0;  // what the layout puts on it (SDL_Keycode)
    Modifiers mods;            // held at the event, this key's own change included
    bool super = false;
    bool repeat = false;
};

// The queue's key for an event's physical key and layout code; Key::None for
// keys the program has no use for.
Key key_of(int scancode, std::int32_t keycode);

class KeyInput {
public:
    // Points the toolkit's letter keys (select all, copy, paste, cut, undo,
    // redo) at slots of their own; call once after the toolkit's backend is
    // set up, which maps them to physical keys.
    static void install(ImGuiIO& io);

    // Records the event: a press goes into the queue; the toolkit's key state
    // and modifiers follow. A key released in the same batch of events as it
    // was pressed stays down until end_frame, so the toolkit sees it once.
    void on_event(const KeyEvent& event, KeyQueue& queue, ImGuiIO& io);
    // After each frame: carries out the releases held back.
    void end_frame(ImGuiIO& io);

private:
    static constexpr std::size_t kSlots = 512;  // the toolkit's KeysDown array
    void set_modifiers(ImGuiIO& io) const;

    std::array<std::int16_t, kSlots> slot_of_key_{};  // per physical key, the slot its press set (+1)
    std::array<bool, kSlots> fresh_{};                // pressed since the last frame
    std::vector<int> held_back_;                      // slots to release after the frame
    KeyEvent last_{};
};

}  // namespace miravel
