// One frame of the merge tab: toolbar, path fields, status strip, the three
// source panes over the result pane, the keys and the dialogs.

#include <fmt/format.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "ui/core/modal_dialog.h"
#include "ui/textmerge/textmerge.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/text_pane.h"
#include "ui/widgets/virtual_list.h"
#include "settings/config_store.h"
#include "ui/core/keyboard_focus.h"
#include "ui/widgets/toolbar_band.h"
#include "ui/widgets/widgets.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

// Draws the merge tab and turns clicks and keys into calls on the merge state. Toolbar, path
// fields, panes and status row are drawn first; then the keys are read, a chosen decision is
// applied and the dialogs run. The source and result lists both take their rows from
// `textmerge_rows`, and share `selected`, `hscroll` and `scroll_to_selected`, which keeps them in
// step. Decisions wait in `FrameState` until the panes are drawn, because the panes hold a
// reference to row data that is rebuilt when `generation` moves.
constexpr float kSeparatorWidth = 7.0f;
constexpr float kMarkerGap = 26.0f;
constexpr float kSplitter = 4.0f;
constexpr float kMinPanel = 90.0f;

// A toolbar entry that carries an action number instead of a callback. An entry written as `{}`
// has a null label and so becomes a separator.
struct ToolItem {
    IconId icon = IconId::House;
    const char* label = nullptr;  // null: a separator
    const char* tooltip = "";
    bool selected = false;
    bool enabled = false;
    int action = 0;
};

// Numbering starts at 1, so the 0 of a default `ToolItem` matches no case in `run_action`.
enum Action {
    kAll = 1, kChanges, kPrevConflict, kNextConflict, kNextChange, kLeft, kBase, kRight, kLeftRight, kRightLeft,
    kEdit, kSave, kUndo, kRedo, kReload
};

// Reload stays enabled without a loaded merge, which lets the user try again after a failed load.
// Undo and redo need a non-empty stack as well as a loaded merge.
std::vector<ToolItem> toolbar_items(const TextMergeView& tab, bool loaded) {
    const bool all = tab.filter == TextMergeFilter::All;
    return {
        {IconId::Lines, "Tudo", "Mostrar todas as linhas", all, loaded, kAll},
        {IconId::NotEqual, "Mudanças", "Mostrar só o que mudou", !all, loaded, kChanges},
        {},
        {IconId::ArrowUp, "Conflito ant.", "Alt+↑", false, loaded, kPrevConflict},
        {IconId::ArrowDown, "Próx. conflito", "Alt+↓", false, loaded, kNextConflict},
        {IconId::MiddleLine, "Próx. mudança", "Ir para a próxima mudança", false, loaded, kNextChange},
        {},
        {IconId::LetterE, "Usar esquerda", "Ctrl+1", false, loaded, kLeft},
        {IconId::LetterB, "Usar base", "Ctrl+2", false, loaded, kBase},
        {IconId::LetterD, "Usar direita", "Ctrl+3", false, loaded, kRight},
        {IconId::BoxPlus, "E depois D", "Manter os dois: esquerda primeiro", false, loaded, kLeftRight},
        {IconId::TwoArrows, "D depois E", "Manter os dois: direita primeiro", false, loaded, kRightLeft},
        {IconId::Pencil, "Editar trecho", "Escrever o resultado deste trecho", false, loaded, kEdit},
        {},
        {IconId::Disk, "Salvar saída", "Ctrl+S", false, loaded, kSave},
        {IconId::UndoArrow, "Desfazer", "Ctrl+Z", false, loaded && !tab.undo.empty(), kUndo},
        {IconId::RedoArrow, "Refazer", "Ctrl+Y", false, loaded && !tab.redo.empty(), kRedo},
        {IconId::CircleArrow, "Recarregar", "F5", false, true, kReload},
    };
}

