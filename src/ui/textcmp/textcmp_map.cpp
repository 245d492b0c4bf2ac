// The difference map beside the rows and the detail of the cursor's lines.

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "ui/textcmp/textcmp.h"
#include "ui/textcmp/textcmp_ui.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/widget_paint.h"

namespace miravel {

namespace {

// Limit in bytes, not characters, for the text of each side in the detail strip.
constexpr std::size_t kDetailBytes = 4000;

// Returns a palette slot. Rows found on one side only share slot 17, so neighbouring left-only and
// right-only rows merge into one mark. Equal gives -1, which textcmp_map_marks never stores
// because row_differs drops such rows first.
int mark_slot(TextRowKind kind) {
    switch (kind) {
        case TextRowKind::Changed: return 12;
        case TextRowKind::LeftOnly:
        case TextRowKind::RightOnly: return 17;
        case TextRowKind::Minor: return 15;
        case TextRowKind::Equal: break;
    }
    return -1;
}

}  // namespace

// Folds neighbouring differing rows of the same slot into half-open ranges. The kinds Equal,
// Changed, Changed, LeftOnly give {1, 3, 12} and {3, 4, 17}. The result is kept until the
// generation or hide_unimportant changes, so code that replaces tab.rows must also raise
// tab.generation.
const std::vector<MapMark>& textcmp_map_marks(TextCompareView& tab) {
    TextViewUiState& ui = textcmp_ui_state(tab);
    if (!ui.marks_valid || ui.marks_generation != tab.generation || ui.marks_hide != tab.hide_unimportant) {
        ui.marks.clear();
        for (std::size_t i = 0; i < tab.rows.size(); ++i) {
            if (!row_differs(tab.rows[i].kind, tab.hide_unimportant)) continue;
            const int slot = mark_slot(tab.rows[i].kind);
            // The end must equal i as well as the slot: a skipped row in between leaves a gap, and
            // the next row then opens a new mark.
            if (!ui.marks.empty() && ui.marks.back().end == i && ui.marks.back().slot == slot)
                ui.marks.back().end = i + 1;
            else
                ui.marks.push_back({i, i + 1, slot});
        }
        ui.marks_valid = true;
        ui.marks_generation = tab.generation;
        ui.marks_hide = tab.hide_unimportant;
    }
    return ui.marks;
}

// Turns the marks into strips that do not overlap, by painting them into one column of device
// pixels and reading the runs back. However many rows there are, the number of strips is bounded
// by the map's height in pixels. Position, height and scale are part of the key, so moving or
// resizing the map rebuilds them.
const std::vector<MapStrip>& textcmp_map_strips(TextCompareView& tab, float top, float height, float scale) {
    const std::vector<MapMark>& marks = textcmp_map_marks(tab);
    TextViewUiState& ui = textcmp_ui_state(tab);
    const MapStripKey key{tab.generation, tab.hide_unimportant, top, height, scale};
    if (ui.strips_valid && ui.strips_key == key) return ui.strips;
    ui.strips.clear();
    ui.strips_valid = true;
    ui.strips_key = key;
    // The key is already stored, so an empty result is cached like any other.
    if (marks.empty()) return ui.strips;

    // Marks are painted in row order, so a pixel row shows the last mark
    // whose rectangle holds the row's centre.
    const double s = scale > 0.0f ? scale : 1.0;
    const double n = static_cast<double>(std::max<std::size_t>(tab.rows.size(), 1));
    // A mark is at least 2 points high: 1000 rows on a 500-point map would give half a point each.
    const double mark_h = std::max(static_cast<double>(height) / n, 2.0);
    // Gives the first pixel whose centre is at or below y. At scale 1, y = 10.3 gives 10 (centre
    // 10.5) and y = 10.6 gives 11.
    const auto first_pixel = [&](double y) { return static_cast<long long>(std::ceil(y * s - 0.5)); };
    const long long base = static_cast<long long>(std::floor(top * s));
    // The last row's mark may reach 2 points past the map's bottom.
    const long long end = first_pixel(top + height + mark_h) + 1;
    std::vector<int> pixel(static_cast<std::size_t>(std::max(end - base, 1LL)), -1);
    for (const MapMark& m : marks) {
        const double y0 = top + static_cast<double>(m.first) / n * height;
        // The end is exclusive, so the last row is end - 1 and its full mark height is added. With
        // 100 rows on 500 points, the mark {10, 12} runs from 50 to 60.
        const double y1 = top + static_cast<double>(m.end - 1) / n * height + mark_h;
        // Clamping to base and end keeps the index below inside the vector.
        const long long from = std::max(first_pixel(y0), base);
        const long long to = std::min(first_pixel(y1), end);
        for (long long k = from; k < to; ++k) pixel[static_cast<std::size_t>(k - base)] = m.slot;
    }
    // Joins equal neighbours and skips the -1 gaps. With base 100 and scale 2, the pixels 12, 12,
    // -1, 17 become 50 to 51 in slot 12 and 51.5 to 52 in slot 17.
    for (std::size_t k = 0; k < pixel.size();) {
        std::size_t j = k + 1;
        while (j < pixel.size() && pixel[j] == pixel[k]) ++j;
        if (pixel[k] >= 0)
            ui.strips.push_back({static_cast<float>(static_cast<double>(base + static_cast<long long>(k)) / s),
                                 static_cast<float>(static_cast<double>(base + static_cast<long long>(j)) / s),
                                 pixel[k]});
        k = j;
    }
    return ui.strips;
}

std::size_t map_row_at(std::size_t rows, float fraction) {
    const std::size_t n = std::max<std::size_t>(rows, 1);
    const double f = std::clamp(static_cast<double>(fraction), 0.0, 1.0);
    return std::min(static_cast<std::size_t>(std::floor(static_cast<double>(n - 1) * f)), n - 1);
}

float map_cursor_y(float top, float height, std::size_t cursor, std::size_t rows) {
    const double n = static_cast<double>(std::max<std::size_t>(rows, 1));
    const float y = top + static_cast<float>(static_cast<double>(cursor) / n * height);
    // The 2-point line stays inside the map, also on row 0.
    return std::min(std::max(y, top + 1.0f), std::max(top + height - 1.0f, top + 1.0f));
}

void textcmp_difference_map(TextCompareView& tab, const Palette& palette, ImVec2 min, ImVec2 max) {
    const float height = std::max(max.y - min.y, 1.0f);
    const float width = std::max(max.x - min.x, 1.0f);
    ImGui::SetCursorScreenPos(min);
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);  // the pointer's alone
    // The button draws nothing; it makes the strip an item that can be pressed and dragged.
    ImGui::InvisibleButton("##textcmp_map", ImVec2(width, height));
    ImGui::PopItemFlag();
    describe_last_item(ItemRole::Button, "Mapa de diferenças");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(min, ImVec2(min.x + width, min.y + height), palette.u32(1), 3.0f);

