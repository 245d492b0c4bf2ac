// Texts of any length paint in one frame: a painter holds at most 65,536
// vertices and the toolkit aborts the program beyond that.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cfloat>
#include <string>

#include "ui/harness.h"
#include "ui/home/home.h"
#include "ui/core/sessions.h"
#include "ui/app/tabstrip.h"
#include "ui/widget_frame.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/text_pane.h"
#include "ui/widgets/widget_paint.h"
#include "ui/widgets/widgets.h"

namespace miravel {
namespace {

using test::WidgetFrame;

// 100,000 characters: a path of words and separators, with some accents.
std::string long_text() {
    std::string s;
    while (s.size() < 100'000) s += "/pasta ção/arquivo";
    return s;
}

class LongText : public ::testing::Test {
protected:
    WidgetFrame f;
    const std::string text = long_text();

    // The frame renders (the toolkit checks every painter) and no painter
    // holds more than a screenful of glyphs.
    void paints(const WidgetFrame::Body& body) {
        f.frame(body);
        const ImDrawData* data = ImGui::GetDrawData();
        ASSERT_NE(data, nullptr);
        for (int i = 0; i < data->CmdListsCount; ++i) EXPECT_LT(data->CmdLists[i]->VtxBuffer.Size, 40'000);
    }
};

TEST_F(LongText, EveryPainterPaintsOnlyWhatShows) {
    const ImVec2 a(10, 10), b(300, 30);
    paints([&] { cell_text(ImGui::GetWindowDrawList(), a, b, text, FontFamily::Proportional, 14, f.palette[7], false); });
    paints([&] { cell_text(ImGui::GetWindowDrawList(), a, b, text, FontFamily::Monospace, 13, f.palette[7], true); });
    paints([&] { full_width_label(text, f.palette[7]); });
    paints([&] {
        ImGui::SetCursorScreenPos(ImVec2(0, 650));  // starts in view, runs far below it
        full_width_label(text, f.palette[7]);
    });
    paints([&] { message_panel(f.palette, text, text, true); });
    paints([&] { paint_text_centred(ImGui::GetWindowDrawList(), ImGui::GetFont(), 14, ImVec2(400, 300), f.palette[7], text); });
    paints([&] { paint_text_pane(ImGui::GetWindowDrawList(), a, b, text, {{5, 90'000}}, f.palette[7], f.palette[13], 0); });
    paints([&] { toolbar_button(f.palette, IconId::Lines, text, false, true, text); });
    paints([&] { hover_text(text); });
}

TEST_F(LongText, PathFieldShownAndEdited) {
    std::string value = text;
    const auto body = [&] {
        ImGui::SetCursorScreenPos(ImVec2(20, 20));
        path_field(f.gui, f.palette, "p", "Esquerda", value, PathDialogKind::PickFile, 500);
        ImGui::SetCursorScreenPos(ImVec2(20, 100));
        std::string copy = text;
        TextFieldOptions multi;
        multi.multiline = true;
        multi.width = 400;
        multi.height = 300;
        text_field(f.gui, "m", copy, multi);
    };
    paints(body);
    f.click(ImVec2(100, 34), body);  // the field takes the text
    paints(body);
    f.type("x", body);
    paints(body);
    EXPECT_EQ(value.size(), text.size() + 1);
}

TEST_F(LongText, TabTitlesAndHomeCards) {
    // The strip cuts titles, but its tooltip shows the whole title.
    auto tab = std::make_unique<HomeView>();
    std::vector<StripTab> strip(2);
    strip[0].title = strip[0].shown = "Início";
    strip[1].title = text;
    strip[1].shown = shown_tab_title(text);
    strip[0].width = strip[1].width = 200;
    const StripLayout layout = layout_strip(strip, 800);
    std::size_t active = 0;
    std::optional<std::size_t> close;
    f.move(ImVec2(300, 16), [&] { tab_strip(strip, layout, ImVec2(0, 0), active, f.palette, close); });
    paints([&] { tab_strip(strip, layout, ImVec2(0, 0), active, f.palette, close); });

    Config config;
    Session s = session_for_kind(SessionKind::Text);
    s.name = text;
    s.paths = {text, text};
    config.sessions = {s};
    config.recent = {s};
    HomeView home;
    home.selection = HomeSelection::saved(0);
    home.search.clear();
    std::vector<AppAction> actions;
    paints([&] {
        ViewContext ctx{config, actions, nullptr, f.palette, true};
        home.ui(f.gui, ctx);
    });
}

}  // namespace
}  // namespace miravel

namespace miravel {
namespace {

// A path of any length given at start opens its tab and every frame renders.
TEST(LongPathAtStart, EveryKindOpensAndPaints) {
    const std::string path = "/tmp/" + std::string(100'000, 'p');
    for (SessionKind kind : {SessionKind::Text, SessionKind::TextMerge, SessionKind::TextEdit, SessionKind::Hex,
                             SessionKind::Table, SessionKind::Picture, SessionKind::Folder, SessionKind::FolderSync,
                             SessionKind::FolderMerge}) {
        SCOPED_TRACE(static_cast<int>(kind));
        test::Headless h;
        Session s = session_for_kind(kind);
        for (std::string& p : s.paths) p = path;
        StartupRequest req;
        req.launch = s;
        h.start(req);
        h.frames(3);
        EXPECT_GE(h.app().tabs().size(), 2u);
    }
}

// A cell measures only the start of its text that can fill it: enough to
// reach past its width, and little more, line breaks counted as spaces.
TEST_F(LongText, ACellTakesTheStartThatFillsIt) {
    f.frame([] {});
    ImFont* font = font_of(FontFamily::Proportional, 13.0f);
    auto width_of = [&](std::string_view s) {
        return font->CalcTextSizeA(13.0f, FLT_MAX, 0.0f, s.data(), s.data() + s.size()).x;
    };
    for (float width : {1.0f, 60.0f, 260.0f}) {
        const std::string_view start = text_within(text, font, 13.0f, width);
        EXPECT_EQ(text.compare(0, start.size(), start), 0);
        EXPECT_GT(width_of(start), width);
        EXPECT_LT(start.size(), 200u) << width;
    }
    EXPECT_EQ(text_within("curto", font, 13.0f, 260.0f), "curto");
    std::string broken = text;
    broken[3] = '\n';
    broken[9] = '\r';
    std::string spaced = text;
    spaced[3] = spaced[9] = ' ';
    EXPECT_EQ(text_within(broken, font, 13.0f, 100.0f).size(), text_within(spaced, font, 13.0f, 100.0f).size());
}

}  // namespace
}  // namespace miravel