// Holds at most one decision per frame. A later choice overwrites an earlier one, so a decision
// key wins over a toolbar button used in the same frame, and `ui` applies the result once.
struct FrameState {
    std::optional<ChunkChoice> pending;
};

// Only a failure writes to `status` here. Success may also mean that the dialog was cancelled or
// that a prompt is now waiting.
void save_now(TextMergeView& tab, GuiContext& gui) {
    if (auto r = textmerge_save_output(tab, gui); !r) tab.status = r.error();
}

void run_action(TextMergeView& tab, GuiContext& gui, FrameState& fs, int action) {
    switch (action) {
        case kAll: textmerge_set_filter(tab, TextMergeFilter::All); break;
        case kChanges: textmerge_set_filter(tab, TextMergeFilter::Changes); break;
        case kPrevConflict: textmerge_prev_conflict(tab); break;
        case kNextConflict: textmerge_next_conflict(tab); break;
        case kNextChange: textmerge_next_change(tab); break;
        case kLeft: fs.pending = ChunkChoice::Left; break;
        case kBase: fs.pending = ChunkChoice::Base; break;
        case kRight: fs.pending = ChunkChoice::Right; break;
        case kLeftRight: fs.pending = ChunkChoice::LeftThenRight; break;
        case kRightLeft: fs.pending = ChunkChoice::RightThenLeft; break;
        case kEdit: textmerge_open_chunk_editor(tab, tab.selected); break;
        case kSave: save_now(tab, gui); break;
        case kUndo: textmerge_undo(tab); break;
        case kRedo: textmerge_redo(tab); break;
        case kReload: textmerge_request_reload(tab); break;
        default: break;
    }
}

// The toolbar band, wrapping its buttons onto more lines when narrow.
void textmerge_toolbar(TextMergeView& tab, GuiContext& gui, const Palette& palette, FrameState& fs, bool loaded) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    std::vector<ToolbarItem> band;
    for (const ToolItem& item : toolbar_items(tab, loaded)) {
        if (!item.label) {
            band.push_back({});
            continue;
        }
        // Copied because the callback outlives the loop, and `item` refers to a list that is gone
        // when the loop ends. The labels and tooltips are string literals, so their pointers stay
        // valid.
        const int action = item.action;
        band.push_back({item.icon, item.label, item.tooltip, item.selected, item.enabled,
                        [&tab, &gui, &fs, action] { run_action(tab, gui, fs, action); }});
    }
    toolbar_band(palette, band, origin, width);
    ImGui::Dummy(ImVec2(width, 0.0f));
}

void textmerge_path_pickers(TextMergeView& tab, GuiContext& gui, ViewContext& ctx) {
    static const char* const kLabels[3] = {"Arquivo da esquerda", "Arquivo base (comum)", "Arquivo da direita"};
    ImGui::Dummy(ImVec2(6.0f, 1.0f));
    ImGui::SameLine(0.0f, 0.0f);
    const float w = std::max((ImGui::GetContentRegionAvail().x - 30.0f) / 3.0f, 1.0f);
    bool committed = false;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) ImGui::SameLine();
        // The compound assignment does not short-circuit: all three fields are drawn even after
        // one of them has reported a commit.
        committed |= path_field(gui, ctx.palette, kLabels[i], kLabels[i], tab.paths[i], PathDialogKind::PickFile, w);
    }
    if (!committed || tab.paths[0].empty() || tab.paths[1].empty() || tab.paths[2].empty()) return;
    // Equal stamps mean that there are no unsaved decisions, so the new paths load at once.
    // Otherwise `tab.paths` already holds the new text while the old hunks stay in place until the
    // reload question is answered.
    if (tab.decision_stamp == tab.saved_stamp) {
        if (auto s = tab.session()) remember_recent(ctx.config, *s);
        ctx.actions.push_back(SaveConfig{});
        textmerge_load_and_merge(tab);
    } else {
        tab.prompt = {TextMergePrompt::Kind::ConfirmReload, {}};
    }
}

