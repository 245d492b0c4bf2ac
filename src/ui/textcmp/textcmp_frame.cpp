// One frame of the text comparison tab: toolbar, side columns, status and
// find bar, the current-line detail, the map, the body, the keys and the
// dialogs, in that order.

#include <fmt/format.h>
#include <imgui_internal.h>

#include <algorithm>

#include "settings/config_store.h"
#include "ui/core/keyboard_focus.h"
#include "ui/core/modal_dialog.h"
#include "ui/textcmp/textcmp.h"
#include "ui/textcmp/textcmp_ui.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/widget_paint.h"
#include "ui/shared/reload_question.h"
#include "ui/widgets/toolbar_band.h"
#include "ui/widgets/widgets.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

constexpr float kSeparatorWidth = 7.0f;
// Used twice by the frame: as the width of the map and as the offset of the body's left edge, so
// the two stay in step.
constexpr float kMapWidth = 30.0f;
constexpr float kStatusMinHeight = 20.0f;
constexpr float kMonoSize = 13.5f;

// `click` is a plain function pointer, so the handlers in the table can't capture anything: they
// get the tab and the gui as arguments. A default-made item has a null label and so serves as a
// separator.
struct ToolItem {
    IconId icon = IconId::House;
    const char* label = nullptr;  // null: a separator
    const char* tooltip = "";
    bool selected = false;
    bool enabled = false;
    void (*click)(TextCompareView&, GuiContext&) = nullptr;
};

// A filter and the context mode exclude each other, so choosing a filter switches context off. The
// set of shown rows may change with it, hence the request to scroll to the cursor.
void set_filter(TextCompareView& tab, LineFilter filter) {
    tab.filter = filter;
    tab.context = false;
    tab.scroll_to_cursor = true;
}

// Built anew from the tab's state at each call, so selection and enabling need no update
// elsewhere. "Regras" and "Recarregar" stay enabled without loaded documents, which leaves a way
// to retry after a failed load.
std::vector<ToolItem> toolbar_items(const TextCompareView& tab, bool loaded) {
    // `filter` keeps its value while context is on, but no filter button shows as selected then.
    // With Differences chosen and context switched on, only "Contexto" is lit; switching it off
    // brings Differences back.
    const bool plain = !tab.context;
    // After a failed load the documents stay in memory but out of view:
    // nothing may edit or write them then.
    const bool dirty = loaded && (tab.dirty(0) || tab.dirty(1));
    return {
        {IconId::Lines, "Tudo", "Filtrar as linhas", plain && tab.filter == LineFilter::All, loaded,
         [](TextCompareView& t, GuiContext&) { set_filter(t, LineFilter::All); }},
        {IconId::NotEqual, "Diferenças", "Filtrar as linhas", plain && tab.filter == LineFilter::Differences, loaded,
         [](TextCompareView& t, GuiContext&) { set_filter(t, LineFilter::Differences); }},
        {IconId::EqualSign, "Iguais", "Filtrar as linhas", plain && tab.filter == LineFilter::Equal, loaded,
         [](TextCompareView& t, GuiContext&) { set_filter(t, LineFilter::Equal); }},
        {IconId::MiddleLine, "Contexto", "Diferenças com 3 linhas em volta", tab.context, loaded,
         [](TextCompareView& t, GuiContext&) {
             t.context = !t.context;
             t.scroll_to_cursor = true;
         }},
        {},
        {IconId::ArrowUp, "Anterior", "Diferença anterior (Alt+↑)", false, loaded,
         [](TextCompareView& t, GuiContext&) { textcmp_goto_hunk(t, false); }},
        {IconId::ArrowDown, "Próxima", "Próxima diferença (Alt+↓)", false, loaded,
         [](TextCompareView& t, GuiContext&) { textcmp_goto_hunk(t, true); }},
        {IconId::ArrowRight, "Copiar →", "Copiar o trecho para a direita (Ctrl+→)", false, loaded,
         [](TextCompareView& t, GuiContext&) { textcmp_copy_hunk(t, t.cursor, 1); }},
        {IconId::ArrowLeft, "← Copiar", "Copiar o trecho para a esquerda (Ctrl+←)", false, loaded,
         [](TextCompareView& t, GuiContext&) { textcmp_copy_hunk(t, t.cursor, 0); }},
        {},
        {IconId::Disk, "Salvar", "Salvar os lados alterados (Ctrl+S)", false, dirty,
         [](TextCompareView& t, GuiContext& g) { textcmp_save_changed_sides(t, g); }},
        {IconId::UndoArrow, "Desfazer", "Ctrl+Z", false, loaded && !tab.undo.empty(),
         [](TextCompareView& t, GuiContext&) { textcmp_undo(t); }},
        {IconId::RedoArrow, "Refazer", "Ctrl+Y", false, loaded && !tab.redo.empty(),
         [](TextCompareView& t, GuiContext&) { textcmp_redo(t); }},
        {},
        {IconId::Sliders, "Regras", "O que conta como diferença", false, true,
         [](TextCompareView& t, GuiContext&) { t.edited_rules = t.rules; }},
        {IconId::TwoArrows, "Trocar", "Trocar os lados", false, loaded,
         [](TextCompareView& t, GuiContext&) { textcmp_swap_sides(t); }},
        {IconId::CircleArrow, "Recarregar", "Ler os arquivos novamente (F5)", false, true,
         [](TextCompareView& t, GuiContext&) { textcmp_reload(t); }},
        {IconId::Page, "Relatório", "Salvar em HTML ou texto", false, loaded,
         [](TextCompareView& t, GuiContext& g) { textcmp_write_report(t, g); }},
    };
}

