#include "ui/widgets/text_field.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>

#include "engine/utf8.h"
#include "ui/widget_frame.h"

namespace miravel {
namespace {

using test::WidgetFrame;

const std::string kEmoji = "\xF0\x9F\x98\x80";    // U+1F600
const std::string kRocket = "\xF0\x9F\x9A\x80";   // U+1F680
const std::string kPua0 = "\xEE\x80\x80";          // U+E000
const std::string kPua1 = "\xEE\x80\x81";          // U+E001

// Bytes the toolkit would change: a character above U+FFFF or a NUL.
bool has_lossy_bytes(std::string_view enc) {
    // In UTF-8 a lead byte of 0xF0 or more starts a four-byte sequence, which is where characters
    // above U+FFFF begin.
    for (unsigned char c : enc)
        if (c >= 0xF0 || c == 0) return true;
    return false;
}

TEST(FieldCodec, RoundTripsWhatTheToolkitWouldChange) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"plain", "caminho/para/arquivo.txt"},
        {"accents", "ação é ü"},
        {"emoji", "a" + kEmoji + "b"},
        {"same emoji twice", kEmoji + "x" + kEmoji},
        {"private use already there", kPua0 + kEmoji + kPua1 + kRocket},
        {"NUL inside", std::string("a\0b", 3)},
        {"invalid bytes", "a\xFF\xC3(b\xED\xA0\x80"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        // A fresh codec for each case keeps placeholders taken by one text from affecting the
        // next.
        FieldCodec codec;
        const std::string enc = codec.encode(c.text);
        EXPECT_FALSE(has_lossy_bytes(enc)) << c.name;
        EXPECT_TRUE(is_valid_utf8(enc)) << c.name;
        EXPECT_EQ(codec.decode(enc), c.text) << c.name;
        EXPECT_FALSE(codec.failed());
    }
    // Placeholders avoid the private-use characters of the text.
    FieldCodec codec;
    // U+E000 takes three bytes, so the first three are the character kept as itself and the rest
    // is the emoji's placeholder, which must be a different one.
    const std::string enc = codec.encode(kPua0 + kEmoji);
    EXPECT_EQ(enc.substr(0, 3), kPua0);
    EXPECT_NE(enc.substr(3), kPua0);
    // Arriving text that holds a placeholder in use as itself gets one of its own.
    const std::string more = codec.encode_more(enc.substr(3) + kRocket, enc);
    // The same private-use character now occurs in two roles: in enc it stands for the emoji, in
    // the added text it is meant literally. Decoding the joined string gives both back only if
    // encode_more knew which placeholders were in use.
    EXPECT_EQ(codec.decode(enc + more), kPua0 + kEmoji + enc.substr(3) + kRocket);
}

TEST(FieldCodec, RunsOutOfPlaceholdersWithoutSilentLoss) {
    // 6400 private-use characters held as themselves leave no placeholder.
    std::string all;
    for (char32_t cp = 0xE000; cp <= 0xF8FF; ++cp) append_utf8(all, cp);
    FieldCodec codec;
    codec.encode(all + kEmoji);
    // With no placeholder free the emoji cannot be represented, and the codec has to report that.
    EXPECT_TRUE(codec.failed());
}

class TextFieldTest : public ::testing::Test {
protected:
    WidgetFrame f;
    std::string value;
    TextFieldOptions options;
    int changes = 0;
    bool active = false;  // the field is being edited after the frame

    WidgetFrame::Body body() {
        return [this] {
            ImGui::SetCursorScreenPos(ImVec2(20, 20));
            if (text_field(f.gui, "campo", value, options)) ++changes;
            active = ImGui::IsItemActive();
        };
    }
    void activate() { f.click(ImVec2(60, 30), body()); }
    void press(int key_index, bool ctrl) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = ctrl;
        io.KeysDown[key_index] = true;
        f.frame(body());
        io.KeyCtrl = false;
        f.frame(body());
    }
};

TEST_F(TextFieldTest, TypedCharactersAboveU_FFFFArriveWhole) {
    activate();
    f.type(("a" + kEmoji + "b").c_str(), body());
    // An idle frame after the typing must leave the value alone, neither losing the text nor
    // adding it twice.
    f.frame(body());
    EXPECT_EQ(value, "a" + kEmoji + "b");
    f.type("c", body());
    EXPECT_EQ(value, "a" + kEmoji + "bc");
    EXPECT_GE(changes, 2);
}