void vertical_separator(const Palette& palette) {
    ImGui::SameLine();
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float h = ImGui::GetFrameHeight();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(p.x + 3.5f, p.y + 2), ImVec2(p.x + 3.5f, p.y + h - 2),
                                        palette.u32(slot::kBorder), 1.0f);
    ImGui::Dummy(ImVec2(kSeparatorWidth, h));
    ImGui::SameLine();
}

void textmerge_status_row(TextMergeView& tab, const Palette& palette) {
    ImGui::Dummy(ImVec2(6.0f, 1.0f));
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::AlignTextToFramePadding();
    if (tab.loaded) {
        // Asked for again rather than passed in, because the merge button in the body may have
        // loaded the documents during this frame. With 2 of 5 conflicts open, the text reads "2
        // conflito(s) sem decisão de 5" in red; it turns green when the first number reaches 0.
        const MergeRows& rows = textmerge_rows(tab);
        const std::string text = fmt::format("{} conflito(s) sem decisão de {}", rows.undecided, rows.conflicts);
        ImGui::PushStyleColor(ImGuiCol_Text, palette[rows.undecided > 0 ? slot::kRed : slot::kGreen].vec4());
        plain_text(text);
        ImGui::PopStyleColor();
        vertical_separator(palette);
    }
    plain_text(tab.status);
}

// Palette slots for one kind of hunk. A `fill` of -1 is not a slot, so it has to be tested before
// it is used to look up a colour.
struct Look {
    int fill = -1;  // -1: none
    int second = slot::kWeakText;
};

Look look_of(ChunkKind kind) {
    switch (kind) {
        case ChunkKind::Unchanged: return {-1, slot::kWeakText};
        case ChunkKind::LeftChanged: return {slot::kTealFaint, slot::kTeal};
        case ChunkKind::RightChanged: return {slot::kMagentaFaint, slot::kMagenta};
        case ChunkKind::BothSame: return {slot::kBlueFaint, slot::kBlue};
        case ChunkKind::Conflict: return {slot::kRedFaint, slot::kRed};
    }
    return {};
}

const char* marker_of(ChunkChoice choice) {
    switch (choice) {
        case ChunkChoice::Undecided: return "!!";
        case ChunkChoice::Base: return "B";
        case ChunkChoice::Left: return "E";
        case ChunkChoice::Right: return "D";
        case ChunkChoice::LeftThenRight: return "E+D";
        case ChunkChoice::RightThenLeft: return "D+E";
        case ChunkChoice::Edited: return "ed.";
    }
    return "";
}

// The listed hunk that holds list row `row`, and the row's offset in it.
std::pair<std::size_t, std::uint64_t> locate(const std::vector<std::uint64_t>& ends, std::uint64_t row) {
    // `ends` holds running totals, so the first entry greater than `row` belongs to the hunk that
    // contains it. With ends {3, 3, 5}, row 2 gives hunk 0 at offset 2, and row 3 gives hunk 2 at
    // offset 0; the second hunk has no rows and is skipped. Row 5 gives index 3, one past the last
    // hunk, so callers must check the index before using it.
    const auto it = std::upper_bound(ends.begin(), ends.end(), row);
    const std::size_t k = static_cast<std::size_t>(it - ends.begin());
    const std::uint64_t first = k == 0 ? 0 : ends[k - 1];
    return {k, row - first};
}

// The first listed row of the first listed hunk at or after `hunk`.
std::uint64_t first_row_from(const MergeRows& rows, const std::vector<std::uint64_t>& ends, std::size_t hunk) {
    // `listed` is in ascending order, so a hunk hidden by the filter leads to the next one listed.
    // With listed {1, 4, 7}, hunk 5 finds 7 at index 2 and the result is `ends[1]`. When no listed
    // hunk follows, the result is 0, the top of the list.
    const auto it = std::lower_bound(rows.listed.begin(), rows.listed.end(), hunk);
    if (it == rows.listed.end()) return 0;
    const std::size_t k = static_cast<std::size_t>(it - rows.listed.begin());
    return k == 0 ? 0 : ends[k - 1];
}

