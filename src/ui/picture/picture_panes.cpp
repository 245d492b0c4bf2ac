// The three panes of the picture tab and the keys of the difference pane.

#include <imgui.h>

#include <algorithm>

#include "ui/picture/picture.h"
#include "ui/core/fonts.h"
#include "ui/core/keyboard_focus.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/widgets.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

enum class PaneKind : std::uint8_t { Left, Right, Difference };

constexpr ImU32 kPaneFill = IM_COL32(0x22, 0x26, 0x2a, 0xff);
constexpr ImU32 kCaption = IM_COL32(0xdc, 0xe1, 0xe6, 0xff);

// The scale of Fit: the larger picture of both fits every pane, never enlarged.
float pane_scale(const PictureView& tab, ImVec2 size) {
    // With pictures of 1000×500 and 800×900 in a pane of 516×334, the ratios are 500/1000 and
    // 300/900, so Fit gives 0.333. Using the larger width and height of the two gives both side
    // panes the same scale.
    if (tab.zoom.kind == PictureZoom::Kind::Fixed) return tab.zoom.factor;
    const float w = static_cast<float>(std::max({tab.pictures->first.width, tab.pictures->second.width, 1u}));
    const float h = static_cast<float>(std::max({tab.pictures->first.height, tab.pictures->second.height, 1u}));
    // The margins can exceed a tiny pane and make a ratio negative; the lower bound keeps the
    // scale positive. The 1u above likewise prevents a division by zero for empty pictures.
    return std::max(std::min({(size.x - 16.0f) / w, (size.y - 34.0f) / h, 1.0f}), 1e-6f);
}

// Whether the pane has the keyboard focus. A click gives it the focus.
bool pane(PictureView& tab, const Palette& palette, const char* id, const char* caption, PaneKind kind,
          ImVec2 size) {
    // ImGui's InvisibleButton doesn't accept a zero size.
    size = ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f));
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + size.x, min.y + size.y);
    // The button also fires when activated from the keyboard; just the other activations, such as
    // a mouse click, take the focus.
    if (ImGui::InvisibleButton(id, size) && !activated_from_keyboard(ImGui::GetItemID())) take_keyboard_focus();
    focus_stop();
    const bool focused = has_keyboard_focus(ImGui::GetItemID());
    describe_last_item(ItemRole::Row, caption, true, focused);
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->AddRectFilled(min, max, kPaneFill, 6.0f);
    if (focused)
        painter->AddRect(min, max, palette.u32(slot::kAccent), 6.0f, 0, 2.0f);
    else
        painter->AddRect(min, max, palette.u32(slot::kBorder), 6.0f, 0, 1.0f);
    // The inner max keeps the clip rectangle from turning inside out when the pane is narrower or
    // lower than 4 pixels.
    painter->PushClipRect(ImVec2(min.x + 2.0f, min.y + 2.0f),
                          ImVec2(std::max(max.x - 2.0f, min.x + 2.0f), std::max(max.y - 2.0f, min.y + 2.0f)), true);
    if (tab.display && tab.pictures) {
        const auto& texture = kind == PaneKind::Left    ? tab.display->left
                              : kind == PaneKind::Right ? tab.display->right
                                                        : tab.display->difference;
        if (texture) {
            float w = 0, h = 0;
            if (kind == PaneKind::Difference) {
                w = static_cast<float>(texture->width());
                h = static_cast<float>(texture->height());
            } else {
                // A large picture's texture may have been reduced, so the side panes take the size
                // from the picture itself: at 100% a picture 10000 wide is drawn 10000 wide,
                // although its texture has 8192 at most.
                const PictureData& p = kind == PaneKind::Left ? tab.pictures->first : tab.pictures->second;
                w = static_cast<float>(p.width);
                h = static_cast<float>(p.height);
            }
            const float s = pane_scale(tab, size);
            // The centre is lowered by 10 to clear the caption. A picture that fills the height
            // left by Fit, the pane's less 34, has 27 pixels above it and 7 below.
            const ImVec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f + 10.0f);
            const ImVec2 half(w * s * 0.5f, h * s * 0.5f);
            painter->AddImage(texture->id(), ImVec2(centre.x - half.x, centre.y - half.y),
                              ImVec2(centre.x + half.x, centre.y + half.y));
        }
    }
    // Drawn after the picture, so the caption stays readable when a zoomed picture reaches under
    // it.
    ImFont* font = font_of(FontFamily::Proportional, 12.5f);
    draw_text(painter, font, 12.5f, ImVec2(min.x + 10.0f, min.y + 8.0f), kCaption, caption);
    painter->PopClipRect();
    return focused;
}

}  // namespace

void picture_panes(PictureView& tab, const ViewContext& ctx, GuiContext& gui, float width, float height) {
    const Palette& palette = ctx.palette;
    width = std::max(width, 1.0f);
    height = std::max(height, 1.0f);
    // For 808×608 each side pane gets 400×270 and the difference pane the remaining 808×330, with
    // gaps of 8.
    const ImVec2 side(std::max((width - 8.0f) / 2.0f, 1.0f), std::max((height - 8.0f) * 0.45f, 1.0f));
    pane(tab, palette, "##esquerda", "Esquerda", PaneKind::Left, side);
    ImGui::SameLine(0.0f, 8.0f);
    pane(tab, palette, "##direita", "Direita", PaneKind::Right, side);
    // The right pane's button is still the last item, so its left edge less one pane and one gap
    // is where the left pane began.
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetItemRectMin().x - side.x - 8.0f, ImGui::GetItemRectMax().y + 8.0f));
    const ImVec2 diff_size(width, std::max(height - side.y - 8.0f, 1.0f));
    const char* caption = "Diferença (clique e use as setas para ajustar o deslocamento)";
    tab.difference_focused = pane(tab, palette, "##diferenca", caption, PaneKind::Difference, diff_size);
    if (!tab.difference_focused) return;
    // The arrows stay with the pane, also while one is held down.
    if (GImGui->NavMoveSubmitted) ImGui::NavMoveRequestCancel();
    // Held keys repeat; several presses of a key in one frame make one step.
    struct Arrow {
        Key key;
        int dx, dy;
    };
    for (const Arrow a : {Arrow{Key::Left, -1, 0}, Arrow{Key::Right, 1, 0}, Arrow{Key::Up, 0, -1},
                          Arrow{Key::Down, 0, 1}}) {
        // Shift is asked first and the plain key just when that fails, so an arrow makes one step
        // of 10 or of 1, not both. The four arrows are independent: Right and Down together move
        // diagonally.
        const bool shifted = focused_widget_key_pressed(ctx, gui, Modifiers{.shift = true}, a.key);
        const bool plain = !shifted && focused_widget_key_pressed(ctx, gui, Modifiers{}, a.key);
        if (!shifted && !plain) continue;
        const int step = shifted ? 10 : 1;
        // This changes the settings alone. The difference was already refreshed earlier in this
        // frame, so the new offset is compared in the next one.
        picture_nudge(tab.settings, a.dx * step, a.dy * step);
    }
}

}  // namespace miravel