    for (const MapStrip& strip : textcmp_map_strips(tab, min.y, height, ImGui::GetIO().DisplayFramebufferScale.y))
        dl->AddRectFilled(ImVec2(min.x + 3.0f, strip.y0), ImVec2(min.x + width - 3.0f, strip.y1),
                          palette.u32(static_cast<std::size_t>(strip.slot)));
    const float cy = map_cursor_y(min.y, height, tab.cursor, tab.rows.size());
    dl->AddLine(ImVec2(min.x, cy), ImVec2(min.x + width, cy), palette.u32(7), 2.0f);

    // The item stays active until the mouse button is released, also when the pointer leaves the
    // map, and map_row_at clamps such positions. The body is drawn after the map and can follow
    // the new cursor in the same frame.
    if (ImGui::IsItemActive()) {
        const float y = ImGui::GetIO().MousePos.y;
        tab.cursor = tab.rows.empty() ? 0 : map_row_at(tab.rows.size(), (y - min.y) / height);
        tab.scroll_to_cursor = true;
    }
}

void textcmp_current_line_detail(TextCompareView& tab, const Palette& palette) {
    if (tab.cursor >= tab.rows.size()) return;
    const TextRow& row = tab.rows[tab.cursor];
    ImGui::PushFont(font_of(FontFamily::Monospace, 13.5f));
    ImGui::PushStyleColor(ImGuiCol_Text, palette[7].vec4());
    const float x = ImGui::GetCursorScreenPos().x;
    // Both sides take a line even when one has no text in this row, so the strip keeps its height
    // while the cursor moves.
    for (Side side : {0, 1}) {
        const auto line = row_line(row, side);
        std::string text = side == 0 ? "E  " : "D  ";
        if (line && *line < tab.docs[side].lines.size()) {
            // The detail shows the start of a long line, as far as a window can.
            TextLineView shown = tab.docs[side].lines[*line];
            // Measured before the text is shortened. A cut text no longer reaches the line's end,
            // so its ending is set to None. Only the local view changes, not the document.
            const bool cut = shown.text.size() > kDetailBytes;
            shown.text = utf8_prefix(shown.text, kDetailBytes);
            if (cut) shown.ending = LineEnding::None;
            text += shown_line(shown);
        }
        const ImVec2 pos(x, ImGui::GetCursorScreenPos().y);
        paint_text_line(ImGui::GetWindowDrawList(), ImGui::GetFont(), ImGui::GetFontSize(), pos,
                        palette.u32(7), text);
        // The text was painted directly, so the Dummy advances the layout by one line for the
        // second side.
        ImGui::SetCursorScreenPos(pos);
        ImGui::Dummy(ImVec2(1.0f, ImGui::GetTextLineHeight()));
    }
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

}  // namespace miravel