void scroll_to_third(VirtualListState& state, std::uint64_t row, float view_height) {
    // Places the row a third of the way down the view, then splits the distance into whole rows
    // and a remainder. If rows were 20 high, row 30 in a view of 270 would give 600 - 90 = 510:
    // top row 25 with 10 left over. Rows near the start clamp to 0. Doubles keep the remainder
    // exact enough for large row numbers, where a float would lose it.
    const double target = std::max(static_cast<double>(row) * kTextRowHeight - view_height / 3.0, 0.0);
    const double top = std::floor(target / kTextRowHeight);
    state.position = {static_cast<std::uint64_t>(top), static_cast<float>(target - top * kTextRowHeight)};
    state.target.reset();
}

void selection_bar(ImDrawList* dl, const VisibleRow& row, const Palette& palette) {
    const float x = row.min.x + 1.5f;
    dl->AddRectFilled(ImVec2(x, row.min.y), ImVec2(x + 3.0f, row.max.y), palette.u32(slot::kAccent));
}

// Each list row shows the same offset of one hunk in three columns: left, base, right. The columns
// share the width less 14, while the list itself gets the full width.
void textmerge_source_rows(TextMergeView& tab, const MergeRows& rows, const Palette& palette, float height) {
    const std::vector<std::uint64_t>& ends = rows.source_end;
    const std::uint64_t count = ends.empty() ? 0 : ends.back();
    const float width = std::max(ImGui::GetContentRegionAvail().x - 14.0f, 1.0f);
    const float pane = width / 3.0f;
    if (tab.scroll_to_selected) scroll_to_third(*tab.source_list, first_row_from(rows, ends, tab.selected), height);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const VirtualListFrame frame =
        virtual_list("fontes", *tab.source_list, count, kTextRowHeight, ImVec2(width + 14.0f, height),
                     [&](const VisibleRow& row) {
                         const auto [k, offset] = locate(ends, row.index);
                         if (k >= rows.listed.size()) return;
                         const std::size_t h = rows.listed[k];
                         const MergeChunk& hunk = tab.hunks[h];
                         const Look look = look_of(hunk.kind);
                         const LineList* sides[3] = {&hunk.left, &hunk.base, &hunk.right};
                         for (int c = 0; c < 3; ++c) {
                             const float x = row.min.x + c * pane;
                             const ImVec2 gutter_max(x + kLineNumberWidth, row.max.y);
                             const ImVec2 text_min(x + kLineNumberWidth, row.min.y);
                             const ImVec2 text_max(std::max(x + pane - 3.0f, text_min.x + 1.0f), row.max.y);
                             // The sides of a hunk can differ in length. Where left has 4 lines
                             // and base has 2, offsets 2 and 3 show text on the left but an absent
                             // line without a number in the base column.
                             const bool has = offset < sides[c]->size();
                             std::optional<std::uint64_t> number;
                             if (has) number = rows.starts[c][h] + offset;
                             line_number_label(dl, ImVec2(x, row.min.y), gutter_max, number,
                                               palette[slot::kFaint], palette[slot::kWeakText]);
                             if (has) {
                                 if (look.fill >= 0) dl->AddRectFilled(text_min, text_max, palette.u32(look.fill));
                                 paint_text_pane(dl, text_min, text_max, (*sides[c])[offset].text, {},
                                                 palette[slot::kText], palette[look.second], tab.hscroll);
                             } else {
                                 paint_absent_line(dl, text_min, text_max, palette);
                             }
                         }
                         if (h == tab.selected) selection_bar(dl, row, palette);
                     });
    // Handled after the list is painted, so the bar here moves on the next frame, while the result
    // list, drawn later, already shows the new selection. A click does not set
    // `scroll_to_selected`, so neither list jumps.
    if (frame.clicked) {
        const auto [k, offset] = locate(ends, *frame.clicked);
        if (k < rows.listed.size()) tab.selected = rows.listed[k];
    }
}