// The toolbar band at `origin`, wrapping its items; returns its height.
float textcmp_toolbar(TextCompareView& tab, GuiContext& gui, const Palette& palette, ImVec2 origin, float width,
                      bool loaded) {
    std::vector<ToolbarItem> band;
    for (const ToolItem& item : toolbar_items(tab, loaded)) {
        if (!item.label) {
            band.push_back({});
            continue;
        }
        // The pointer is copied because the items are gone once the loop ends, while the closure
        // stays in `band`. The tab and the gui can be held by reference, as both outlive `band`.
        const auto click = item.click;
        band.push_back({item.icon, item.label, item.tooltip, item.selected, item.enabled,
                        [&tab, &gui, click] { click(tab, gui); }});
    }
    return toolbar_band(palette, band, origin, width);
}

// Looks at the presses without consuming them: a caller that acts on Enter has to consume it
// itself.
bool enter_pressed(GuiContext& gui) {
    const auto& presses = gui.keys().presses();
    return std::any_of(presses.begin(), presses.end(), [](const KeyPress& p) { return p.key == Key::Enter; });
}

// A line on the draw list takes no room in the layout, so the Dummy reserves it. The line stands
// at 3.5, the middle of the 7 points.
void vertical_separator(const Palette& palette) {
    ImGui::SameLine();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float h = ImGui::GetFrameHeight();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x + 3.5f, p.y + 2), ImVec2(p.x + 3.5f, p.y + h - 2),
                                        palette.u32(6), 1.0f);
    ImGui::Dummy(ImVec2(kSeparatorWidth, h));
    ImGui::SameLine();
}

void textcmp_status_and_find_bar(TextCompareView& tab, GuiContext& gui, const Palette& palette) {
    if (tab.loaded) {
        const Verdict v = textcmp_verdict(tab.rows, textcmp_cached_hunks(tab));
        const std::string& verdict = v.text;
        const int slot = v.slot;
        ImGui::AlignTextToFramePadding();
        ImGui::PushStyleColor(ImGuiCol_Text, palette[slot].vec4());
        // Strong text: drawn twice, one point apart.
        const ImVec2 p = ImGui::GetCursorScreenPos();
        plain_text(verdict);
        // Text put on the draw list doesn't get the baseline shift of AlignTextToFramePadding, so
        // the frame padding is added by hand. `p` was read before plain_text moved the cursor on.
        draw_text(ImGui::GetWindowDrawList(), ImVec2(p.x + 0.6f, p.y + ImGui::GetStyle().FramePadding.y),
                  palette.u32(slot), verdict);
        ImGui::PopStyleColor();
        vertical_separator(palette);
    }
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Localizar:");
    ImGui::SameLine();
    // The focus request applies to the next widget, so it has to stand right before the field. The
    // flag is cleared at once, or the field would take the keyboard back on each frame. Ctrl+F
    // sets it in textcmp_keys, which runs later in the frame, so the field gets the focus one
    // frame after the key.
    if (tab.focus_find) {
        ImGui::SetKeyboardFocusHere();
        tab.focus_find = false;
    }
    TextFieldOptions find;
    find.hint = "Ctrl+F";
    find.width = 160.0f;
    text_field(gui, "##find", tab.find_text, find);
    describe_last_item(ItemRole::TextField, "Localizar:");
    // The field also deactivates on a click elsewhere; the Enter test keeps that from starting a
    // search. Enter is consumed because textcmp_keys runs later in the same frame and would open
    // the line editor on the row just found.
    if (ImGui::IsItemDeactivated() && enter_pressed(gui)) {
        gui.keys().consume(Key::Enter);
        textcmp_find_next(tab);
    }
    ImGui::SameLine();
    // The click is kept in a variable so that focus_stop and describe_last_item still refer to the
    // button; the search comes after them, and before the status is drawn, so its message shows in
    // this frame.
    const bool next = ImGui::Button("Próximo");
    focus_stop();
    describe_last_item(ItemRole::Button, "Próximo");
    if (next) textcmp_find_next(tab);
    if (!tab.status.empty()) {
        ImGui::SameLine();
        ImGui::AlignTextToFramePadding();
        ImGui::PushStyleColor(ImGuiCol_Text, palette[7].vec4());
        plain_text(tab.status);
        ImGui::PopStyleColor();
    }
}