TEST_F(TextFieldTest, LoadedTextSurvivesEditsAndTheEndOfEditing) {
    const std::string loaded = kPua0 + "x" + kEmoji + std::string("\0y", 2) + kPua1 + "\xFF" + kRocket;
    value = loaded;
    activate();
    EXPECT_EQ(value, loaded);  // focus alone changes nothing
    // The caret sits where the click put it; move it to the end and type.
    ImGuiIO& io = ImGui::GetIO();
    // The frame maps only Enter, so each test gives the other keys it needs a free index, and
    // press must be called with that same index.
    io.KeyMap[ImGuiKey_End] = 50;
    press(50, false);
    f.type("z", body());
    EXPECT_EQ(value, loaded + "z");
    f.type(kEmoji.c_str(), body());
    EXPECT_EQ(value, loaded + "z" + kEmoji);
    // Leave the field: nothing is appended or replaced.
    f.click(ImVec2(800, 600), body());
    EXPECT_EQ(value, loaded + "z" + kEmoji);
    // Typed private-use characters are kept too.
    activate();
    press(50, false);
    f.type(kPua1.c_str(), body());
    EXPECT_EQ(value, loaded + "z" + kEmoji + kPua1);
}

TEST_F(TextFieldTest, PasteAndCopyKeepEveryCharacter) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_V] = 60;
    io.KeyMap[ImGuiKey_C] = 61;
    io.KeyMap[ImGuiKey_A] = 62;
    // The field already holds U+E000 as itself, so the rocket pasted below has to get another
    // placeholder while the pasted U+E000 stays literal.
    value = kPua0;
    activate();
    io.KeyMap[ImGuiKey_End] = 50;
    press(50, false);
    ImGui::SetClipboardText((kRocket + kPua0 + "!").c_str());
    press(60, true);
    EXPECT_EQ(value, kPua0 + kRocket + kPua0 + "!");
    // Select all and copy: the clipboard gets the text itself.
    press(62, true);
    // The selection made by Ctrl+A has to last through the release frame in press for this copy to
    // take the whole text.
    press(61, true);
    EXPECT_EQ(std::string(ImGui::GetClipboardText()), kPua0 + kRocket + kPua0 + "!");
}

TEST_F(TextFieldTest, EditsArriveAlsoWhenTheToolkitAnswersOnlyAtEnter) {
    // With this flag ImGui's input returns true only when Enter is pressed. No Enter follows, so
    // the value has to be updated without relying on that return.
    options.flags = ImGuiInputTextFlags_EnterReturnsTrue;
    activate();
    f.type(("x" + kRocket).c_str(), body());
    f.frame(body());
    EXPECT_EQ(value, "x" + kRocket);
}

TEST_F(TextFieldTest, MultiLineKeepsLinesAndTabs) {
    options.multiline = true;
    options.width = -10;
    options.height = 200;
    value = "um\n\tdois " + kEmoji + "\ntrês";
    activate();
    f.type("x", body());
    EXPECT_NE(value.find(kEmoji), std::string::npos);
    EXPECT_NE(value.find("\tdois"), std::string::npos);
    // Where the x lands depends on the click, so the test checks the pieces and a growth of one
    // byte instead of the whole string.
    EXPECT_EQ(value.size(), std::string("um\n\tdois " + kEmoji + "\ntrês").size() + 1);
}

// The toolkit's own Escape puts the text back to what it was when the field
// took the keyboard; here it only ends the editing, also for text typed in
// the same frame.
TEST_F(TextFieldTest, EscapeEndsTheEditingAndKeepsTheTyping) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Escape] = 41;
    io.KeyMap[ImGuiKey_End] = 50;
    for (bool multiline : {false, true}) {
        SCOPED_TRACE(multiline ? "multi-line" : "single-line");
        options.multiline = multiline;
        options.height = multiline ? 120.0f : 0.0f;
        value = "antes";
        activate();
        press(50, false);
        f.type("abc", body());
        ASSERT_EQ(value, "antesabc");
        ASSERT_TRUE(active);
        io.AddInputCharactersUTF8("d");
        io.KeysDown[41] = true;
        f.frame(body());
        EXPECT_EQ(value, "antesabcd");
        EXPECT_FALSE(active);
        f.frames(2, body());
        EXPECT_FALSE(io.WantTextInput);
        EXPECT_EQ(value, "antesabcd");
        // Edited again, the field starts from the kept text.
        activate();
        press(50, false);
        f.type("e", body());
        EXPECT_EQ(value, "antesabcde");
        f.click(ImVec2(800, 600), body());
    }
}

}  // namespace
}  // namespace miravel