// Shows the lines each hunk resolves to under its current choice, numbered by their place in the
// output. It differs from the source list in having one column and a marker for the choice beside
// each changed row.
void textmerge_result_rows(TextMergeView& tab, const MergeRows& rows, const Palette& palette, float height) {
    const std::vector<std::uint64_t>& ends = rows.result_end;
    const std::uint64_t count = ends.empty() ? 0 : ends.back();
    const float width = std::max(ImGui::GetContentRegionAvail().x - 14.0f, 1.0f);
    if (tab.scroll_to_selected) scroll_to_third(*tab.result_list, first_row_from(rows, ends, tab.selected), height);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImFont* marker_font = font_of(FontFamily::Proportional, 11.0f);
    const VirtualListFrame frame =
        virtual_list("resultado", *tab.result_list, count, kTextRowHeight, ImVec2(width + 14.0f, height),
                     [&](const VisibleRow& row) {
                         const auto [k, offset] = locate(ends, row.index);
                         if (k >= rows.listed.size()) return;
                         const std::size_t h = rows.listed[k];
                         const MergeChunk& hunk = tab.hunks[h];
                         // Taken from the row data, not from the hunk: `resolved` already has the
                         // choice applied, and it is indexed by hunk number, whereas `result_end`
                         // is indexed by position in `listed`.
                         const LineList& lines = rows.resolved[h];
                         const bool has = offset < lines.size();
                         std::optional<std::uint64_t> number;
                         if (has) number = rows.output_start[h] + offset;
                         const ImVec2 gutter_max(row.min.x + kLineNumberWidth, row.max.y);
                         line_number_label(dl, row.min, gutter_max, number, palette[slot::kFaint],
                                           palette[slot::kWeakText]);
                         if (hunk.kind != ChunkKind::Unchanged) {
                             // An edited hunk gets its own colour whatever its kind, since its
                             // text may come from none of the three documents. The other kinds
                             // that get here have a real fill; only `Unchanged` has -1, and the
                             // test above keeps it out.
                             const int fill =
                                 hunk.choice == ChunkChoice::Edited ? int(slot::kAmberFaint) : look_of(hunk.kind).fill;
                             dl->AddRectFilled(ImVec2(gutter_max.x, row.min.y), row.max, palette.u32(fill));
                             const char* marker = marker_of(hunk.choice);
                             const ImVec2 size = text_extent(marker_font, 11.0f, marker);
                             // The 13 is half of `kMarkerGap`, so a marker of any width is centred
                             // in the gap between the line number and the text.
                             const ImVec2 at(row.min.x + kLineNumberWidth + 13.0f - size.x * 0.5f,
                                             (row.min.y + row.max.y) * 0.5f - size.y * 0.5f);
                             const int colour =
                                 hunk.choice == ChunkChoice::Undecided ? int(slot::kRed) : int(slot::kText);
                             draw_text(dl, marker_font, 11.0f, at, palette.u32(colour), marker);
                         }
                         const ImVec2 text_min(row.min.x + kLineNumberWidth + kMarkerGap, row.min.y);
                         const ImVec2 text_max(std::max(row.max.x, text_min.x + 1.0f), row.max.y);
                         if (has)
                             paint_text_pane(dl, text_min, text_max, lines[offset].text, {}, palette[slot::kText],
                                             palette[slot::kRedSoft], tab.hscroll);
                         else
                             paint_absent_line(dl, text_min, text_max, palette);
                         if (h == tab.selected) selection_bar(dl, row, palette);
                     });
    auto hunk_at = [&](std::uint64_t r) -> std::optional<std::size_t> {
        const auto [k, offset] = locate(ends, r);
        if (k < rows.listed.size()) return rows.listed[k];
        return std::nullopt;
    };
    if (frame.clicked)
        if (auto h = hunk_at(*frame.clicked)) tab.selected = *h;
    // The selection moves first, so the hunk that opens in the editor is also the one marked in
    // both lists.
    if (frame.double_clicked)
        if (auto h = hunk_at(*frame.double_clicked)) {
            tab.selected = *h;
            textmerge_open_chunk_editor(tab, *h);
        }
}

