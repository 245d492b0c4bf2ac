// The body of the text comparison: its empty and error states, the aligned
// rows in a list that lays out only the rows in view, the row menu and the
// line editor inside a row.

#include <fmt/format.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "ui/core/keyboard_focus.h"
#include "ui/textcmp/textcmp.h"
#include "ui/textcmp/textcmp_ui.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/text_pane.h"
#include "ui/widgets/widget_paint.h"
#include "ui/widgets/widgets.h"

namespace miravel {

namespace {

// Shown rows and hidden runs have this same height; cursor_position turns entry numbers into
// offsets on that basis.
constexpr float kRowHeight = 19.0f;
constexpr float kNumberCell = 54.0f;
constexpr float kArrowWidth = 24.0f;
// Room between the halves for the two arrows side by side, so it has to stay twice kArrowWidth (2
// * 24 = 48).
constexpr float kMiddle = 48.0f;
constexpr float kScrollbarRoom = 14.0f;
constexpr float kMonoSize = 13.5f;
constexpr std::size_t kDescriptionBytes = 1000;
constexpr const char* kMenuId = "##textcmp_row_menu";

// The cells of one row whose left edge is x0 and width w.
struct RowCells {
    // Here h is the width of one half, number cell and text cell together, not a height. With x0 =
    // 0 and h = 500 the left text spans 54 to 500, the two arrows 500 to 548, the right number 548
    // to 602 and the right text 602 to 1048.
    float x0, h;
    float number_l() const { return x0; }
    float text_l() const { return x0 + kNumberCell; }
    float arrow_r() const { return x0 + h; }
    float arrow_l() const { return x0 + h + kArrowWidth; }
    float number_r() const { return x0 + h + kMiddle; }
    float text_r() const { return x0 + h + kMiddle + kNumberCell; }
    float end() const { return x0 + 2 * h + kMiddle; }
    float text_min(Side s) const { return s == 0 ? text_l() : text_r(); }
    float text_max(Side s) const { return s == 0 ? arrow_r() : end(); }
};

// A row 1048 wide gives h = (1048 - 48) / 2 = 500. The lower bound of 55 leaves a text cell 1
// wide, so its rectangle cannot turn inside out; a row narrower than 158 then spills past its
// right edge.
RowCells cells_of(float x0, float row_width) { return {x0, std::max((row_width - kMiddle) / 2.0f, kNumberCell + 1.0f)}; }

// What the painters of one frame share. It holds references into the tab, its caches and the local
// events of rows_area, so it must not outlive that call.
struct RowsFrame {
    TextCompareView& tab;
    GuiContext& gui;
    const Palette& palette;
    const std::vector<DisplayEntry>& entries;
    std::optional<Hunk> current;
    const std::vector<Hunk>& hunks;
    TextRowEvents& events;
    float row_width;
};

// Focusing a field selects all of it: the line editor starts with the caret
// at the end instead, on the field's first active frame.
void caret_to_end(TextViewUiState& ui) {
    // Reads the last item, so it has to follow the text field directly. The flag stays set until
    // the field is active, because a focus request may take effect on a later frame.
    if (!ui.caret_to_end || !ImGui::IsItemActive()) return;
    if (ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetItemID())) {
        state->Stb.cursor = state->CurLenW;
        state->ClearSelection();
        state->CursorAnimReset();
    }
    ui.caret_to_end = false;
}

bool escape_pressed() {
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
}

void paint_side(RowsFrame& f, ImDrawList* dl, const TextRow& row, Side side, const RowCells& c, float top,
                const CharDiff* diff) {
    const Palette& p = f.palette;
    const auto line = row_line(row, side);
    const TextDocument& doc = f.tab.docs[side];
    const float num_min = side == 0 ? c.number_l() : c.number_r();
    line_number_label(dl, ImVec2(num_min, top), ImVec2(num_min + kNumberCell, top + kRowHeight),
                      line ? std::optional<std::uint64_t>(*line) : std::nullopt, p[2], p[8]);
    const ImVec2 tmin(c.text_min(side), top), tmax(c.text_max(side), top + kRowHeight);
    if (!line || *line >= doc.lines.size()) {
        paint_absent_line(dl, tmin, tmax, p);
        return;
    }
    const RowColours colours = row_colours(row.kind, f.tab.hide_unimportant);
    if (colours.fill >= 0) dl->AddRectFilled(tmin, tmax, p.u32(static_cast<std::size_t>(colours.fill)));
    static const std::vector<ByteRange> kNone;
    const std::vector<ByteRange>& ranges = diff ? (side == 0 ? diff->left : diff->right) : kNone;
    // Slot 7 merely fills the argument for kinds without a highlight: paint_row makes character
    // diffs for Changed rows alone, so the ranges are empty for those kinds.
    const Color highlight = colours.highlight >= 0 ? p[static_cast<std::size_t>(colours.highlight)] : p[7];
    paint_text_pane(dl, tmin, tmax, doc.lines[*line].text, ranges, p[static_cast<std::size_t>(colours.text)],
                    highlight, f.tab.hscroll);
}

// `target` is the side that receives the text. The click is only recorded in the events and
// carried out after the list, since copying a hunk changes the rows being painted.
void hunk_arrow(RowsFrame& f, ImDrawList* dl, std::size_t r, Side target, ImVec2 min) {
    const ImVec2 max(min.x + kArrowWidth, min.y + kRowHeight);
    ImGui::SetCursorScreenPos(min);
    // Both arrows of a row use the label "##arrow"; the target, on top of the row's ID, keeps them
    // apart.
    ImGui::PushID(target);
    const bool clicked = ImGui::InvisibleButton("##arrow", ImVec2(kArrowWidth, kRowHeight));
    // The arrows in view are one Tab stop, entered at the current hunk's.
    static const ImGuiID kArrows = ImHashStr("textcmp_hunk_arrows");
    focus_stop(kArrows, f.current && f.current->first == r && target == 1);
    const bool hot = ImGui::IsItemHovered() || item_has_keyboard_focus();
    const char* tip = target == 1 ? "Copiar este trecho para a direita" : "Copiar este trecho para a esquerda";
    describe_item(ItemRole::Button, tip, min, max);
    if (hot) dl->AddRectFilled(min, max, f.palette.u32(10), 4.0f);
    paint_text_centred(dl, font_of(FontFamily::Proportional, 15.0f), 15.0f,
                       ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f), f.palette[9], target == 1 ? "→" : "←");
    if (ImGui::IsItemHovered()) hover_text(tip);
    if (clicked) f.events.arrow = TextRowEvents::At{r, target};
    ImGui::PopID();
}

