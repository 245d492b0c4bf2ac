#include "ui/core/modal_dialog.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "ui/core/keyboard_focus.h"
#include "ui/core/theme.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

// Which dialogs were drawn in the previous frame and in this one. Dialogs
// are plain toolkit windows over a backdrop window of their own, so that any
// number of them (a tab's and the application's) stack in drawing order.
struct ModalLayer {
    ImGuiContext* context = nullptr;
    int frame = -1;
    std::vector<ImGuiID> this_frame;
    std::vector<ImGuiID> previous_frame;
    ImGuiWindow* top_this_frame = nullptr;
    ImGuiWindow* top_previous_frame = nullptr;
};

ModalLayer g_layer;

void rotate_layer() {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    int frame = ImGui::GetFrameCount();
    if (g_layer.context != ctx) {
        g_layer = ModalLayer{};
        g_layer.context = ctx;
    }
    if (g_layer.frame == frame) return;
    if (g_layer.frame == frame - 1) {
        g_layer.previous_frame = std::move(g_layer.this_frame);
        g_layer.top_previous_frame = g_layer.top_this_frame;
    } else {
        g_layer.previous_frame.clear();
        g_layer.top_previous_frame = nullptr;
    }
    g_layer.this_frame.clear();
    g_layer.top_this_frame = nullptr;
    g_layer.frame = frame;
}

constexpr float kMaxContentWidth = 520.0f;
constexpr float kSideRoom = 60.0f;
constexpr float kVerticalRoom = 190.0f;

// A line is as high as its font's size, but descenders (an underscore) hang
// below it: the body's last line, in the body or the monospace text, needs
// that room too.
float descent_room() {
    float room = 0.0f;
    for (TextStyle text : {TextStyle::Body, TextStyle::Monospace}) {
        const ImFont* font = font_for(text);
        if (!font) continue;
        const float below = font->Ascent - font->Descent - font->FontSize;
        room = std::max(room, below * font->Scale * ImGui::GetIO().FontGlobalScale);
    }
    return room;
}

}  // namespace

bool modal_layer_open() {
    rotate_layer();
    return !g_layer.previous_frame.empty();
}

ImGuiWindow* top_dialog_window() {
    rotate_layer();
    return g_layer.top_previous_frame;
}

std::optional<std::size_t> modal_dialog(GuiContext& gui, std::string_view title,
                                        const std::vector<std::string>& buttons,
                                        const std::function<void()>& body) {
    rotate_layer();
    const ImGuiID id = ImHashStr(title.data(), title.size(), ImHashStr("modal"));
    const auto& prev = g_layer.previous_frame;
    const bool appearing = std::find(prev.begin(), prev.end(), id) == prev.end();
    const bool topmost = !prev.empty() && prev.back() == id;
    g_layer.this_frame.push_back(id);

    const ImGuiIO& io = ImGui::GetIO();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 display = io.DisplaySize;
    const float content_w = std::max(std::min(display.x - kSideRoom, kMaxContentWidth), 1.0f);
    const float max_body_h = std::max(display.y - kVerticalRoom, 1.0f);

    char name[40];
    std::snprintf(name, sizeof name, "##modal_backdrop_%08x", id);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(display);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, style.Colors[ImGuiCol_ModalWindowDimBg]);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin(name, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
    if (appearing) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
    const bool backdrop_clicked =
        ImGui::InvisibleButton("##backdrop", ImVec2(std::max(display.x, 1.0f), std::max(display.y, 1.0f)));
    ImGui::PopItemFlag();
    ImGui::End();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();

    std::snprintf(name, sizeof name, "##modal_%08x", id);
    const float window_w = content_w + 2 * style.WindowPadding.x;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(window_w, 0), ImVec2(window_w, FLT_MAX));
    ImGui::Begin(name, nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoNavFocus);
    g_layer.top_this_frame = ImGui::GetCurrentWindow();
    if (appearing) {
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ImGui::FocusWindow(ImGui::GetCurrentWindow());
        // No item is focused yet: the first Tab goes to the first one.
        GImGui->NavInitRequest = false;
        GImGui->NavId = 0;
    }
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + content_w);

    ImGui::PushFont(font_for(TextStyle::Heading));
    plain_text(title);
    ImGui::PopFont();
    ImGui::Dummy(ImVec2(0, 6));

    // The body area shrinks to a short body; its height is measured in one
    // frame and used in the next, and the window takes its size a frame
    // later still (the application asks for frames until it has settled).
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID height_key = ImGui::GetID("##body_height");
    const float measured = storage->GetFloat(height_key, 0.0f);
    const float body_h = std::max(std::min(measured, max_body_h), 1.0f);
    ImGui::BeginChild("##body", ImVec2(content_w, body_h), false);
    ImGui::PushTextWrapPos(0.0f);
    const float start_y = ImGui::GetCursorPosY();
    body();
    const float content_h = ImGui::GetCursorPosY() - start_y - style.ItemSpacing.y + descent_room();
    ImGui::PopTextWrapPos();
    ImGui::EndChild();
    storage->SetFloat(height_key, std::max(content_h, 1.0f));

    ImGui::Dummy(ImVec2(0, 10));
    std::optional<std::size_t> answer;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (i > 0) ImGui::SameLine();
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Button(buttons[i].c_str())) answer = i;
        focus_stop();
        ImGui::PopID();
    }
    ImGui::PopTextWrapPos();
    ImGui::End();

    if (answer || buttons.empty()) return answer;
    const std::size_t last = buttons.size() - 1;
    if (backdrop_clicked && !appearing) return last;
    // Escape belongs to an open list (a combo box) inside the dialog first.
    if (topmost && !any_popup_open() && gui.keys().consume_exact(Key::Escape)) return last;
    return std::nullopt;
}

}  // namespace miravel