void textmerge_result_column(TextMergeView& tab, GuiContext& gui, const Palette& palette, const MergeRows& rows,
                             float height) {
    const float top = ImGui::GetCursorPosY();
    ImGui::Dummy(ImVec2(6.0f, 1.0f));
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Salvar em:");
    ImGui::SameLine();
    path_field(gui, palette, "arquivo-saida", "Arquivo de saída", tab.output, PathDialogKind::SaveFile,
               std::max(ImGui::GetContentRegionAvail().x - 4.0f, 1.0f));
    const float used = ImGui::GetCursorPosY() - top;
    textmerge_result_rows(tab, rows, palette, std::max(height - used, 1.0f));
}

// Shows one of three states: the load error, the request for three files, or the panes. Each way
// out sets the cursor to the bottom of the given height, because `ui` places the status row after
// it.
void textmerge_body(TextMergeView& tab, GuiContext& gui, ViewContext& ctx, float height) {
    const Palette& palette = ctx.palette;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    ImGui::GetWindowDrawList()->AddRectFilled(origin, ImVec2(origin.x + width, origin.y + height),
                                              palette.u32(slot::kWindow));
    if (tab.load_error) {
        ImGui::BeginGroup();
        message_panel(palette, "Não foi possível abrir", *tab.load_error, true);
        ImGui::EndGroup();
        ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + height));
        return;
    }
    if (!tab.loaded) {
        ImGui::BeginGroup();
        message_panel(palette, "Informe os três arquivos",
                      "A base é a versão da qual os outros dois partiram. Pressione Enter para mesclar.", false);
        const float bw = ImGui::CalcTextSize("Mesclar").x + ImGui::GetStyle().FramePadding.x * 2;
        // Centres the button: with 500 available and a button 80 wide it moves 210 to the right. A
        // button wider than the space stays at the left edge.
        ImGui::SetCursorPosX(std::max((ImGui::GetContentRegionAvail().x - bw) * 0.5f, 0.0f) + ImGui::GetCursorPosX());
        const bool merge = ImGui::Button("Mesclar");
        focus_stop();
        describe_last_item(ItemRole::Button, "Mesclar");
        if (merge) textmerge_load_and_merge(tab);
        ImGui::EndGroup();
        ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + height));
        return;
    }
    // This reference is used until the panes are finished, so nothing drawn below may load, decide
    // or change the filter directly. The toolbar and path fields may do so, because they run
    // before this line.
    const MergeRows& rows = textmerge_rows(tab);
    if (!tab.source_list) tab.source_list = std::make_shared<VirtualListState>();
    if (!tab.result_list) tab.result_list = std::make_shared<VirtualListState>();
    const float before = ImGui::GetCursorPosY();
    // One scroll offset serves the three source columns and the result. The visible width passed
    // here is that of a single source column without its line numbers, not that of the wider
    // result pane.
    text_pane_hscroll_strip(palette, tab.hscroll, tab.longest_line, std::max(width / 3.0f - kLineNumberWidth, 1.0f));
    // Without vertical spacing the source list, the splitter and the result panel add up to `h`.
    // The returns above come before this push, so only this path has to pop it.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    const float h = std::max(height - (ImGui::GetCursorPosY() - before), 1.0f);
    // Keeps the upper limit above `kMinPanel`, since `std::clamp` is undefined when its limits are
    // reversed. At h = 600 the panel may be 90 to 510 high and starts at 270, leaving 326 for the
    // sources. At h = 150 the limits are 90 and 91, so the starting 67.5 becomes 90 and the
    // sources get 56.
    const float upper = std::max(h - kMinPanel, kMinPanel + 1.0f);
    if (tab.result_height < 0.0f) tab.result_height = 0.45f * h;
    tab.result_height = std::clamp(tab.result_height, kMinPanel, upper);
    const float sources = std::max(h - tab.result_height - kSplitter, 1.0f);
    textmerge_source_rows(tab, rows, palette, sources);
    // The bar between the sources and the result panel resizes the panel.
    const ImVec2 bar = ImGui::GetCursorScreenPos();
    ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);  // dragged with the pointer only
    ImGui::InvisibleButton("##divisor", ImVec2(width, kSplitter));
    ImGui::PopItemFlag();
    // Screen y grows downwards, so dragging the bar down makes the result panel smaller. The
    // source list has already been laid out with the old height; the new one is brought back
    // within its limits on the next frame.
    if (ImGui::IsItemActive()) tab.result_height -= ImGui::GetIO().MouseDelta.y;
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
    ImGui::GetWindowDrawList()->AddRectFilled(bar, ImVec2(bar.x + width, bar.y + kSplitter),
                                              palette.u32(slot::kBorder));
    textmerge_result_column(tab, gui, palette, rows, std::max(tab.result_height, 1.0f));
    // Cleared only after both lists have read it; if the source list cleared it, the result list
    // would not follow the selection.
    tab.scroll_to_selected = false;
    ImGui::PopStyleVar();
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + height));
}

