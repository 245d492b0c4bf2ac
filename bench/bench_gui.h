#pragma once
// The window interface for benchmarks of whole tab frames: no window, no
// dialogs, no textures, repaints dropped; and the toolkit those frames draw
// with.

#include <imgui.h>

#include "platform/windowless_gui.h"
#include "ui/core/fonts.h"
#include "ui/core/theme.h"

namespace miravel::bench {

using BenchGui = WindowlessGui;

// A toolkit context of `display` points with the fonts and the light theme,
// ended with the object.
struct BenchToolkit {
    explicit BenchToolkit(ImVec2 display = ImVec2(1400, 900)) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = display;
        io.DeltaTime = 1.0f / 60.0f;
        install_fonts(1.0f);
        apply_theme(false);
    }
    ~BenchToolkit() { ImGui::DestroyContext(); }
    BenchToolkit(const BenchToolkit&) = delete;
    BenchToolkit& operator=(const BenchToolkit&) = delete;
};

}  // namespace miravel::bench
