/*
 * Holds the light and dark colour tables and turns either into the toolkit's style. A flag selects
 * the table, which is copied into a palette. Applying a look builds a complete style from that
 * palette on the side, then replaces the live one in a single assignment, so widgets take their
 * colours from the same tables as code that paints with the palette.
 */
#include "ui/core/theme.h"

namespace miravel {

namespace {

// Each cast keeps the low 8 bits of the shifted value: for 0x0d7c74, `rgb >> 8` is 0x0d7c and
// green becomes 0x7c.
constexpr Color hex(std::uint32_t rgb) {
    return Color{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                 static_cast<std::uint8_t>(rgb), 255};
}

// An entry's position is its slot number. With seven entries to a row, the third of the second row
// is slot 9, the accent. Both tables must keep this order, and an entry left out at the end would
// become opaque black without a compile error.
constexpr std::array<Color, kPaletteSize> kLight = {
    hex(0xf3f6f7), hex(0xffffff), hex(0xe9eff1), hex(0xd2dce1), hex(0xdee6e9), hex(0x92a4ad), hex(0xcdd8dd),
    hex(0x18242b), hex(0x60707a), hex(0x0d7c74), hex(0xcfeee9), hex(0xc4e3f0), hex(0xbe1a26), hex(0xfde8e8),
    hex(0xfac4c4), hex(0x2355be), hex(0xe7eefd), hex(0x6d34c4), hex(0xf1eafd), hex(0xecf0f2), hex(0x08808c),
    hex(0xdcf4f5), hex(0xaa248c), hex(0xfae4f5), hex(0xa56400), hex(0xfff2cc), hex(0x1e803e),
};

constexpr std::array<Color, kPaletteSize> kDark = {
    hex(0x151b1f), hex(0x1c2328), hex(0x222b31), hex(0x0e1316), hex(0x171e22), hex(0x52636e), hex(0x3a464e),
    hex(0xe2e8ec), hex(0x92a0aa), hex(0x2dd4bf), hex(0x174242), hex(0x244e5c), hex(0xff8080), hex(0x482428),
    hex(0x7a3036), hex(0x82afff), hex(0x222e4a), hex(0xbea0ff), hex(0x34284e), hex(0x283036), hex(0x2dd4bf),
    hex(0x143e3c), hex(0xf08cdc), hex(0x462242), hex(0xfbbf24), hex(0x4a3a14), hex(0x6ed282),
};

}  // namespace

Palette palette_for(bool dark) {
    Palette p;
    p.colors = dark ? kDark : kLight;
    p.dark = dark;
    return p;
}

void apply_theme(bool dark) {
    const Palette p = palette_for(dark);
    ImGuiStyle style;  // the toolkit's default shapes and spacing
    // Fills the whole colour array first, so entries not set below still suit the chosen look.
    if (dark)
        ImGui::StyleColorsDark(&style);
    else
        ImGui::StyleColorsLight(&style);

    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = p[slot::kText].vec4();
    c[ImGuiCol_TextDisabled] = p[slot::kWeakText].vec4();
    c[ImGuiCol_WindowBg] = p[slot::kWindow].vec4();  // dialogs; the panels set slot 0 themselves
    // Fully transparent, so a child area shows the background it lies on.
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = p[slot::kWindow].vec4();
    c[ImGuiCol_Border] = p[slot::kBorder].vec4();
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_FrameBg] = p[slot::kWindow].vec4();
    c[ImGuiCol_FrameBgHovered] = p[slot::kHover].vec4();
    c[ImGuiCol_FrameBgActive] = p[slot::kHover].vec4();
    c[ImGuiCol_TitleBg] = p[slot::kFaint].vec4();
    c[ImGuiCol_TitleBgActive] = p[slot::kFaint].vec4();
    c[ImGuiCol_TitleBgCollapsed] = p[slot::kFaint].vec4();
    c[ImGuiCol_MenuBarBg] = p[slot::kWindow].vec4();
    c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ScrollbarGrab] = p[slot::kBorder].vec4();
    c[ImGuiCol_ScrollbarGrabHovered] = p[slot::kTabStripLine].vec4();
    c[ImGuiCol_ScrollbarGrabActive] = p[slot::kAccent].vec4();
    c[ImGuiCol_CheckMark] = p[slot::kAccent].vec4();
    c[ImGuiCol_SliderGrab] = p[slot::kAccent].vec4();
    c[ImGuiCol_SliderGrabActive] = p[slot::kAccent].vec4();
    c[ImGuiCol_Button] = p[slot::kWindow].vec4();
    c[ImGuiCol_ButtonHovered] = p[slot::kHover].vec4();
    c[ImGuiCol_ButtonActive] = p[slot::kHover].vec4();
    c[ImGuiCol_Header] = p[slot::kSelection].vec4();
    c[ImGuiCol_HeaderHovered] = p[slot::kHover].vec4();
    c[ImGuiCol_HeaderActive] = p[slot::kSelection].vec4();
    c[ImGuiCol_Separator] = p[slot::kBorder].vec4();
    c[ImGuiCol_SeparatorHovered] = p[slot::kAccent].vec4();
    c[ImGuiCol_SeparatorActive] = p[slot::kAccent].vec4();
    c[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ResizeGripHovered] = p[slot::kAccent].vec4();
    c[ImGuiCol_ResizeGripActive] = p[slot::kAccent].vec4();
    c[ImGuiCol_Tab] = p[slot::kIdleTab].vec4();
    c[ImGuiCol_TabHovered] = p[slot::kWindow].vec4();
    c[ImGuiCol_TabActive] = p[slot::kFaint].vec4();
    c[ImGuiCol_TableHeaderBg] = p[slot::kFaint].vec4();
    c[ImGuiCol_TableBorderStrong] = p[slot::kBorder].vec4();
    c[ImGuiCol_TableBorderLight] = p[slot::kBorder].vec4();
    c[ImGuiCol_TableRowBg] = ImVec4(0, 0, 0, 0);
    // Tables that ask for row backgrounds alternate between the clear colour above and this one,
    // which makes the stripes.
    c[ImGuiCol_TableRowBgAlt] = p[slot::kFaint].vec4();
    c[ImGuiCol_TextSelectedBg] = p[slot::kSelection].vec4();
    c[ImGuiCol_NavHighlight] = p[slot::kAccent].vec4();
    // Black at about 39% opacity (100 / 255), drawn over what lies behind a modal window.
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 100.0f / 255.0f);

    // The toolkit's default frame border is 0; without this the border colour would not show
    // around fields and buttons.
    style.FrameBorderSize = 1.0f;
    style.WindowBorderSize = 1.0f;
    style.PopupBorderSize = 1.0f;
    style.FrameRounding = 6.0f;
    style.GrabRounding = 6.0f;
    style.PopupRounding = 6.0f;
    style.WindowRounding = 6.0f;
    style.ItemSpacing = ImVec2(6.0f, 5.0f);
    // Frame height = 14-point text + 2 x 6 = the 26-point interaction height.
    style.FramePadding = ImVec2(10.0f, 6.0f);
    style.ItemInnerSpacing = ImVec2(6.0f, 5.0f);

    // Replaces sizes as well as colours, so scaling applied earlier to the live style is lost. A
    // toolkit context must be current.
    ImGui::GetStyle() = style;
}

}  // namespace miravel
