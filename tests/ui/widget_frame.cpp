/*
 * Drives Dear ImGui for tests without a renderer: each frame covers the whole display with one
 * window, runs the caller's body inside it and leaves the result in draw lists for the tests to
 * read. The constructor creates the context before it touches IO, fonts or theme, because all of
 * those live in it. Input goes into the IO object and the dialog stub before a frame; keys and
 * typed text are wiped after it, while mouse position and button state carry over to the next.
 */
#include "ui/widget_frame.h"

#include <imgui_internal.h>

namespace miravel::test {

namespace {

constexpr int kEnterIndex = 40;  // where the SDL backend maps Enter
constexpr const char* kWindowName = "##widget_frame";

class QuietRepaint final : public RepaintHandle {
public:
    void request_repaint() override {}
    void request_repaint_after(std::chrono::nanoseconds) override {}
};

}  // namespace

std::shared_ptr<RepaintHandle> DialogGui::repaint_handle() {
    static auto handle = std::make_shared<QuietRepaint>();
    return handle;
}

WidgetFrame::WidgetFrame(ImVec2 display, bool dark) : palette(palette_for(dark)) {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = display;
    io.DeltaTime = 1.0f / 60.0f;
    io.KeyMap[ImGuiKey_Enter] = kEnterIndex;
    install_fonts(1.0f);
    apply_theme(dark);
}

WidgetFrame::~WidgetFrame() { ImGui::DestroyContext(context_); }

void WidgetFrame::frame(const Body& body) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    // Like the central panel: no margin, filled with slot 0, no border.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, palette[0].vec4());
    ImGui::Begin(kWindowName, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    // Begin has already read the pushed colour and style values, so they are popped here and the
    // body runs with the theme's own style.
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
    body();
    ImGui::End();
    ImGui::Render();
    gui.key_queue.clear();
    gui.typed.clear();
    // A key thus lasts one frame, and setting it again later counts as a new press. Mouse buttons
    // are not reset here, which is why click releases the button itself.
    for (bool& down : io.KeysDown) down = false;
}

void WidgetFrame::move(ImVec2 pos, const Body& body) {
    ImGui::GetIO().MousePos = pos;
    frame(body);
}

void WidgetFrame::click(ImVec2 pos, const Body& body) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pos;
    // With the button still up, this frame lets the body see the pointer at its new place before
    // the press arrives.
    frame(body);
    io.MouseDown[0] = true;
    frame(body);
    io.MouseDown[0] = false;
    frame(body);
}

void WidgetFrame::press_enter(const Body& body) {
    ImGui::GetIO().KeysDown[kEnterIndex] = true;
    gui.key_queue.push(KeyPress{Key::Enter, {}});
    frame(body);
}

void WidgetFrame::type(const char* text, const Body& body) {
    ImGui::GetIO().AddInputCharactersUTF8(text);
    gui.typed = text;
    frame(body);
}

ImDrawList* WidgetFrame::draw_list() const { return ImGui::FindWindowByName(kWindowName)->DrawList; }

bool has_colour(const ImDrawList* list, ImU32 colour, int first) {
    for (int i = first; i < list->VtxBuffer.Size; ++i)
        if (list->VtxBuffer[i].col == colour) return true;
    return false;
}

bool has_colour(const ImDrawList* list, ImU32 colour) { return has_colour(list, colour, 0); }

}  // namespace miravel::test
