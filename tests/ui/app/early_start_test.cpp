#include "ui/app/early_start.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <optional>

#include "settings/config_json.h"
#include "support/test_support.h"
#include "ui/app/app.h"
#include "ui/core/fonts.h"
#include "ui/core/sessions.h"
#include "ui/folder/folder.h"
#include "ui/harness.h"
#include "ui/textcmp/textcmp.h"

namespace miravel {
namespace {

using test::Headless;
using test::TempDir;
using test::write_file;

// The work a real start begins before the window: no toolkit context may be
// current while it runs, as none exists yet at that point of a real start.
void begin_early(std::optional<EarlyStart>& early, const StartupRequest& request) {
    ImGuiContext* context = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(nullptr);
    early.emplace(request);
    EXPECT_EQ(early->take_window_icon().size(), std::size_t{kIconSize} * kIconSize * 4);
    early->finish_before_toolkit();
    ImGui::SetCurrentContext(context);
}

TEST(EarlyStart, TextLaunchArrivesComparedWithTheSettingsFontsAndLogo) {
    Headless h;
    Config stored;
    stored.zoom = 1.5f;
    write_file(h.config_file(), write_config_json(stored));
    TempDir files;
    write_file(files.file("a.txt"), "um\ndois\ntrês\n");
    write_file(files.file("b.txt"), "um\nquatro\ntrês\n");
    StartupRequest request;
    request.launch = session_from_paths({files.file("a.txt"), files.file("b.txt")});
    request.theme = true;

    std::optional<EarlyStart> early;
    begin_early(early, request);
    App& app = h.start(request, &*early);
    h.frame();

    ASSERT_EQ(app.tabs().size(), 2u);
    EXPECT_EQ(app.active(), 1u);
    auto* text = dynamic_cast<TextCompareView*>(app.tabs()[1].get());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->loaded);
    ASSERT_EQ(text->rows.size(), 3u);
    EXPECT_EQ(text->rows[0].kind, TextRowKind::Equal);
    EXPECT_NE(text->rows[1].kind, TextRowKind::Equal);
    // Remembered and saved as a launch is, with the theme of the command line.
    ASSERT_EQ(app.config().recent.size(), 1u);
    EXPECT_EQ(app.config().recent[0].paths, request.launch->paths);
    EXPECT_NE(test::read_file(h.config_file()).find("\"dark\": true"), std::string::npos);
    // The atlas was baked at the stored zoom, and not again.
    EXPECT_FLOAT_EQ(h.gui().zoom_value, 1.5f);
    EXPECT_FLOAT_EQ(font_for(TextStyle::Body)->FontSize, 21.0f);
    EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 1.0f / 1.5f);
    ASSERT_FALSE(h.gui().created.empty());
    EXPECT_EQ(h.gui().created[0].width, static_cast<int>(kIconSize));
}

TEST(EarlyStart, FolderJobBegunBeforeTheWindowReachesTheTab) {
    Headless h;
    TempDir left, right;
    write_file(left.file("igual.txt"), "x");
    write_file(right.file("igual.txt"), "x");
    write_file(left.file("so_esquerda.txt"), "y");
    StartupRequest request;
    request.launch = session_from_paths({left.path(), right.path()});

    std::optional<EarlyStart> early;
    begin_early(early, request);
    App& app = h.start(request, &*early);
    h.frame();
    ASSERT_EQ(app.tabs().size(), 2u);
    auto* folder = dynamic_cast<FolderView*>(app.tabs()[1].get());
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(test::settle(h, *folder));
    ASSERT_TRUE(folder->comparison);
    StatusCounts counts;
    count_by_status(folder->comparison->root, counts);
    EXPECT_EQ(counts.same, 1u);
    EXPECT_EQ(counts.left_only, 1u);
}

TEST(TimingExit, EndsAfterTheFirstFrameOrTheFirstBegunWithTheWorkDone) {
    Headless h;
    App& app = h.start();
    h.frame();
    EXPECT_FALSE(app.frame_presented(h.gui()));
    app.set_timing_exit(TimingExit::FirstFrame);
    EXPECT_TRUE(app.frame_presented(h.gui()));

    test::FakeTab& tab = h.add_tab();
    app.set_active(1);
    tab.busy = true;
    app.set_timing_exit(TimingExit::Result);
    h.frame();
    EXPECT_FALSE(app.frame_presented(h.gui()));
    // The work ends while this frame is drawn: it may show the tab busy, so
    // the next frame is asked for and is the one that ends the run.
    tab.on_ui = [&](ViewContext&) { tab.busy = false; };
    h.frame();
    const int repaints = h.gui().repaint->now;
    EXPECT_FALSE(app.frame_presented(h.gui()));
    EXPECT_GT(h.gui().repaint->now, repaints);
    h.frame();
    EXPECT_TRUE(app.frame_presented(h.gui()));
}

}  // namespace
}  // namespace miravel
