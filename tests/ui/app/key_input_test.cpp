/*
 * Checks how SDL key events become the program's own keys and the toolkit's key state. key_of is
 * tried alone on a table of layouts; KeyInput is then driven inside a real ImGui context that
 * needs no window. Events sent through the fixture reach both the KeyQueue and ImGui, and take
 * effect in the text field when the next frame is drawn. Several events sent before one frame
 * stand for a batch that arrived together.
 */
#include "platform/key_input.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

namespace miravel {
namespace {

// A letter of the layout wins over the position: the US Y key that writes z is Z. The position
// decides when the character gives no usable key, as for "&" on the 1 key or the Cyrillic es on
// the C key. A comma on the US M key must give None, since AZERTY has its M elsewhere and two keys
// would otherwise count as M.
TEST(KeyOf, LayoutLettersAndDigitsWithThePhysicalKeyWhereTheLayoutHasNone) {
    struct Case {
        const char* what;
        int scancode;
        // For a key that writes a character, SDL uses its Unicode code point, hence the bare 0xE9,
        // 0xE0 and 0x0441 below.
        std::int32_t keycode;
        Key key;
    } cases[] = {
        {"US Z", SDL_SCANCODE_Z, SDLK_z, Key::Z},
        {"QWERTZ: the key labelled Z sits at the US Y", SDL_SCANCODE_Y, SDLK_z, Key::Z},
        {"QWERTZ: the key labelled Y sits at the US Z", SDL_SCANCODE_Z, SDLK_y, Key::Y},
        {"AZERTY: A sits at the US Q", SDL_SCANCODE_Q, SDLK_a, Key::A},
        {"AZERTY: the US M writes a comma", SDL_SCANCODE_M, SDLK_COMMA, Key::None},
        {"AZERTY: 1 needs Shift, & without", SDL_SCANCODE_1, SDLK_AMPERSAND, Key::Num1},
        {"AZERTY: 2 is e acute without Shift", SDL_SCANCODE_2, 0xE9, Key::Num2},
        {"AZERTY: 3 is a double quote", SDL_SCANCODE_3, SDLK_QUOTEDBL, Key::Num3},
        {"AZERTY: 0 is a grave", SDL_SCANCODE_0, 0xE0, Key::Num0},
        {"US 1", SDL_SCANCODE_1, SDLK_1, Key::Num1},
        {"Cyrillic: the US C writes es", SDL_SCANCODE_C, 0x0441, Key::C},
        {"F5", SDL_SCANCODE_F5, SDLK_F5, Key::F5},
        {"arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, Key::Left},
        {"keypad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, Key::Plus},
        {"Ctrl itself", SDL_SCANCODE_LCTRL, SDLK_LCTRL, Key::None},
    };
    for (const auto& c : cases) EXPECT_EQ(key_of(c.scancode, c.keycode), c.key) << c.what;
}

class KeyInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Keeps ImGui from writing its settings file where the tests run.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(400, 200);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Builds the font atlas, which NewFrame needs and no renderer does here; the pixels
        // themselves are not used.
        io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
        // What the toolkit's SDL backend maps: the US positions.
        io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
        io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;
        io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
        io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
        // The positions above alone would make the US Y key redo; the QWERTZ test needs it to undo
        // once KeyInput is installed.
        KeyInput::install(io);
    }
    void TearDown() override { ImGui::DestroyContext(ctx_); }

    void send(bool down, int scancode, std::int32_t keycode, Modifiers mods = {}, bool repeat = false) {
        input.on_event(KeyEvent{down, scancode, keycode, mods, false, repeat}, queue, ImGui::GetIO());
    }
    // No frame runs between press and release, so ImGui gets to see both at once.
    void tap(int scancode, std::int32_t keycode, Modifiers mods = {}) {
        send(true, scancode, keycode, mods);
        send(false, scancode, keycode, mods);
    }
    // One frame with a text field on `text`, holding the keyboard.
    void frame() {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("w");
        // Asked for on the first frame only. The focus takes effect a frame later, so the tests
        // draw two frames before they type.
        if (!focused) ImGui::SetKeyboardFocusHere();
        focused = true;
        ImGui::InputText("##f", buf, sizeof buf);
        ImGui::End();
        ImGui::Render();
        // Presses don't outlive the frame, so a test that reads the queue must do so before
        // calling this.
        queue.clear();
        // Comes after the field has read its keys: ImGui samples the key state in NewFrame, so a
        // key tapped between frames must still look held until then.
        input.end_frame(ImGui::GetIO());
    }
    void type(const char* chars) {
        ImGui::GetIO().AddInputCharactersUTF8(chars);
        frame();
    }

    ImGuiContext* ctx_ = nullptr;
    KeyInput input;
    KeyQueue queue;
    char buf[64] = "";
    bool focused = false;
};

TEST_F(KeyInputTest, PressesReachTheQueueWithTheirRepeatFlag) {
    send(true, SDL_SCANCODE_F5, SDLK_F5);
    send(true, SDL_SCANCODE_F5, SDLK_F5, {}, true);
    send(true, SDL_SCANCODE_1, SDLK_AMPERSAND, {.ctrl = true});
    send(false, SDL_SCANCODE_F5, SDLK_F5);
    // Two F5 presses and the 1 make three; the release adds none.
    ASSERT_EQ(queue.presses().size(), 3u);
    EXPECT_FALSE(queue.presses()[0].repeat);
    EXPECT_TRUE(queue.presses()[1].repeat);
    EXPECT_TRUE(queue.consume(Key::Num1, {.ctrl = true}));
}

// On QWERTZ the key labelled Z undoes in a text field and the one labelled
// Y redoes, as the labels say; pressed and released between two frames.
TEST_F(KeyInputTest, FieldUndoFollowsTheLayoutLetters) {
    frame();
    frame();
    type("ab");
    type("c");
    ASSERT_EQ(std::string(buf), "abc");
    const Modifiers ctrl{.ctrl = true};
    send(true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, ctrl);
    tap(SDL_SCANCODE_Y, SDLK_z, ctrl);  // labelled Z
    frame();
    EXPECT_EQ(std::string(buf), "ab");
    tap(SDL_SCANCODE_Z, SDLK_y, ctrl);  // labelled Y
    frame();
    EXPECT_EQ(std::string(buf), "abc");
    send(false, SDL_SCANCODE_LCTRL, SDLK_LCTRL, {});
    frame();
    EXPECT_FALSE(ImGui::GetIO().KeyCtrl);
}

// Ctrl tapped together with the key inside one batch still counts as held,
// and a key pressed and released between two frames acts once.
TEST_F(KeyInputTest, AChordWithinOneBatchReachesTheToolkitOnce) {
    frame();
    frame();
    type("xy");
    type("z");
    ASSERT_EQ(std::string(buf), "xyz");
    const Modifiers ctrl{.ctrl = true};
    send(true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, ctrl);
    tap(SDL_SCANCODE_Z, SDLK_z, ctrl);
    send(false, SDL_SCANCODE_LCTRL, SDLK_LCTRL, {});
    frame();
    EXPECT_EQ(std::string(buf), "xy");
    // A second frame without events shows that the undo doesn't act again: "xyz" became "xy" and
    // stays so.
    frame();
    EXPECT_EQ(std::string(buf), "xy");
    EXPECT_FALSE(ImGui::GetIO().KeyCtrl);
    EXPECT_FALSE(ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[ImGuiKey_Z]]);
    // Tries a key that is not a letter, with Ctrl up again. One press leaves "x" after both
    // frames; acting twice would empty the field.
    tap(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    frame();
    frame();
    EXPECT_EQ(std::string(buf), "x");
}

}  // namespace
}  // namespace miravel