// Runs after the find bar and the body, so a key consumed there doesn't act a second time here.
void textcmp_keys(TextCompareView& tab, GuiContext& gui, const ViewContext& ctx) {
    // While a question, the rules or the side editor is open, the keys belong to that dialog.
    if (tab.prompt.kind != TextPrompt::Kind::None || tab.edited_rules || tab.side_editor) return;
    const Modifiers none{};
    const Modifiers ctrl{true, false, false};
    const Modifiers alt{false, false, true};
    auto consume = [&](Key key, Modifiers mods) { return typing_key_pressed(ctx, gui, mods, key); };
    auto shortcut = [&](Key key, Modifiers mods) { return shortcut_pressed(ctx, gui, mods, key); };

    if (consume(Key::F, ctrl)) tab.focus_find = true;
    if (consume(Key::F3, none)) textcmp_find_next(tab);
    if (consume(Key::S, ctrl) && tab.loaded) textcmp_save_changed_sides(tab, gui);
    // Stands before the `loaded` test, so that F5 can retry a load that failed. What follows the
    // test works on the rows or the documents.
    if (shortcut(Key::F5, none)) textcmp_reload(tab);
    if (!tab.loaded) return;
    if (shortcut(Key::Down, alt)) textcmp_goto_hunk(tab, true);
    if (shortcut(Key::Up, alt)) textcmp_goto_hunk(tab, false);
    if (shortcut(Key::Right, ctrl)) textcmp_copy_hunk(tab, tab.cursor, 1);
    if (shortcut(Key::Left, ctrl)) textcmp_copy_hunk(tab, tab.cursor, 0);
    if (shortcut(Key::Y, ctrl)) textcmp_redo(tab);
    if (shortcut(Key::Z, ctrl)) textcmp_undo(tab);
    if (shortcut(Key::Down, none)) {
        // The emptiness test matters: size() - 1 is unsigned and would wrap to a huge index on an
        // empty list. With 10 rows the cursor stops at 9.
        if (!tab.rows.empty()) tab.cursor = std::min(tab.cursor + 1, tab.rows.size() - 1);
        tab.scroll_to_cursor = true;
    }
    if (shortcut(Key::Up, none)) {
        if (tab.cursor > 0) --tab.cursor;
        tab.scroll_to_cursor = true;
    }
    if (shortcut(Key::Enter, none)) textcmp_begin_line_edit(tab, tab.cursor, tab.active_side);
}

// The monospace font is pushed before the height is worked out, so the 18 lines are measured in
// the font they are drawn in.
void side_editor_body(GuiContext& gui, SideEditor& editor) {
    ImFont* mono = font_of(FontFamily::Monospace, kMonoSize);
    ImGui::PushFont(mono);
    TextFieldOptions options;
    options.multiline = true;
    options.width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    options.height = ImGui::GetTextLineHeight() * 18 + ImGui::GetStyle().FramePadding.y * 2;
    text_field(gui, "##side_text", editor.text, options);
    ImGui::PopFont();
}