void line_editor(RowsFrame& f, GuiContext& gui, const RowCells& c, float top) {
    LineEdit& edit = *f.tab.line_edit;
    TextViewUiState& ui = textcmp_ui_state(f.tab);
    const float x = c.text_min(edit.side);
    const float w = std::max(c.text_max(edit.side) - x, 1.0f);
    ImGui::SetCursorScreenPos(ImVec2(x, top));
    ImFont* mono = font_of(FontFamily::Monospace, kMonoSize);
    ImGui::PushFont(mono);
    const float font_h = ImGui::GetFontSize();
    // The padding makes the field as tall as a row: with a font size of 13.5 it is (19 - 13.5) / 2
    // = 2.75, and 13.5 + 2 * 2.75 = 19.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f, std::max((kRowHeight - font_h) * 0.5f, 0.0f)));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 0.0f);
    // Done once per request, as repeating it would pull the keyboard back on later frames. It
    // applies to the next item, so it must come before text_field.
    if (edit.focus_pending) {
        edit.focus_pending = false;
        ui.caret_to_end = true;
        ImGui::SetKeyboardFocusHere();
    }
    TextFieldOptions options;
    options.width = w;
    text_field(gui, "##line_edit", edit.text, options);
    caret_to_end(ui);
    const bool active = ImGui::IsItemActive();
    // Editing ends on the frame where the field was active before and is not now. Losing the
    // keyboard to a click elsewhere gives true, which applies the text; Escape gives false.
    if (ui.editor_active && !active) f.events.edit_end = !escape_pressed();
    ui.editor_active = active;
    ui.editor_drawn = true;
    ui.editor_id = ImGui::GetItemID();
    ui.editor_min = ImGui::GetItemRectMin();
    ui.editor_max = ImGui::GetItemRectMax();
    ImGui::PopStyleVar(2);
    ImGui::PopFont();
}

