#include "platform/keys.h"

#include <algorithm>

namespace miravel {

namespace {

bool loose_match(const KeyPress& p, Key key, Modifiers mods) {
    return p.key == key && p.mods.ctrl == mods.ctrl && (!mods.shift || p.mods.shift) && (!mods.alt || p.mods.alt);
}

}  // namespace

bool KeyQueue::consume(Key key, Modifiers mods) {
    auto it = std::find_if(presses_.begin(), presses_.end(),
                           [&](const KeyPress& p) { return loose_match(p, key, mods); });
    if (it == presses_.end()) return false;
    presses_.erase(it);
    return true;
}

bool KeyQueue::consume_exact(Key key, Modifiers mods) {
    auto it = std::find_if(presses_.begin(), presses_.end(),
                           [&](const KeyPress& p) { return p.key == key && p.mods == mods; });
    if (it == presses_.end()) return false;
    presses_.erase(it);
    return true;
}

}  // namespace miravel
