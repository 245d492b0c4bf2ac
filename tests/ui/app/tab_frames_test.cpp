// Every kind of tab drawn in a window far smaller than the program's least
// size: the toolkit aborts on a zero or negative size, so a frame that
// survives here survives any window.

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <thread>

#include "platform/picture_codec.h"
#include "support/test_support.h"
#include "ui/harness.h"
#include "ui/core/sessions.h"

namespace miravel {
namespace {

using test::Headless;
using test::TempDir;
using test::write_file;

// Gives every kind of session something real to read: three small folder trees, text, bytes,
// tables and pictures. The test declares it before the Headless, so the files outlast the tabs
// opened on them.
struct Fixture {
    TempDir d;
    Fixture() {
        for (const char* side : {"L", "B", "R"}) std::filesystem::create_directories(d.file(side) + "/sub");
        write_file(d.file("L/sub/a.txt"), "um\ndois\n");
        write_file(d.file("B/sub/a.txt"), "um\n");
        write_file(d.file("R/sub/a.txt"), "um\ntrês\n");
        write_file(d.file("R/so-direita.txt"), "x");
        // The tab and the raw control byte take the text kinds through characters that have no
        // ordinary glyph.
        write_file(d.file("a.txt"), "um\ndois\tcom tab\n\x01\n");
        write_file(d.file("b.txt"), "um\nDois\n");
        // The length is passed because the data starts with a zero byte, where a plain C string
        // would end. The second file has 5 bytes against 4, so one side runs out first.
        write_file(d.file("a.bin"), std::string("\0\1\2\3", 4));
        write_file(d.file("b.bin"), std::string("\0\1\7\3\4", 5));
        write_file(d.file("a.csv"), "id,nome\n1,ana\n");
        write_file(d.file("b.csv"), "id,nome\n1,eva\n2,rui\n");
        const std::uint8_t px[] = {255, 0, 0, 255, 0, 0, 255, 255};
        auto png = encode_png(2, 1, px);
        if (png.ok()) write_file(d.file("a.png"), std::string(png->begin(), png->end()));
        // One green value changes from 0 to 9 and the picture is encoded as 1×2 instead of 2×1, so
        // the pair differs in shape as well as in colour.
        const std::uint8_t px2[] = {255, 0, 0, 255, 0, 9, 255, 255};
        auto png2 = encode_png(1, 2, px2);
        if (png2.ok()) write_file(d.file("b.png"), std::string(png2->begin(), png2->end()));
    }

    Session session(SessionKind kind) const {
        Session s = session_for_kind(kind);
        std::vector<std::string> paths;
        switch (kind) {
            case SessionKind::Folder:
            case SessionKind::FolderSync: paths = {d.file("L"), d.file("R")}; break;
            case SessionKind::FolderMerge: paths = {d.file("L"), d.file("B"), d.file("R")}; break;
            case SessionKind::Text: paths = {d.file("a.txt"), d.file("b.txt")}; break;
            case SessionKind::TextMerge:
                paths = {d.file("L/sub/a.txt"), d.file("B/sub/a.txt"), d.file("R/sub/a.txt")};
                break;
            case SessionKind::Hex: paths = {d.file("a.bin"), d.file("b.bin")}; break;
            case SessionKind::Table: paths = {d.file("a.csv"), d.file("b.csv")}; break;
            case SessionKind::Picture: paths = {d.file("a.png"), d.file("b.png")}; break;
            case SessionKind::TextEdit: paths = {d.file("a.txt")}; break;
        }
        // Stops at the shorter of the two lists, so a path with no slot in the session is dropped
        // and a slot with no path keeps its default.
        for (std::size_t i = 0; i < paths.size() && i < s.paths.size(); ++i) s.paths[i] = paths[i];
        if (kind == SessionKind::FolderMerge) s.output = d.file("saida");
        return s;
    }
};

// Draws before it asks, so even a tab that was never busy gets one frame. With 2000 rounds and 2
// ms of sleep in each, it gives up after a little over 4 seconds and returns false.
bool settle(Headless& h) {
    for (int i = 0; i < 2000; ++i) {
        h.frame();
        if (!h.app().tabs()[h.app().active()]->is_busy()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(TabFrames, EveryKindDrawsInATinyWindow) {
    Fixture f;
    Headless h;
    h.start();
    ImGuiIO& io = ImGui::GetIO();
    auto poke = [&] {
        // Hovering and clicking about the tab and a wheel turn.
        for (ImVec2 at : {ImVec2(5, 5), ImVec2(100, 75), ImVec2(190, 140)}) h.click(at);
        // ImGui clears the wheel when a frame ends, so the turn has to be set again for every
        // poke.
        io.MouseWheel = -3.0f;
        h.frame();
    };
    for (int k = 0; k < kSessionKindCount; ++k) {
        const auto kind = static_cast<SessionKind>(k);
        // A session can be opened without running it, and that state has its own drawing to
        // survive, so both are tried.
        for (bool run : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "kind " << k << (run ? " started" : " not started"));
            io.DisplaySize = ImVec2(200, 150);
            const std::size_t before = h.app().tabs().size();
            h.app().open_session(f.session(kind), run, h.gui());
            ASSERT_EQ(h.app().tabs().size(), before + 1);
            const Tab& tab = *h.app().tabs()[h.app().active()];
            ASSERT_TRUE(tab.session());
            EXPECT_EQ(tab.session()->kind, kind);
            EXPECT_FALSE(tab.title().empty());
            ASSERT_TRUE(settle(h));
            poke();
            // At one pixel the three click positions all lie outside the window, while the layout
            // has almost no room to divide.
            io.DisplaySize = ImVec2(1, 1);
            poke();
        }
    }
    // Every tab again at twice the zoom.
    io.DisplaySize = ImVec2(200, 150);
    h.gui().set_zoom(2.0f);
    // Nothing was closed above, so this walks the home tab and both tabs of every kind.
    for (std::size_t i = 0; i < h.app().tabs().size(); ++i) {
        h.app().set_active(i);
        poke();
    }
}

}  // namespace
}  // namespace miravel