// After the rows: a click inside the line editor moves its caret, but the
// rows, which take the pointer after it, have ended its editing; give it
// back. An editor that held the keyboard and was not drawn (its row left the
// view) has lost it: the edit is applied.
void keep_line_editor(TextCompareView& tab, TextViewUiState& ui) {
    if (!tab.line_edit) {
        // A leftover true would make the next editor look as if it had just lost the keyboard, and
        // end it before its focus arrives.
        ui.editor_active = false;
        return;
    }
    if (!ui.editor_drawn) {
        if (ui.editor_active) textcmp_commit_line_edit(tab, true);
        ui.editor_active = false;
        return;
    }
    const bool clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    // An active ID of 0 means that no other item holds the pointer. Giving the ID back in this
    // frame lets line_editor find the field active on the next one, so edit_end is not raised.
    if (ui.editor_active && clicked && ImGui::GetActiveID() == 0 &&
        ImGui::IsMouseHoveringRect(ui.editor_min, ui.editor_max, false))
        ImGui::SetActiveID(ui.editor_id, ImGui::GetCurrentWindow());
}

// Paints back to front: both texts, the arrows, the hunk bar, the cursor outline and last the
// editor, which lies over the text of its cell. `r` indexes tab.rows, not the display list.
void paint_row(RowsFrame& f, const VisibleRow& vr, std::size_t r) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    TextCompareView& tab = f.tab;
    const TextRow& row = tab.rows[r];
    const float top = vr.min.y;
    const RowCells c = cells_of(vr.min.x, f.row_width);

    auto text_of = [&](Side s) -> std::string_view {
        const auto l = row_line(row, s);
        if (!l || *l >= tab.docs[s].lines.size()) return {};
        return utf8_prefix(tab.docs[s].lines[*l].text, kDescriptionBytes);
    };
    describe_item(ItemRole::Row, fmt::format("Linha {}: {} | {}", r + 1, text_of(0), text_of(1)), vr.min,
                  ImVec2(vr.min.x + f.row_width, vr.max.y));

    std::optional<CharDiff> diff;
    // The diff is a copy local to this call, so the pointers given to paint_side stay valid
    // whatever the cache does next.
    if (row.kind == TextRowKind::Changed && row.left && row.right) diff = textcmp_cached_char_diff(tab, r);
    // The ID comes from the row index, so a row keeps it when scrolling or a filter moves it. The
    // mask keeps the value within a non-negative int.
    ImGui::PushID(static_cast<int>(r & 0x7fffffff));
    paint_side(f, dl, row, 0, c, top, diff ? &*diff : nullptr);
    paint_side(f, dl, row, 1, c, top, diff ? &*diff : nullptr);
    // A hunk of rows 4 to 6 shows its arrows on row 4 alone.
    if (auto h = hunk_at(f.hunks, r); h && h->first == r) {
        hunk_arrow(f, dl, r, 1, ImVec2(c.arrow_r(), top));
        hunk_arrow(f, dl, r, 0, ImVec2(c.arrow_l(), top));
    }
    if (f.current && r >= f.current->first && r < f.current->end)
        dl->AddLine(ImVec2(c.x0 + 1.5f, top), ImVec2(c.x0 + 1.5f, top + kRowHeight), f.palette.u32(9), 3.0f);
    if (r == tab.cursor) {
        for (Side s : {0, 1})
            stroke_rect_inside(dl, ImVec2(c.text_min(s), top), ImVec2(c.text_max(s), top + kRowHeight), 0.0f,
                               s == tab.active_side ? 1.6f : 0.7f, f.palette[9]);
    }
    if (tab.line_edit && tab.line_edit->row == r) line_editor(f, f.gui, c, top);
    ImGui::PopID();
}

void paint_hidden(RowsFrame& f, const VisibleRow& vr, std::size_t count) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 min(vr.min.x, vr.min.y + 2.0f), max(vr.min.x + f.row_width, vr.max.y - 2.0f);
    dl->AddRectFilled(min, max, f.palette.u32(2));
    paint_text_centred(dl, font_of(FontFamily::Proportional, 11.5f), 11.5f,
                       ImVec2((min.x + max.x) * 0.5f, (vr.min.y + vr.max.y) * 0.5f), f.palette[8],
                       fmt::format("— {} linha(s) oculta(s) —", count));
}

void menu_action_item(std::optional<LineMenuAction>& choice, bool enabled, const char* text, LineMenuAction code) {
    if (ImGui::MenuItem(text, nullptr, false, enabled)) choice = code;
    describe_last_item(ItemRole::Button, text, enabled);
}

