/*
 * Turns the open tabs into a strip in three steps: strip_tabs measures them, layout_strip places
 * them in rows, and tab_strip draws them and reads the mouse and keyboard focus. The three share
 * one index, the tab's position in the list, so strip and layout must come from the same list.
 * Index 0 is special throughout: it has no close button and cannot be closed from here. Nothing is
 * kept between calls; closing is only requested, through close_request.
 */
#include "ui/app/tabstrip.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>

#include "engine/utf8.h"
#include "ui/core/keyboard_focus.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/widget_paint.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

// The cut length must stay below the limit. A title of 34 characters is shown whole, and one of 35
// becomes 33 plus the ellipsis, so a cut title is never longer than a whole one.
constexpr std::size_t kWholeTitleLimit = 35;
constexpr std::size_t kCutTitleLength = 33;
constexpr float kTitleFontSize = 14.0f;

ImFont* title_font() { return font_of(FontFamily::Proportional, kTitleFontSize); }

float text_width(const std::string& text) {
    // text_extent measures in the current font, so the strip's font is pushed first; tab_strip
    // draws with the same one.
    ImGui::PushFont(title_font());
    float w = text_extent(text).x;
    ImGui::PopFont();
    return w;
}

}  // namespace

std::string shown_tab_title(const std::string& title) {
    const std::string text = utf8_lossy(title);
    std::size_t pos = 0, count = 0, cut = 0;
    while (pos < text.size()) {
        next_code_point(text, pos);
        ++count;
        // A byte offset just after the 33rd code point, so the cut never splits a character: after
        // 33 two-byte letters it is 66.
        if (count == kCutTitleLength) cut = pos;
        if (count >= kWholeTitleLimit) return text.substr(0, cut) + "…";
    }
    return text;
}

std::vector<StripTab> strip_tabs(const std::vector<std::unique_ptr<Tab>>& tabs) {
    std::vector<StripTab> out;
    out.reserve(tabs.size());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        StripTab t;
        t.title = tabs[i]->title();
        t.unsaved = tabs[i]->has_unsaved_changes();
        t.shown = shown_tab_title(t.title);
        // Left of the text go 14 points, or 28 with the unsaved dot; right of it 14, or 34 where a
        // close button needs room. A text of 100 gives 128 for a saved first tab and 162 for an
        // unsaved later one. tab_strip draws with the same distances, so change both together.
        t.width = text_width(t.shown) + (t.unsaved ? 28.0f : 14.0f) + (i == 0 ? 14.0f : 34.0f);
        out.push_back(std::move(t));
    }
    return out;
}

StripLayout layout_strip(const std::vector<StripTab>& tabs, float width) {
    StripLayout layout;
    float x = 0, y = 0;
    for (const auto& t : tabs) {
        // The test on x keeps a tab wider than the strip on its empty row instead of leaving a
        // blank one above. With width 300 and three tabs of 120, the third would end at 366, so it
        // starts a row at y = 35.
        if (x > 0 && x + t.width > width) {
            x = 0;
            y += kTabHeight + kTabSpacing;
        }
        layout.positions.emplace_back(x, y);
        x += t.width + kTabSpacing;
    }
    // y is the top of the last row, so no spacing is added below it: two rows take 67. An empty
    // strip still takes one row.
    layout.height = tabs.empty() ? kTabHeight : y + kTabHeight;
    return layout;
}

