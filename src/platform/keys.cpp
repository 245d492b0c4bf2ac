/*
 * Answers shortcut tests by searching the frame's presses and erasing what they match, so the
 * order of the calls decides who gets a press.
 */
#include "platform/keys.h"

#include <algorithm>

namespace miravel {

namespace {

bool loose_match(const KeyPress& p, Key key, Modifiers mods) {
    return p.key == key && p.mods.ctrl == mods.ctrl && (!mods.shift || p.mods.shift) && (!mods.alt || p.mods.alt);
}

template <class Match>
bool take(std::vector<KeyPress>& presses, Repeats repeats, Match match) {
    if (repeats == Repeats::Take) {
        auto it = std::find_if(presses.begin(), presses.end(), match);
        if (it == presses.end()) return false;
        presses.erase(it);
        return true;
    }
    auto first = std::find_if(presses.begin(), presses.end(), [&](const KeyPress& p) { return !p.repeat && match(p); });
    const bool found = first != presses.end();
    if (found) presses.erase(first);
    // Runs even when no first press was found. A press followed by two repeats loses three entries
    // and gives true; a lone repeat of a held key is removed as well, but gives false.
    std::erase_if(presses, [&](const KeyPress& p) { return p.repeat && match(p); });
    return found;
}

}  // namespace

bool KeyQueue::consume(Key key, Modifiers mods, Repeats repeats) {
    return take(presses_, repeats, [&](const KeyPress& p) { return loose_match(p, key, mods); });
}

bool KeyQueue::consume_exact(Key key, Modifiers mods, Repeats repeats) {
    return take(presses_, repeats, [&](const KeyPress& p) { return p.key == key && p.mods == mods; });
}

}  // namespace miravel