// has_line turns off the actions that need a line on the clicked side. Copying a hunk and
// inserting below stay available where that side has none.
std::optional<LineMenuAction> textcmp_line_menu(bool has_line) {
    std::optional<LineMenuAction> choice;
    menu_action_item(choice, true, "Copiar trecho para a direita", LineMenuAction::CopyHunkRight);
    menu_action_item(choice, true, "Copiar trecho para a esquerda", LineMenuAction::CopyHunkLeft);
    ImGui::Separator();
    menu_action_item(choice, has_line, "Editar linha", LineMenuAction::EditLine);
    menu_action_item(choice, true, "Inserir linha abaixo", LineMenuAction::InsertLineBelow);
    menu_action_item(choice, has_line, "Excluir linha", LineMenuAction::DeleteLine);
    menu_action_item(choice, has_line, "Copiar linha para a área de transferência", LineMenuAction::CopyLine);
    return choice;
}

// The list position that puts display entry k a third of the way down.
ListPosition cursor_position(std::size_t k, float view_height) {
    // Entry 100 in a view 600 high: 1900 - 200 = 1700, which is 89 whole rows (1691) and 9 into
    // the next. Entries near the top give 0. A float could not hold every whole offset beyond
    // 16777216, reached at about 883000 entries, hence the doubles.
    const double offset = std::max(0.0, static_cast<double>(kRowHeight) * static_cast<double>(k) - view_height / 3.0);
    const auto top = static_cast<std::uint64_t>(offset / kRowHeight);
    return ListPosition{top, static_cast<float>(offset - static_cast<double>(top) * kRowHeight)};
}

