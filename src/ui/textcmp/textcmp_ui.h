#pragma once
// The drawing routines of the text comparison tab and what they keep between
// frames. Each is called by the frame (TextCompareView::ui) in its order.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/textcmp/textcmp.h"
#include "ui/widgets/virtual_list.h"

namespace miravel {

enum class LineMenuAction : std::uint8_t { CopyHunkRight, CopyHunkLeft, EditLine, InsertLineBelow, DeleteLine, CopyLine };

// The row whose context menu is open, with the rows' generation at opening:
// a choice made after the rows changed is dropped.
struct RowMenu {
    std::size_t row = 0;
    Side side = 0;
    bool has_line = false;
    std::uint64_t generation = 0;
};

// A mark of the difference map, in rows, merged where rows touch.
struct MapMark {
    std::size_t first = 0;
    std::size_t end = 0;
    int slot = 12;
};

// A band of the difference map in whole pixel rows (its edges in points).
struct MapStrip {
    float y0 = 0;
    float y1 = 0;
    int slot = 12;
};

// What the strips were made for: the marks' key and the map's place.
struct MapStripKey {
    std::uint64_t generation = 0;
    bool hide = false;
    float top = 0;
    float height = 0;
    float scale = 1;
    bool operator==(const MapStripKey&) const = default;
};

struct TextViewUiState {
    VirtualListState list;
    std::optional<RowMenu> menu;
    bool menu_open_request = false;
    bool caret_to_end = false;  // the line editor's first frame
    // The line editor as last drawn. The rows take a click after the editor
    // has seen it, so its loss of the keyboard shows only on a later frame.
    bool editor_active = false;
    bool editor_drawn = false;
    ImGuiID editor_id = 0;
    ImVec2 editor_min, editor_max;

    bool marks_valid = false;
    std::uint64_t marks_generation = 0;
    bool marks_hide = false;
    std::vector<MapMark> marks;

    bool strips_valid = false;
    MapStripKey strips_key;
    std::vector<MapStrip> strips;

    bool endings_valid = false;
    std::uint64_t endings_generation = 0;
    const char* endings[2] = {"", ""};
};

TextViewUiState& textcmp_ui_state(TextCompareView& tab);

// What the rows leave for the body during one frame.
struct TextRowEvents {
    struct At {
        std::size_t row = 0;
        Side side = 0;
    };
    std::optional<At> clicked;
    std::optional<At> double_clicked;
    std::optional<At> arrow;  // side is the target
    struct Choice {
        std::size_t row = 0;
        Side side = 0;
        LineMenuAction action = LineMenuAction::CopyHunkRight;
    };
    std::optional<Choice> menu_choice;
    std::optional<bool> edit_end;  // confirm
};

// Applies the events of one frame, in their order.
void textcmp_apply_row_events(TextCompareView& tab, const TextRowEvents& events);
// The difference map's marks (cached by generation).
const std::vector<MapMark>& textcmp_map_marks(TextCompareView& tab);
// What the map paints for a map from `top` to `top + height` (points) at
// `scale` pixels per point: every pixel row in the colour of the last mark
// over its centre, neighbouring rows of one colour in one strip (cached).
const std::vector<MapStrip>& textcmp_map_strips(TextCompareView& tab, float top, float height, float scale);
// The cursor row for a press at `fraction` (0 top … 1 bottom) of the map.
std::size_t map_row_at(std::size_t rows, float fraction);
// Where the map draws the cursor's line.
float map_cursor_y(float top, float height, std::size_t cursor, std::size_t rows);

// Drawing: each returns what the frame needs of it.
bool textcmp_sides_row(TextCompareView& tab, GuiContext& gui, const Palette& palette, float width);
void textcmp_body(TextCompareView& tab, GuiContext& gui, ViewContext& ctx, ImVec2 min, ImVec2 max);
void textcmp_current_line_detail(TextCompareView& tab, const Palette& palette);
void textcmp_difference_map(TextCompareView& tab, const Palette& palette, ImVec2 min, ImVec2 max);

// The line handed to the clipboard by "Copiar linha para a área de
// transferência"; through the toolkit, which the window wires to SDL.
void textcmp_copy_to_clipboard(std::string_view text);


}  // namespace miravel