void textmerge_keys(TextMergeView& tab, GuiContext& gui, const ViewContext& ctx, FrameState& fs, bool loaded) {
    // While a question or the hunk editor is open, no shortcut acts on the merge behind it, so
    // Ctrl+Z there cannot undo a decision.
    if (tab.prompt.kind != TextMergePrompt::Kind::None || tab.editor_text) return;
    const Modifiers none{};
    const Modifiers ctrl{true, false, false};
    const Modifiers alt{false, false, true};
    auto key = [&](Modifiers m, Key k) { return shortcut_pressed(ctx, gui, m, k); };
    // After a failed load the hunks stay in memory but out of view: the
    // keys that decide or undo act only on hunks the panes show.
    if (key(ctrl, Key::Num1) && loaded) fs.pending = ChunkChoice::Left;
    if (key(ctrl, Key::Num2) && loaded) fs.pending = ChunkChoice::Base;
    if (key(ctrl, Key::Num3) && loaded) fs.pending = ChunkChoice::Right;
    if (key(alt, Key::Down)) textmerge_next_conflict(tab);
    if (key(alt, Key::Up)) textmerge_prev_conflict(tab);
    if (key(ctrl, Key::Z)) textmerge_undo(tab);
    if (key(ctrl, Key::Y)) textmerge_redo(tab);
    if (key(none, Key::F5)) textmerge_request_reload(tab);
    if (loaded && key(ctrl, Key::S)) save_now(tab, gui);
}

void chunk_editor_body(GuiContext& gui, std::string& text) {
    // The font is pushed before the height is measured, so the twelve lines are counted in the
    // monospace font that the field uses.
    ImGui::PushFont(font_of(FontFamily::Monospace, kLineTextSize));
    TextFieldOptions options;
    options.multiline = true;
    options.width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    options.height = ImGui::GetTextLineHeight() * 12 + ImGui::GetStyle().FramePadding.y * 2;
    text_field(gui, "##trecho", text, options);
    ImGui::PopFont();
}

void wrapped(const std::string& text) {
    ImGui::PushTextWrapPos(0.0f);
    plain_text(text);
    ImGui::PopTextWrapPos();
}