// focus_stop and describe_last_item refer to the item submitted last, so they must follow the
// checkbox directly. `value` is read after the click took effect.
void rule_box(const char* label, bool& value) {
    ImGui::Checkbox(label, &value);
    focus_stop();
    describe_last_item(ItemRole::Button, label, true, value);
}

void alignment_choice(const char* label, Alignment& value, Alignment choice) {
    // The comparison is made again for the description below, since a click here changes `value`.
    if (ImGui::RadioButton(label, value == choice)) value = choice;
    focus_stop();
    describe_last_item(ItemRole::Button, label, true, value == choice);
}

void text_rules_body(TextCompareView& tab) {
    // The importance boxes and the alignment write to this copy, and tab.rules stays as it is
    // until textcmp_apply_rules takes the copy over. The optional must hold a value;
    // textcmp_dialogs tests that before it opens the dialog.
    Importance& r = *tab.edited_rules;
    ImGui::TextUnformatted("Marque o que é importante. O resto aparece em azul.");
    rule_box("Espaços no início da linha", r.leading_ws);
    rule_box("Espaços no meio da linha", r.embedded_ws);
    rule_box("Espaços no fim da linha", r.trailing_ws);
    rule_box("Maiúsculas e minúsculas", r.case_);
    rule_box("Tipo de fim de linha (Windows, Unix, Mac)", r.line_endings);
    rule_box("Linhas em branco a mais são sempre importantes", r.orphan_lines_always);
    ImGui::Separator();
    rule_box("Esconder diferenças sem importância (tratar como iguais)", tab.hide_unimportant);
    ImGui::Separator();
    ImGui::TextUnformatted("Alinhamento:");
    alignment_choice("Patience (bom para código)", r.alignment, Alignment::Patience);
    alignment_choice("Myers O(ND)", r.alignment, Alignment::Myers);
}

// A dialog is shown for as long as its state in the tab is set. modal_dialog gives nothing while
// it is open and then the index of the chosen button, 0 being the first. Each path that takes an
// answer has to clear the state, or the dialog would show again on the next frame.
void textcmp_dialogs(TextCompareView& tab, GuiContext& gui) {
    if (tab.side_editor) {
        const char* title = tab.side_editor->side == 0 ? "Editar o lado esquerdo" : "Editar o lado direito";
        if (auto answer = modal_dialog(gui, title, {"Aplicar", "Cancelar"}, [&] { side_editor_body(gui, *tab.side_editor); })) {
            // textcmp_apply_side_text clears side_editor itself, so both branches close the
            // dialog.
            if (*answer == 0)
                textcmp_apply_side_text(tab);
            else
                tab.side_editor.reset();
        }
    }
    if (tab.edited_rules) {
        if (auto answer = modal_dialog(gui, "O que é diferença importante", {"Aplicar", "Cancelar"},
                                       [&] { text_rules_body(tab); })) {
            if (*answer == 0)
                textcmp_apply_rules(tab);
            else
                tab.edited_rules.reset();
        }
    }
    if (tab.prompt.kind == TextPrompt::Kind::ConfirmReload) {
        if (auto answer = reload_question(gui)) {
            // Cleared whatever the answer was. Loading replaces both documents and empties the
            // undo history, so it happens only on answer 0.
            tab.prompt = {};
            if (*answer == 0) textcmp_load_and_compare(tab);
        }
    } else if (tab.prompt.kind == TextPrompt::Kind::ChangedOnDisk) {
        // Copied because the prompt is reset before the save below needs the side.
        const Side side = tab.prompt.side;
        const std::string text =
            fmt::format("{} foi alterado por outro programa depois de aberto.", tab.docs[side].path);
        if (auto answer = modal_dialog(gui, "O arquivo mudou no disco", {"Substituir mesmo assim", "Cancelar"}, [&] {
                // Wrap position 0 makes ImGui wrap at the right edge of the window's content, so a
                // long path doesn't run out of the dialog.
                ImGui::PushTextWrapPos(0.0f);
                plain_text(text);
                ImGui::PopTextWrapPos();
            })) {
            // Reset before the save rather than after it, so that a prompt raised during the save
            // would not be wiped out.
            tab.prompt = {};
            if (*answer == 0) {
                if (auto r = textcmp_save_side(tab, gui, side, true); !r) tab.status = r.error();
            }
        }
    }
}

}  // namespace