void tab_strip(const std::vector<StripTab>& strip, const StripLayout& layout, ImVec2 origin, std::size_t& active,
               const Palette& palette, std::optional<std::size_t>& close_request) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImFont* font = title_font();
    // FontSize is in baked pixels and the global scale is 1/zoom, so the product is in points: at
    // zoom 2, 28 × 0.5 = 14.
    const float font_size = font->FontSize * ImGui::GetIO().FontGlobalScale;
    const bool window_hovered = ImGui::IsWindowHovered();

    for (std::size_t i = 0; i < strip.size(); ++i) {
        const StripTab& t = strip[i];
        const bool is_active = i == active;
        const ImVec2 min(origin.x + layout.positions[i].x, origin.y + layout.positions[i].y);
        const ImVec2 max(min.x + t.width, min.y + kTabHeight);
        const float mid_y = (min.y + max.y) * 0.5f;
        // Every tab uses the same names "tab" and "close"; the index keeps their ids apart.
        ImGui::PushID(static_cast<int>(i));
        // In the Tab order a tab comes before its close button.
        const ImGuiID tab_id = ImGui::GetID("tab");
        // The tab's button is submitted only further down, so its id and rectangle are passed by
        // hand. The id matches because both are formed under the same PushID.
        focus_stop(tab_id, ImRect(min, max));

        // The close button takes the pointer first, so a click on it is not
        // also a click on the tab beneath.
        bool close_hovered = false, close_clicked = false, close_focused = false;
        ImRect close_rect;
        if (i != 0) {
            const ImVec2 cc(max.x - 16.0f, mid_y);
            close_rect = ImRect(ImVec2(cc.x - 10, cc.y - 10), ImVec2(cc.x + 10, cc.y + 10));
            const ImGuiID close_id = ImGui::GetID("close");
            ImGui::ItemAdd(close_rect, close_id);
            focus_stop();
            bool held = false;
            close_clicked = ImGui::ButtonBehavior(close_rect, close_id, &close_hovered, &held);
            close_focused = has_keyboard_focus(close_id);
            describe_item(ItemRole::Button, fmt::format("Fechar a aba {}", t.title), close_rect.Min, close_rect.Max);
        }

        ImGui::SetCursorScreenPos(min);
        const bool clicked = ImGui::InvisibleButton("tab", ImVec2(t.width, kTabHeight));
        const bool tab_hovered = ImGui::IsItemHovered();
        const bool tab_focused = has_keyboard_focus(tab_id);
        describe_item(ItemRole::Tab, t.unsaved ? fmt::format("{}, alterações não salvas", t.title) : t.title, min, max,
                      true, is_active);
        // InvisibleButton answers to the left button only by default, so the middle one is tested
        // apart; it counts on the press, not the release.
        const bool middle_clicked = tab_hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Middle);
        // Goes by the rectangle alone, so the tab keeps its hover fill while the pointer rests on
        // the close button.
        const bool pointer_over = window_hovered && ImGui::IsMouseHoveringRect(min, max);

        const ImU32 fill = palette.u32(is_active ? 2 : pointer_over ? 1 : 4);
        dl->AddRectFilled(min, max, fill, 8.0f, ImDrawFlags_RoundCornersTop);
        dl->AddRect(ImVec2(min.x + 0.5f, min.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), palette.u32(slot::kTabStripLine), 8.0f,
                    ImDrawFlags_RoundCornersTop, 1.0f);
        if (is_active) {
            // Painted after the outline so that it covers the bottom line of the active tab.
            dl->AddRectFilled(ImVec2(min.x + 1, max.y - 1.5f), ImVec2(max.x - 1, max.y + 0.5f), palette.u32(slot::kFaint));
            dl->AddLine(ImVec2(min.x + 7, min.y + 1.5f), ImVec2(max.x - 7, min.y + 1.5f), palette.u32(slot::kAccent), 3.0f);
        }
        if (tab_focused)
            stroke_rect_inside(dl, ImVec2(min.x + 2, min.y + 2), ImVec2(max.x - 2, max.y - 2), 8.0f, 2.0f,
                               palette[slot::kAccent], ImDrawFlags_RoundCornersTop);
        // The dot spans 14 to 22 points from the left edge, and the title then starts at 28
        // instead of 14.
        float title_x = min.x + 14.0f;
        if (t.unsaved) {
            dl->AddCircleFilled(ImVec2(min.x + 18.0f, mid_y), 4.0f, palette.u32(slot::kAmber));
            title_x += 14.0f;
        }
        paint_text_line(dl, font, font_size, ImVec2(title_x, mid_y - font_size * 0.5f), palette.u32(is_active ? 7 : 8),
                        t.shown);

        // The close button took its input before the tab but is painted after it, or the tab's
        // fill would hide it.
        if (i != 0) {
            const bool hot = close_hovered || close_focused;
            const bool with_background = hot || is_active;
            if (with_background) dl->AddRectFilled(close_rect.Min, close_rect.Max, palette.u32(hot ? 14 : 4), 6.0f);
            if (close_focused) stroke_rect_inside(dl, close_rect.Min, close_rect.Max, 6.0f, 2.0f, palette[slot::kAccent]);
            const ImVec2 cc = close_rect.GetCenter();
            const ImU32 cross = palette.u32(with_background ? 7 : 8);
            dl->AddLine(ImVec2(cc.x - 4, cc.y - 4), ImVec2(cc.x + 4, cc.y + 4), cross, 1.8f);
            dl->AddLine(ImVec2(cc.x - 4, cc.y + 4), ImVec2(cc.x + 4, cc.y - 4), cross, 1.8f);
            if (close_hovered) hover_text("Fechar aba (Ctrl+W)");
        }

        // At most one action per tab, closing before activating. Without a click, active and
        // close_request keep the values the caller gave them.
        if (close_clicked)
            close_request = i;
        else if (middle_clicked && i != 0)
            close_request = i;
        else if (clicked)
            active = i;
        // The full title, since the one drawn may be cut.
        if (tab_hovered) hover_text(t.title);
        ImGui::PopID();
    }
}

}  // namespace miravel
