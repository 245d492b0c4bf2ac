// The two side columns: a path field and a header strip for each side.

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <imgui_internal.h>

#include <algorithm>

#include "engine/errortext.h"
#include "ui/core/keyboard_focus.h"
#include "ui/textcmp/textcmp.h"
#include "ui/textcmp/textcmp_ui.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/widget_paint.h"
#include "ui/widgets/widgets.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

constexpr float kSmallSize = 11.5f;

// The names are worked out for both sides at once and kept until the generation changes, so the
// lines aren't gone through on each frame. endings_valid covers the first call, when the stored
// generation could match by chance.
const char* side_ending_name(TextCompareView& tab, Side side) {
    TextViewUiState& ui = textcmp_ui_state(tab);
    if (!ui.endings_valid || ui.endings_generation != tab.generation) {
        ui.endings[0] = line_ending_name(tab.docs[0].lines);
        ui.endings[1] = line_ending_name(tab.docs[1].lines);
        ui.endings_valid = true;
        ui.endings_generation = tab.generation;
    }
    return ui.endings[side];
}

void small_label(std::string_view text, Color color) {
    ImGui::PushFont(font_of(FontFamily::Proportional, kSmallSize));
    ImGui::PushStyleColor(ImGuiCol_Text, color.vec4());
    ImGui::AlignTextToFramePadding();
    plain_text(text);
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

void textcmp_pane_header(TextCompareView& tab, Side side, Color weak, Color mark) {
    if (tab.dirty(side)) {
        small_label("● alterado", mark);
        ImGui::SameLine();
    }
    const TextDocument& doc = tab.docs[side];
    std::vector<std::string> parts;
    // Without a modification time both the date and the size are left out. Encoding and line
    // ending depend on `loaded` instead, so they vanish after a failed load.
    if (doc.modified) {
        parts.push_back(format_datetime(doc.modified));
        parts.push_back(fmt::format("{} bytes", format_count(doc.size)));
    }
    if (tab.loaded) {
        parts.push_back(encoding_name(doc.encoding));
        parts.push_back(side_ending_name(tab, side));
    }
    small_label(fmt::format("{}", fmt::join(parts, " · ")), weak);
    if (tab.loaded) {
        ImGui::SameLine();
        // Both columns have a button with the same label; the side in the ID stack keeps ImGui
        // from taking them for one item.
        ImGui::PushID(side);
        ImGui::PushFont(font_of(FontFamily::Proportional, kSmallSize));
        const bool edit = ImGui::SmallButton("Editar texto");
        focus_stop();
        describe_last_item(ItemRole::Button, side == 0 ? "Editar texto (esquerda)" : "Editar texto (direita)");
        // Setting this opens the dialog, which textcmp_dialogs draws later in the frame.
        if (edit) tab.side_editor = SideEditor{side, textcmp_side_text(tab, side)};
        ImGui::PopFont();
        ImGui::PopID();
    }
}

bool textcmp_path_pickers(TextCompareView& tab, GuiContext& gui, Side side, float width, const Palette& palette) {
    const char* label = side == 0 ? "Arquivo da esquerda" : "Arquivo da direita";
    // The field edits a copy, so a path that is refused below never reaches the tab.
    std::string copy = tab.paths[side];
    const bool finished = path_field(gui, palette, label, label, copy, PathDialogKind::PickFile, width);
    bool reported = false;
    // An unchanged path passes even on an edited side, so finishing the field there still reports
    // and the frame can ask about reloading. A changed path is taken over at once, but reported
    // only when the field is finished.
    if (copy == tab.paths[side] || !tab.dirty(side)) {
        tab.paths[side] = std::move(copy);
        reported = finished;
    } else {
        // The field keeps its own copy while it is active: end it so that it
        // shows the kept path again.
        ImGui::ClearActiveID();
        tab.status = "Salve ou desfaça as alterações antes de trocar o arquivo.";
    }
    const ImVec2 strip = ImGui::GetCursorScreenPos();
    ImGui::BeginGroup();
    textcmp_pane_header(tab, side, palette[8], palette[24]);
    ImGui::EndGroup();
    // Gives the strip the height of one frame whatever its small text measures. The empty Dummy
    // then submits an item at the moved cursor and makes the group as wide as the column.
    ImGui::SetCursorScreenPos(ImVec2(strip.x, strip.y + ImGui::GetFrameHeight()));
    ImGui::Dummy(ImVec2(width, 0.0f));
    return reported;
}

}  // namespace

bool textcmp_sides_row(TextCompareView& tab, GuiContext& gui, const Palette& palette, float width) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // The 48 points are 6 on the left, 30 between the columns and 12 on the right. A width of 648
    // gives columns of 300, starting at 6 and 336.
    const float column = std::max((width - 48.0f) / 2.0f, 1.0f);
    bool committed = false;
    float bottom = start.y;
    for (Side side : {0, 1}) {
        const float x = start.x + 6.0f + side * (column + 30.0f);
        ImGui::SetCursorScreenPos(ImVec2(x, start.y + 4.0f));
        ImGui::BeginGroup();
        // The call stands before the `||`: the other way round, a commit on the left would skip
        // drawing the right column in that frame.
        committed = textcmp_path_pickers(tab, gui, side, column, palette) || committed;
        ImGui::EndGroup();
        // The taller column decides where the next part of the tab starts.
        bottom = std::max(bottom, ImGui::GetItemRectMax().y);
    }
    ImGui::SetCursorScreenPos(ImVec2(start.x, bottom + 2.0f));
    return committed;
}

}  // namespace miravel
