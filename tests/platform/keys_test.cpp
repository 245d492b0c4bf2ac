/*
 * Checks how KeyQueue hands out key presses. A test pushes presses, asks for a key with modifiers,
 * and then looks at the answer and at what is left in the queue. Asking changes the queue, so the
 * order of the calls within a test matters.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

namespace miravel {
namespace {

TEST(KeyQueue, ConsumeMatchesCtrlExactlyAndAllowsExtraShiftOrAlt) {
    const Modifiers ctrl{.ctrl = true};
    const Modifiers ctrl_shift{.ctrl = true, .shift = true};
    const Modifiers ctrl_alt{.ctrl = true, .alt = true};
    struct Case {
        KeyPress press;
        Key key;
        Modifiers wanted;
        bool matches;
    } cases[] = {
        {{Key::T, ctrl}, Key::T, ctrl, true},
        {{Key::T, ctrl_shift}, Key::T, ctrl, true},
        {{Key::T, ctrl_alt}, Key::T, ctrl, true},
        {{Key::T, {}}, Key::T, ctrl, false},
        {{Key::D, ctrl}, Key::D, ctrl_shift, false},
        {{Key::D, ctrl_shift}, Key::D, ctrl_shift, true},
        {{Key::F1, {}}, Key::F1, {}, true},
        {{Key::F1, {.shift = true}}, Key::F1, {}, true},
        {{Key::F1, ctrl}, Key::F1, {}, false},
        {{Key::W, ctrl}, Key::T, ctrl, false},
    };
    for (const auto& c : cases) {
        // A new queue per case keeps a press left by a failed match from answering the next one.
        KeyQueue q;
        q.push(c.press);
        EXPECT_EQ(q.consume(c.key, c.wanted), c.matches);
        EXPECT_EQ(q.presses().size(), c.matches ? 0u : 1u);
    }
}

TEST(KeyQueue, ConsumedPressIsGoneAndRepeatsCountOnce) {
    KeyQueue q;
    q.push({Key::Escape, {}});
    q.push({Key::Escape, {.shift = true}});
    // The exact form allows no extra Shift, unlike consume. Ctrl matches neither press, then Shift
    // and the plain form take one press each, which leaves nothing for the last call.
    EXPECT_FALSE(q.consume_exact(Key::Escape, {.ctrl = true}));
    EXPECT_TRUE(q.consume_exact(Key::Escape, {.shift = true}));
    EXPECT_TRUE(q.consume_exact(Key::Escape));
    EXPECT_FALSE(q.consume(Key::Escape));
}

// F5 of the binary tab takes only a first press; the picture tab's arrows
// take the repeats as well.
TEST(KeyQueue, RepeatsAreTakenOrSkipped) {
    KeyQueue held;
    held.push({Key::F5, {}, true});
    held.push({Key::F5, {}, true});
    EXPECT_FALSE(held.consume(Key::F5, {}, Repeats::Skip));
    EXPECT_TRUE(held.presses().empty());  // the skipped repeats reach no later test

    KeyQueue fresh;
    fresh.push({Key::F5, {}, true});
    fresh.push({Key::F5, {}, false});
    fresh.push({Key::Left, {}, true});
    // The skipped repeat ahead of the first press does not hide it, and one call removes both, so
    // the next F5 request fails. The Left press stays queued.
    EXPECT_TRUE(fresh.consume(Key::F5, {}, Repeats::Skip));
    EXPECT_FALSE(fresh.consume(Key::F5));
    EXPECT_TRUE(fresh.consume(Key::Left));
    EXPECT_FALSE(fresh.consume(Key::Left));

    KeyQueue exact;
    exact.push({Key::Escape, {.shift = true}, true});
    // Skip answers false but still removes the repeat, so the same request without Skip finds
    // nothing either.
    EXPECT_FALSE(exact.consume_exact(Key::Escape, {.shift = true}, Repeats::Skip));
    EXPECT_FALSE(exact.consume_exact(Key::Escape, {.shift = true}));
}

}  // namespace
}  // namespace miravel