// Creates the state on first use, so callers in this code need no null test. The reference holds
// for as long as the tab keeps this state.
TextViewUiState& textcmp_ui_state(TextCompareView& tab) {
    if (!tab.ui_state) tab.ui_state = std::make_shared<TextViewUiState>();
    return *tab.ui_state;
}

// Lays the tab out from both ends: toolbar and side columns downwards from the origin, status bar
// and line detail upwards from the bottom. The body gets the height left between them.
void TextCompareView::ui(GuiContext& gui, ViewContext& ctx) {
    const Palette& palette = ctx.palette;
    // The value before the toolbar's clicks. Further down `loaded` is read afresh, because a
    // reload from the toolbar or a committed path may have changed it during this frame.
    const bool loaded_at_start = loaded;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float width = std::max(avail.x, 1.0f);
    const float bottom = origin.y + std::max(avail.y, 1.0f);

    const float toolbar_h = textcmp_toolbar(*this, gui, palette, origin, width, loaded_at_start);
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + toolbar_h));
    const bool committed = textcmp_sides_row(*this, gui, palette, width);
    const float body_top = ImGui::GetCursorScreenPos().y;
    // A side with unsaved edits refuses a new path, but the other side may still take one. With
    // the left side edited and a new file chosen on the right, this asks first, since loading
    // would replace both documents.
    if (committed) {
        if (dirty(0) || dirty(1)) {
            prompt = TextPrompt{TextPrompt::Kind::ConfirmReload, 0};
        } else {
            // The session is built from the paths just accepted, and it is remembered before
            // loading, so it is kept even if the load fails. SaveConfig is queued after the change
            // to the config.
            remember_recent(ctx.config, *session());
            ctx.actions.push_back(SaveConfig{});
            textcmp_load_and_compare(*this);
        }
    }

    const ImGuiStyle& style = ImGui::GetStyle();
    // With a frame height of 21 this gives 25, and the bar's content then starts 2 points below
    // status_top, in the middle.
    const float status_h = std::max(kStatusMinHeight, ImGui::GetFrameHeight() + 4.0f);
    // In a window too short for everything the bar stops at body_top instead of sliding over the
    // side columns.
    const float status_top = std::max(bottom - status_h, body_top);
    ImGui::SetCursorScreenPos(ImVec2(origin.x + 8.0f, status_top + (status_h - ImGui::GetFrameHeight()) * 0.5f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6.0f, style.ItemSpacing.y));
    textcmp_status_and_find_bar(*this, gui, palette);
    ImGui::PopStyleVar();

    float body_bottom = status_top;
    float body_left = origin.x;
    if (loaded) {
        const float mono_h = font_of(FontFamily::Monospace, kMonoSize)->FontSize * ImGui::GetIO().FontGlobalScale;
        // Two monospace lines, 4 points above them and 4 below: at a font height of 13.5 that is
        // 27 + 8 = 35.
        const float detail_h = mono_h * 2 + 8.0f;
        const float detail_top = std::max(status_top - detail_h, body_top);
        ImGui::GetWindowDrawList()->AddLine(ImVec2(origin.x, detail_top), ImVec2(origin.x + width, detail_top),
                                            palette.u32(6));
        ImGui::SetCursorScreenPos(ImVec2(origin.x + 8.0f, detail_top + 4.0f));
        textcmp_current_line_detail(*this, palette);
        body_bottom = detail_top;
        // The lower edge is kept at least 1 point under the upper one, so the map has a positive
        // height even when no room is left.
        textcmp_difference_map(*this, palette, ImVec2(origin.x, body_top),
                               ImVec2(origin.x + kMapWidth, std::max(body_bottom, body_top + 1.0f)));
        body_left = origin.x + kMapWidth;
    }
    // Drawn without loaded documents too; the body then starts at the left edge and reaches down
    // to the status bar.
    textcmp_body(*this, gui, ctx, ImVec2(body_left, body_top),
                 ImVec2(origin.x + width, std::max(body_bottom, body_top + 1.0f)));

    textcmp_keys(*this, gui, ctx);
    // Last, so that a dialog requested by a button or key of this frame already appears in it.
    textcmp_dialogs(*this, gui);
    // The cursor was moved by hand throughout. Submitting an item at the origin ends the tab on a
    // regular item of full width, and the caller's layout goes on from there.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(width, 1.0f));
}

}  // namespace miravel