// Runs on each frame the dialog is drawn, so the undecided count and the check for an existing
// file are both current. Either sentence can be missing, and with no open conflicts and a new file
// the dialog has no body text.
void merge_save_body(const TextMergeView& tab) {
    const std::size_t undecided = textmerge_count_undecided(tab);
    if (undecided > 0)
        wrapped(fmt::format("Ainda há {} conflito(s) sem decisão. Nesses trechos será gravado o texto da base.",
                            undecided));
    if (file_metadata(tab.prompt.path).ok())
        wrapped(fmt::format("O arquivo {} já existe e será substituído.", tab.prompt.path));
}

void textmerge_dialogs(TextMergeView& tab, GuiContext& gui) {
    // The field edits `editor_text` in place, so the text typed so far survives from frame to
    // frame while the dialog is open. Any answer but the first drops it and leaves the hunk
    // unchanged.
    if (tab.editor_text) {
        if (auto answer = modal_dialog(gui, "Editar o resultado do trecho", {"Aplicar", "Cancelar"},
                                       [&] { chunk_editor_body(gui, *tab.editor_text); })) {
            if (*answer == 0)
                textmerge_apply_chunk_text(tab);
            else
                tab.editor_text.reset();
        }
    }
    if (tab.prompt.kind == TextMergePrompt::Kind::ConfirmSave) {
        if (auto answer = modal_dialog(gui, "Confirmar gravação", {"Salvar assim mesmo", "Cancelar"},
                                       [&] { merge_save_body(tab); })) {
            // The path has to be copied first, because resetting the prompt on the next line
            // empties it. The reset comes before the write, so the dialog closes whether or not
            // the write succeeds.
            const std::string path = tab.prompt.path;
            tab.prompt = {};
            if (*answer == 0)
                if (auto r = textmerge_write_output(tab, path); !r) tab.status = r.error();
        }
    } else if (tab.prompt.kind == TextMergePrompt::Kind::ConfirmReload) {
        if (auto answer = modal_dialog(gui, "Recarregar", {"Descartar e recarregar", "Cancelar"},
                                       [] { ImGui::TextUnformatted("As decisões não salvas serão perdidas."); })) {
            // Closes the question on both answers; only the first one loads again and gives up the
            // unsaved decisions.
            tab.prompt = {};
            if (*answer == 0) textmerge_load_and_merge(tab);
        }
    }
}

}  // namespace

void TextMergeView::ui(GuiContext& gui, ViewContext& ctx) {
    // Taken before anything can load, so the toolbar and the keys agree for the whole frame. If a
    // path field or the merge button loads documents in this frame, the decision and save keys
    // wait until the next one, when the hunks have been shown.
    const bool was_loaded = loaded;
    FrameState fs;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float total = std::max(ImGui::GetContentRegionAvail().y, 1.0f);
    textmerge_toolbar(*this, gui, ctx.palette, fs, was_loaded);
    textmerge_path_pickers(*this, gui, ctx);
    const float status_h = ImGui::GetFrameHeight() + 6.0f;
    const float used = ImGui::GetCursorScreenPos().y - start.y;
    const float body_h = std::max(total - used - status_h, 1.0f);
    textmerge_body(*this, gui, ctx, body_h);
    // Pins the status row to the bottom of the tab, or puts it below the content when that reaches
    // further down. With 600 in total, 100 used and a status height of 30, the body gets 470 and
    // the row starts at 570.
    ImGui::SetCursorScreenPos(ImVec2(start.x, std::max(start.y + total - status_h, ImGui::GetCursorScreenPos().y)));
    ImGui::Dummy(ImVec2(1.0f, 3.0f));
    textmerge_status_row(*this, ctx.palette);
    textmerge_keys(*this, gui, ctx, fs, was_loaded);
    // By now the panes and the status row are drawn, so the decision can change the hunks without
    // disturbing them. Its effect is visible on the next frame.
    if (fs.pending) textmerge_take_hunk(*this, *fs.pending);
    textmerge_dialogs(*this, gui);
}

}  // namespace miravel