// The first Row entry whose row is at least `cursor` (0 when none). Hidden
// entries are never next to each other.
std::size_t entry_of_cursor(const std::vector<DisplayEntry>& entries, std::size_t cursor) {
    // A Hidden entry holds a count, which cannot be compared with a row index, so it answers for
    // the Row after it, and a trailing one answers true. The answers then run from false to true
    // along the list, as the binary search needs.
    auto next_row_at_least = [&](std::size_t i) {
        if (entries[i].kind == DisplayEntry::Kind::Hidden) ++i;
        return i == entries.size() || entries[i].value >= cursor;
    };
    std::size_t lo = 0, hi = entries.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (next_row_at_least(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    // The search can stop on the Hidden entry before the wanted row. With Row 0, Row 1, Hidden 3,
    // Row 5 and cursor 3 it stops at index 2, and this step moves to Row 5.
    if (lo < entries.size() && entries[lo].kind == DisplayEntry::Kind::Hidden) ++lo;
    return lo < entries.size() ? lo : 0;
}

// Painting only records events; they are applied at the very end, because the entries, hunks and
// rows are read by reference while the list is drawn.
void rows_area(TextCompareView& tab, GuiContext& gui, const Palette& palette, ImVec2 min, ImVec2 max) {
    TextViewUiState& ui = textcmp_ui_state(tab);
    const float w = max.x - min.x;
    const float row_width = std::max(w - kScrollbarRoom, 1.0f);
    // The same sum as in cells_of, so the strip works with the width of text that a row really
    // shows.
    const float text_cell = std::max((row_width - kMiddle) / 2.0f - kNumberCell, 1.0f);

    ImGui::SetCursorScreenPos(min);
    // The group makes one item of whatever the strip draws, so its height can be read back. When
    // it draws nothing, the rows start at the top.
    ImGui::BeginGroup();
    text_pane_hscroll_strip(palette, tab.hscroll, textcmp_cached_longest_line(tab), text_cell);
    ImGui::EndGroup();
    const float rows_top = ImGui::GetItemRectSize().y > 0.0f ? ImGui::GetItemRectMax().y : min.y;
    const float view_h = std::max(max.y - rows_top, 1.0f);

    const std::vector<DisplayEntry>& entries = textcmp_cached_display_list(tab);
    const std::vector<Hunk>& hunks = textcmp_cached_hunks(tab);
    const std::optional<Hunk> current = hunk_at(hunks, tab.cursor);
    // A request served once. It needs the display list first, since the cursor is a row index
    // while the list scrolls by entry. The clamp covers a cursor near the end.
    if (tab.scroll_to_cursor) {
        tab.scroll_to_cursor = false;
        ui.list.target.reset();
        ui.list.position = clamped_list_position(cursor_position(entry_of_cursor(entries, tab.cursor), view_h),
                                                 entries.size(), kRowHeight, view_h);
    }

    TextRowEvents events;
    RowsFrame f{tab, gui, palette, entries, current, hunks, events, row_width};
    // Cleared before the list and set by line_editor, so afterwards it tells keep_line_editor
    // whether the edited row was drawn.
    ui.editor_drawn = false;
    ImGui::SetCursorScreenPos(ImVec2(min.x, rows_top));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    const VirtualListFrame list =
        virtual_list("textcmp_rows", ui.list, entries.size(), kRowHeight, ImVec2(w, view_h), [&](const VisibleRow& vr) {
            const DisplayEntry& e = entries[vr.index];
            if (e.kind == DisplayEntry::Kind::Hidden)
                paint_hidden(f, vr, e.value);
            else if (e.value < tab.rows.size())
                paint_row(f, vr, e.value);
        });
    ImGui::PopStyleVar();
    keep_line_editor(tab, ui);

    auto row_of = [&](std::optional<std::uint64_t> index) -> std::optional<std::size_t> {
        if (!index || *index >= entries.size() || entries[*index].kind != DisplayEntry::Kind::Row) return std::nullopt;
        return entries[*index].value;
    };
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    // The split falls between the two arrows: in a row 1048 wide it is at 524, where the first
    // arrow (500 to 524) ends. An invalid mouse position counts as the left side.
    const Side side = (!ImGui::IsMousePosValid(&mouse) || mouse.x < min.x + row_width * 0.5f) ? 0 : 1;
    const auto clicked = row_of(list.clicked);
    const auto right = row_of(list.right_clicked);
    const auto dbl = row_of(list.double_clicked);
    if (clicked) events.clicked = TextRowEvents::At{*clicked, side};
    if (right) {
        events.clicked = TextRowEvents::At{*right, side};
        const auto line = row_line(tab.rows[*right], side);
        // The popup stays open over several frames, so its row and side are kept in the UI state,
        // with the generation they belong to.
        ui.menu = RowMenu{*right, side, line && *line < tab.docs[side].lines.size(), tab.generation};
        ImGui::OpenPopup(kMenuId);
    }
    if (dbl) {
        // A double click also counts as a click on the same cell, so the cursor is there before
        // editing begins.
        events.double_clicked = TextRowEvents::At{*dbl, side};
        events.clicked = events.double_clicked;
    }

    if (ImGui::BeginPopup(kMenuId)) {
        if (ui.menu) {
            if (auto choice = textcmp_line_menu(ui.menu->has_line)) {
                // If the rows changed while the menu was open, the kept index may name another
                // row, so the choice is dropped.
                if (ui.menu->generation == tab.generation)
                    events.menu_choice = TextRowEvents::Choice{ui.menu->row, ui.menu->side, *choice};
                ui.menu.reset();
            }
        }
        ImGui::EndPopup();
    } else {
        ui.menu.reset();
    }
    textcmp_apply_row_events(tab, events);
}

}  // namespace

// Carries out the recorded events in a fixed order: an ended edit is committed before a double
// click can begin another, and the arrow and the menu come last.
void textcmp_apply_row_events(TextCompareView& tab, const TextRowEvents& events) {
    if (!tab.loaded) return;  // the rows are not in view
    if (events.edit_end) textcmp_commit_line_edit(tab, *events.edit_end);
    if (events.clicked) {
        tab.cursor = events.clicked->row;
        tab.active_side = events.clicked->side;
        // An edit still open keeps the keyboard. The context test lets events be applied where no
        // ImGui context exists.
        if (!tab.line_edit && ImGui::GetCurrentContext()) give_up_keyboard_focus();
    }
    if (events.double_clicked) textcmp_begin_line_edit(tab, events.double_clicked->row, events.double_clicked->side);
    // For an arrow, `side` is the side copied to, so it does not become the active side.
    if (events.arrow) {
        tab.cursor = events.arrow->row;
        textcmp_copy_hunk(tab, events.arrow->row, events.arrow->side);
    }
    if (const auto& m = events.menu_choice) {
        tab.cursor = m->row;
        // The hunk actions name their own target, 1 for right and 0 for left; the others work on
        // the clicked side.
        switch (m->action) {
            case LineMenuAction::CopyHunkRight: textcmp_copy_hunk(tab, m->row, 1); break;
            case LineMenuAction::CopyHunkLeft: textcmp_copy_hunk(tab, m->row, 0); break;
            case LineMenuAction::EditLine: textcmp_begin_line_edit(tab, m->row, m->side); break;
            case LineMenuAction::InsertLineBelow: textcmp_insert_line_below(tab, m->row, m->side); break;
            case LineMenuAction::DeleteLine: textcmp_delete_line(tab, m->row, m->side); break;
            case LineMenuAction::CopyLine:
                // Copying reads the row directly, so it checks the bounds itself; with no line on
                // that side the clipboard stays as it was.
                if (m->row < tab.rows.size()) {
                    const auto line = row_line(tab.rows[m->row], m->side);
                    if (line && *line < tab.docs[m->side].lines.size())
                        textcmp_copy_to_clipboard(tab.docs[m->side].lines[*line].text);
                }
                break;
        }
        // A deletion can shorten the list: a cursor at 9 with 9 rows left goes back to 8. The
        // empty test keeps size() - 1 from wrapping around.
        if (!tab.rows.empty()) tab.cursor = std::min(tab.cursor, tab.rows.size() - 1);
    }
}

void textcmp_body(TextCompareView& tab, GuiContext& gui, ViewContext& ctx, ImVec2 min, ImVec2 max) {
    const Palette& palette = ctx.palette;
    ImGui::GetWindowDrawList()->AddRectFilled(min, max, palette.u32(1));
    ImGui::SetCursorScreenPos(min);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, palette[1].vec4());
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // ImGui takes a size of 0 or less as relative to the space left, hence the minimum of 1.
    ImGui::BeginChild("##textcmp_body", ImVec2(std::max(max.x - min.x, 1.0f), std::max(max.y - min.y, 1.0f)), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
    const ImVec2 cmin = ImGui::GetCursorScreenPos();
    const ImVec2 cmax(cmin.x + ImGui::GetContentRegionAvail().x, cmin.y + ImGui::GetContentRegionAvail().y);
    if (tab.load_error) {
        message_panel(palette, "Não foi possível abrir", *tab.load_error, true);
        // The button hangs on the wording of the message: rewording the error without this word
        // would remove it.
        if (tab.load_error->find("binário") != std::string::npos) {
            ImGui::Dummy(ImVec2(0, 10.0f));
            const float bw = ImGui::CalcTextSize("Abrir como binário").x + ImGui::GetStyle().FramePadding.x * 2;
            ImGui::SetCursorPosX(std::max((ImGui::GetContentRegionAvail().x - bw) * 0.5f, 0.0f));
            const bool open = ImGui::Button("Abrir como binário");
            focus_stop();
            describe_last_item(ItemRole::Button, "Abrir como binário");
            // The request is queued in the context instead of being carried out while this tab is
            // being drawn.
            if (open) {
                Session hex;
                hex.kind = SessionKind::Hex;
                hex.paths = {tab.paths[0], tab.paths[1]};
                ctx.actions.push_back(OpenAndRun{std::move(hex)});
            }
        }
    } else if (!tab.loaded) {
        message_panel(palette, "Escolha dois arquivos de texto", "Informe os arquivos acima e pressione Enter.",
                      false);
        ImGui::Dummy(ImVec2(0, 10.0f));
        const float bw = ImGui::CalcTextSize("Comparar").x + ImGui::GetStyle().FramePadding.x * 2;
        ImGui::SetCursorPosX(std::max((ImGui::GetContentRegionAvail().x - bw) * 0.5f, 0.0f));
        const bool compare = ImGui::Button("Comparar");
        focus_stop();
        describe_last_item(ItemRole::Button, "Comparar");
        // tab.loaded was tested above, so the outcome shows on the next frame.
        if (compare) textcmp_load_and_compare(tab);
    } else {
        const std::vector<DisplayEntry>& entries = textcmp_cached_display_list(tab);
        // all_of is true for an empty list, so tab.rows.empty() has to be tested first to give two
        // empty sides their own message.
        const bool all_hidden = std::all_of(entries.begin(), entries.end(),
                                            [](const DisplayEntry& e) { return e.kind == DisplayEntry::Kind::Hidden; });
        if (tab.rows.empty()) {
            message_panel(palette, "Os dois lados estão vazios", "Use “Editar texto” para escrever em um dos lados.",
                          false);
        } else if (all_hidden) {
            message_panel(palette, "Nada para mostrar neste filtro", empty_filter_text(tab.filter, tab.context),
                          false);
        } else {
            rows_area(tab, gui, palette, cmin, cmax);
        }
    }
    // EndChild is due whatever BeginChild returned, which is why its result is not looked at.
    ImGui::EndChild();
    ImGui::PopStyleColor();
}

}  // namespace miravel
