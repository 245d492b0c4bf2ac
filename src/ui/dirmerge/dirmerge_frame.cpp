/*
 * Draws the folder merge tab and turns clicks, keys and committed fields into calls on its jobs
 * and session. Each frame first takes in what the workers have delivered, then lays out toolbar,
 * path rows, bottom panel and, in the space left between them, the list or a message. Rows only
 * record what was asked of them; the list acts on it once all rows are drawn. Writing takes two
 * steps: the toolbar requests it, and the confirmation, drawn last, starts it. The tab's job slots
 * are the shared state that decides what is enabled and shown.
 */
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>

#include "ui/dirmerge/dirmerge.h"
#include "ui/shared/folder_log.h"
#include "ui/core/fonts.h"
#include "ui/core/keyboard_focus.h"
#include "ui/core/modal_dialog.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/widget_paint.h"
#include "ui/widgets/toolbar_band.h"
#include "ui/widgets/widgets.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

constexpr float kRowHeight = 28.0f;
constexpr float kLogMax = 60.0f;
constexpr const char* kDecisionPopup = "decisoes_mesclagem";

float dirmerge_toolbar_strip(FolderMergeView& tab, GuiContext& gui, const Palette& palette, ImVec2 origin,
                             float width) {
    // Comparing stays available while a comparison runs, because a new start replaces the old one;
    // only a write blocks it. Saving needs a result and no job at all, and stopping needs at least
    // one job.
    const bool idle = !tab.compare_job && !tab.write_job;
    const std::vector<ToolbarItem> items = {
        {IconId::Lines, "Tudo", "Filtrar a lista", tab.filter == MergeFilter::All, true, [&] { tab.filter = MergeFilter::All; }},
        {IconId::NotEqual, "Mudanças", "Filtrar a lista", tab.filter == MergeFilter::Changes, true,
         [&] { tab.filter = MergeFilter::Changes; }},
        {IconId::Cross, "Conflitos", "Filtrar a lista", tab.filter == MergeFilter::Conflicts, true,
         [&] { tab.filter = MergeFilter::Conflicts; }},
        {},
        {IconId::CircleArrow, "Comparar", "Comparar as três pastas (F5)", false, !tab.write_job,
         [&] { start_folder_merge_compare(tab, gui); }},
        {IconId::StopSquare, "Parar", "Interromper", false, !idle, [&] { stop_jobs(tab); }},
        {IconId::Disk, "Gravar saída", "Gravar o resultado na pasta de saída", false, idle && tab.items.has_value(),
         [&] { request_write(tab); }},
    };
    return toolbar_band(palette, items, origin, width);
}

// Looks at this frame's key presses, to tell an edit ended by Enter from one ended by moving the
// focus elsewhere.
bool enter_pressed(GuiContext& gui) {
    const auto& presses = gui.keys().presses();
    return std::any_of(presses.begin(), presses.end(), [](const KeyPress& p) { return p.key == Key::Enter; });
}

// The width of each of the three folder fields, given the row's width.
float picker_width(float row_width) { return std::max((row_width - 6.0f - 30.0f) / 3.0f, 1.0f); }

// The three input folders; true when one of them committed.
bool merge_path_pickers(FolderMergeView& tab, GuiContext& gui, const Palette& palette) {
    // Measured before the indent is placed, while the whole row is still available: a row of 1236
    // gives (1236 - 36) / 3 = 400 for each field.
    const float w = picker_width(ImGui::GetContentRegionAvail().x);
    ImGui::Dummy(ImVec2(6, 1));
    ImGui::SameLine(0, 0);
    bool committed = false;
    // Joined with |= and not ||, which would skip drawing the later fields in the frame an earlier
    // one commits.
    committed |= path_field(gui, palette, "Esquerda", "Esquerda", tab.left, PathDialogKind::PickFolder, w);
    ImGui::SameLine();
    committed |= path_field(gui, palette, "Base (versão comum)", "Base (versão comum)", tab.base,
                            PathDialogKind::PickFolder, w);
    ImGui::SameLine();
    committed |= path_field(gui, palette, "Direita", "Direita", tab.right, PathDialogKind::PickFolder, w);
    return committed;
}

// The output folder and the masks; true when Enter ended an edit of the masks.
bool merge_output_row(FolderMergeView& tab, GuiContext& gui, const Palette& palette) {
    const float row_h = 28.0f;
    const float text_y = (row_h - ImGui::GetTextLineHeight()) * 0.5f;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // The masks end where the row of folders above ends, not at the edge.
    const float right = start.x + 6.0f + 3.0f * picker_width(ImGui::GetContentRegionAvail().x) +
                        2.0f * ImGui::GetStyle().ItemSpacing.x;
    ImGui::SetCursorScreenPos(ImVec2(start.x + 8.0f, start.y + text_y));
    ImGui::TextUnformatted("Saída:");
    ImGui::SameLine();
    // Taken after the label, so the output field gets 55% of what remains: 1000 left gives 550.
    const float after_label = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, start.y));
    // Enter here starts nothing: the output is read only when writing.
    (void)path_field(gui, palette, "saida", "Pasta de saída", tab.output, PathDialogKind::PickFolder,
                     std::max(after_label * 0.55f, 1.0f));
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, start.y + text_y));
    ImGui::TextUnformatted("Filtros:");
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(
        ImVec2(ImGui::GetCursorScreenPos().x, start.y + (row_h - ImGui::GetFrameHeight()) * 0.5f));
    TextFieldOptions opts;
    // With a row of 1236 and a spacing of 8, the right end lies 6 + 1200 + 16 = 1222 from the
    // start. The field takes what is left up to there, and at least 1 when the labels have used it
    // up.
    opts.width = std::max(right - ImGui::GetCursorScreenPos().x, 1.0f);
    text_field(gui, "filtros", tab.filter_text, opts);
    describe_last_item(ItemRole::TextField, "Filtros:");
    // Refers to the item drawn last, so no other widget may come between the field and this test.
    // Leaving the field by Tab or a click keeps the text but commits nothing.
    const bool committed = ImGui::IsItemDeactivated() && enter_pressed(gui);
    // The widgets above were placed by hand at different heights. Going back and reserving one box
    // of the full row height makes the next item start below the row whatever their sizes.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(1.0f, row_h));
    return committed;
}

// The summary line and the log, at the bottom; returns its height.
float merge_summary_panel(FolderMergeView& tab, const Palette& palette, float top, float left, float width,
                          bool measure_only) {
    // Runs twice a frame: first only to measure, because the panel hangs from the bottom and its
    // top depends on its height, then to draw. With lines of 20, a pad of 4, a summary and five
    // log lines the height is 8 + 20 + 60 = 88, the log being capped at 60 and scrolled within it.
    const float line_h = ImGui::GetTextLineHeightWithSpacing();
    const float pad = ImGui::GetStyle().WindowPadding.y * 0.5f;
    const float log_h = tab.log.empty() ? 0.0f : std::min(kLogMax, tab.log.size() * line_h);
    const float height = std::max(pad * 2 + (tab.items ? line_h : 0.0f) + log_h, 20.0f);
    if (measure_only) return height;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(left, top), ImVec2(left + width, top + height), ImGui::GetColorU32(ImGuiCol_WindowBg));
    dl->AddLine(ImVec2(left, top), ImVec2(left + width, top), ImGui::GetColorU32(ImGuiCol_Separator), 1.0f);
    float y = top + pad;
    if (tab.items) {
        const std::string text = merge_summary_text(merge_counts(tab));
        ImGui::SetCursorScreenPos(ImVec2(left + 8.0f, y));
        // The summary is not wrapped; the clip keeps a long one inside the panel.
        ImGui::PushClipRect(ImVec2(left, top), ImVec2(left + width, top + height), true);
        plain_text(text);
        ImGui::PopClipRect();
        y += line_h;
    }
    if (log_h > 0.0f) {
        ImGui::SetCursorScreenPos(ImVec2(left + 8.0f, y));
        folder_log_panel(palette, tab.log, tab.log_seen, ImVec2(std::max(width - 16.0f, 1.0f), log_h));
    }
    return height;
}

// A full-width line in slot 7 on a slot-25 band.
void write_banner(const Palette& palette, std::string_view text) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // The band's height is known only after the text has wrapped, yet the band must lie behind it.
    // The text therefore goes into the upper channel first, the band into the lower one
    // afterwards, and the merge puts them in painting order.
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(min.x + 10.0f, min.y + 5.0f));
    ImGui::BeginGroup();
    wrapped_label(text, ImGui::GetFont(), ImGui::GetFontSize(), palette[slot::kText], std::max(width - 20.0f, 1.0f));
    ImGui::EndGroup();
    const float height = ImGui::GetItemRectSize().y + 10.0f;
    dl->ChannelsSetCurrent(0);
    dl->AddRectFilled(min, ImVec2(min.x + width, min.y + height), palette.u32(slot::kAmberFaint));
    dl->ChannelsMerge();
    ImGui::SetCursorScreenPos(ImVec2(min.x, min.y + height));
    // An item of no height makes the moved cursor count in the layout, so the space measured after
    // the banner includes it.
    ImGui::Dummy(ImVec2(width, 0.0f));
}

void decision_face(ImDrawList* dl, ImVec2 min, ImVec2 max, MergeDecision decision, bool hot, Color text) {
    dl->AddRectFilled(min, max, ImGui::GetColorU32(hot ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg),
                      ImGui::GetStyle().FrameRounding);
    // The arrow's box is a square as wide as the face is high, and the label is given only the
    // space before it.
    const float arrow_w = max.y - min.y;
    dl->AddRectFilled(ImVec2(max.x - arrow_w, min.y), max, ImGui::GetColorU32(hot ? ImGuiCol_ButtonHovered : ImGuiCol_Button),
                      ImGui::GetStyle().FrameRounding, ImDrawFlags_RoundCornersRight);
    ImGui::RenderArrow(dl, ImVec2(max.x - arrow_w + (arrow_w - ImGui::GetFontSize()) * 0.5f,
                                  min.y + (max.y - min.y - ImGui::GetFontSize()) * 0.5f),
                       text.u32(), ImGuiDir_Down, 1.0f);
    cell_text(dl, min, ImVec2(max.x - arrow_w, max.y), merge_decision_label(decision), FontFamily::Proportional,
              ImGui::GetFontSize(), text, false);
}

// Filled while the rows are drawn and handled after the list. Opening the popup inside a row would
// derive its id from that row's id, and the single BeginPopup outside the rows would not find it.
struct RowRequests {
    std::optional<std::size_t> open_item;
    std::optional<std::size_t> decision_item;
    ImVec2 decision_pos;
};

void merge_rows(FolderMergeView& tab, const Palette& palette, const FolderListRow& row, std::size_t index, float w,
                RowRequests& req) {
    const MergeItem& item = (*tab.items)[index];
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 min = row.min;
    const ImVec2 max(min.x + w, row.max.y);
    // Painted directly, so the disabled look of a running write is applied here.
    const float alpha = ImGui::GetStyle().Alpha;
    auto col = [&](std::size_t s) {
        Color c = palette[s];
        c.a = static_cast<std::uint8_t>(c.a * alpha);
        return c;
    };
    dl->AddRectFilled(ImVec2(min.x, min.y + 1.0f), ImVec2(max.x, max.y - 1.0f),
                      col(merge_state_fill_slot(item.state)).u32(), 3.0f);
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const float cy = (min.y + max.y) * 0.5f;
    float x = min.x;
    // Returns the box of the next column, 26 high and centred in the row, and moves x past it and
    // the gap.
    auto cell = [&](float width) {
        const ImVec2 a(x, cy - 13.0f), b(x + width, cy + 13.0f);
        x += width + gap;
        return std::pair{a, b};
    };
    // 620 is set aside for the fixed columns: a row of 1000 leaves 380 for the path, one of 700
    // falls back to 180. The double-click test in merge_item_list repeats this formula and must
    // change with it.
    const float path_w = std::max(w - 620.0f, 180.0f);
    auto [pa, pb] = cell(path_w);
    cell_text(dl, pa, pb, item.rel_path, FontFamily::Proportional, 13.5f, col(slot::kText), false);
    // The full path appears on hover only when it is too wide for its cell.
    if (row.hovered && ImGui::IsMouseHoveringRect(pa, pb) &&
        text_extent(item.rel_path).x > path_w - 8.0f)
        hover_text(item.rel_path);
    const std::string presence = fmt::format("{}   {}   {}", item.left ? "●" : "—", item.base ? "●" : "—",
                                             item.right ? "●" : "—");
    auto [ra, rb] = cell(90.0f);
    cell_text(dl, ra, rb, presence, FontFamily::Proportional, 13.0f, col(slot::kWeakText), false);
    auto [sa, sb] = cell(180.0f);
    cell_text(dl, sa, sb, merge_state_label(item.state), FontFamily::Proportional, 13.0f,
              col(merge_state_label_slot(item.state)), false);

    // Every row uses the same widget names, so the id keeps them apart. It is the item's index and
    // not the row's position, so an item's controls keep their identity when the filter moves the
    // row.
    ImGui::PushID(static_cast<int>(index));
    const float fh = ImGui::GetFrameHeight();
    const ImVec2 da(x, cy - fh * 0.5f), db(x + 170.0f, cy + fh * 0.5f);
    ImGui::SetCursorScreenPos(da);
    // The rows' boxes and buttons in view are one Tab stop.
    static const ImGuiID kRowControls = ImHashStr("merge_row_controls");
    if (ImGui::InvisibleButton("decisao", ImVec2(170.0f, fh))) {
        req.decision_item = index;
        // The list will open flush with the left edge of the box and directly under it.
        req.decision_pos = ImVec2(da.x, db.y);
    }
    focus_stop(kRowControls);
    // The button itself is invisible, so its hovered look is painted here, and keyboard focus gets
    // the same look.
    const bool hot = ImGui::IsItemHovered() || has_keyboard_focus(ImGui::GetItemID());
    decision_face(dl, da, db, item.decision, hot, col(slot::kText));
    // Drawn after the face, which would otherwise cover it.
    ImGui::RenderNavHighlight(ImRect(da, db), ImGui::GetItemID());
    x += 170.0f + gap;
    ImGui::SetCursorScreenPos(ImVec2(x, cy - fh * 0.5f));
    if (ImGui::Button("Abrir texto")) req.open_item = index;
    focus_stop(kRowControls);
    describe_last_item(ItemRole::Button, "Abrir texto");
    if (ImGui::IsItemHovered()) hover_text("Mesclar este arquivo linha a linha");
    ImGui::PopID();
}

void merge_decision_list(FolderMergeView& tab) {
    // A closed popup, whether by a choice, Escape or a click outside, ends here and forgets its
    // item. EndPopup may be called only when BeginPopup returned true.
    if (!ImGui::BeginPopup(kDecisionPopup)) {
        tab.decision_item.reset();
        return;
    }
    // The popup can outlive the result it was opened on, so the remembered index is checked
    // against the present items before use; if it no longer fits, the popup closes.
    if (tab.decision_item && tab.items && *tab.decision_item < tab.items->size() && !tab.write_job) {
        const std::size_t i = *tab.decision_item;
        const MergeDecision current = (*tab.items)[i].decision;
        for (MergeDecision d : offered_decisions((*tab.items)[i])) {
            if (ImGui::Selectable(merge_decision_label(d), d == current)) {
                // Goes through the setter because the summary counts depend on the decision;
                // writing to the item directly would leave them stale.
                set_merge_decision(tab, i, d);
                tab.decision_item.reset();
                ImGui::CloseCurrentPopup();
                break;
            }
            // The list opens on the current decision, so Enter keeps it.
            if (d == current) ImGui::SetItemDefaultFocus();
        }
    } else {
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void merge_item_list(FolderMergeView& tab, ViewContext& ctx, ImVec2 size, bool editable) {
    const Palette& palette = ctx.palette;
    // Maps rows to items: with {2, 5} visible, row 1 is item 5. Everything recorded or opened
    // below uses the item's index.
    const auto& visible = visible_merge_items(tab);
    if (visible.empty()) {
        ImGui::BeginChild("merge_message", size, false, ImGuiWindowFlags_NoBackground);
        message_panel(palette, "Nenhum item neste filtro", "Mude o filtro para ver os outros arquivos.", false);
        ImGui::EndChild();
        return;
    }
    const float w = std::max(size.x - 12.0f, 1.0f);
    RowRequests req;
    // Makes the row controls inert during a write and lowers the alpha that merge_rows reads for
    // its own painting.
    ImGui::BeginDisabled(!editable);
    // Rows must follow each other at exactly kRowHeight, so only the vertical spacing is removed;
    // the horizontal one still separates the columns.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    const FolderListFrame f =
        folder_virtual_list(*tab.list_state, visible.size(), kRowHeight, size, [&](const FolderListRow& row) {
            if (row.index < visible.size()) merge_rows(tab, palette, row, visible[row.index], w, req);
        });
    ImGui::PopStyleVar();
    tab.rows_min = f.min;
    // The double click is reported by the list and not by a widget, so the write state is checked
    // by hand. Only the path column counts, or two quick clicks on a decision box would also open
    // the text merge.
    if (editable && f.double_clicked && *f.double_clicked < visible.size()) {
        const float path_w = std::max(w - 620.0f, 180.0f);
        if (ImGui::GetIO().MousePos.x < f.min.x + path_w) req.open_item = visible[*f.double_clicked];
    }
    if (editable && req.decision_item) {
        tab.decision_item = req.decision_item;
        // The position applies to the next window begun, so it must be set before
        // merge_decision_list begins the popup in this same frame.
        ImGui::SetNextWindowPos(req.decision_pos);
        ImGui::OpenPopup(kDecisionPopup);
    }
    // Called at the same id level as OpenPopup above, which is what lets both agree on the popup's
    // id.
    if (editable) merge_decision_list(tab);
    ImGui::EndDisabled();
    if (editable && req.open_item)
        ctx.actions.push_back(OpenAndRun{merge_item_text_session((*tab.items)[*req.open_item], tab.output)});
}

void merge_body(FolderMergeView& tab, ViewContext& ctx, ImVec2 size) {
    const Palette& palette = ctx.palette;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddRectFilled(origin, ImVec2(origin.x + size.x, origin.y + size.y),
                                              palette.u32(slot::kWindow));
    ImGui::PushClipRect(origin, ImVec2(origin.x + size.x, origin.y + size.y), true);
    ImGui::BeginGroup();
    // The banner stands above the list, which stays visible but locked while writing. The count is
    // loaded anew each frame as the worker advances.
    if (tab.write_job)
        write_banner(palette, fmt::format("Gravando a saída… {} item(ns)", tab.write_job->ops_done->load()));
    // The banner's height varies with its wrapping, so it is measured from the cursor: 40 used out
    // of 600 leaves 560 for the list.
    const float used = ImGui::GetCursorScreenPos().y - origin.y;
    const ImVec2 rest(std::max(size.x, 1.0f), std::max(size.y - used, 1.0f));
    auto panel = [&](const char* title, const std::string& text, bool error) {
        ImGui::BeginChild("merge_message", rest, false, ImGuiWindowFlags_NoBackground);
        message_panel(palette, title, text, error);
        ImGui::EndChild();
    };
    // The order sets what wins: a running comparison hides an earlier error or result, and an
    // error hides any items still held.
    if (tab.compare_job)
        panel("Comparando as três pastas…", "Os conteúdos estão sendo lidos.", false);
    else if (tab.error)
        panel("Não foi possível comparar", *tab.error, true);
    else if (tab.items)
        merge_item_list(tab, ctx, rest, !tab.write_job);
    else
        panel("Informe esquerda, base e direita",
              "A base é a versão da qual as outras duas partiram. Depois clique em Comparar.", false);
    ImGui::EndGroup();
    ImGui::PopClipRect();
}

void merge_confirmation(FolderMergeView& tab, GuiContext& gui, ViewContext& ctx) {
    if (!tab.confirm_write) return;
    // Rebuilt on every frame the dialog is up, so the trash setting handed to the write is the one
    // the lines just drawn were made from.
    const MergeWriteSummary summary = merge_write_summary(tab, ctx.config.use_trash);
    const auto lines = merge_output_lines(summary);
    const auto pressed = modal_dialog(gui, "Gravar a mesclagem", {"Gravar", "Cancelar"}, [&] {
        const float wrap = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
        for (const MergeWriteLine& line : lines)
            wrapped_label(line.text, ImGui::GetFont(), ImGui::GetFontSize(),
                          line.warning ? ctx.palette[slot::kAmber] : ctx.palette[slot::kText], wrap);
    });
    // No value means the dialog is still open, and confirm_write stays set so it is drawn again
    // next frame.
    if (!pressed) return;
    tab.confirm_write = false;
    // Index 0 is "Gravar". Dismissing the dialog yields the last index, here 1, the same as
    // "Cancelar", so neither starts a write.
    if (*pressed == 0) start_merge_write(tab, gui, summary.use_trash);
}

}  // namespace

void FolderMergeView::ui(GuiContext& gui, ViewContext& ctx) {
    // Comes first so that the toolbar, the counts and the list all draw from the same, newest
    // state in this frame.
    poll_merge_jobs(*this, gui);
    const Palette& palette = ctx.palette;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // Kept at 1 or more because the toolkit reads a child size of 0 as "all the space left".
    const ImVec2 avail(std::max(ImGui::GetContentRegionAvail().x, 1.0f),
                       std::max(ImGui::GetContentRegionAvail().y, 1.0f));
    const float bottom = origin.y + avail.y;

    const float toolbar_h = dirmerge_toolbar_strip(*this, gui, palette, origin, avail.x);
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + toolbar_h + 4.0f));
    ImGui::BeginGroup();
    bool committed = merge_path_pickers(*this, gui, palette);
    committed |= merge_output_row(*this, gui, palette);
    ImGui::EndGroup();
    // The group's rectangle gives the real bottom of both rows, so the body follows their height
    // without a fixed number.
    const float rows_bottom = ImGui::GetItemRectMax().y + 4.0f;
    if (committed) commit_paths(*this, ctx, gui);

    const float panel_h = merge_summary_panel(*this, palette, 0, 0, 0, true);
    // With a bottom of 700 and a panel of 88 the panel starts at 612; rows ending at 120 leave 492
    // for the body. In a very low window the panel starts right under the rows instead of covering
    // them.
    const float panel_top = std::max(bottom - panel_h, rows_bottom);
    merge_summary_panel(*this, palette, panel_top, origin.x, avail.x, false);

    ImGui::SetCursorScreenPos(ImVec2(origin.x, rows_bottom));
    merge_body(*this, ctx, ImVec2(avail.x, std::max(panel_top - rows_bottom, 1.0f)));
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));

    // Follows the toolbar button's rule that a write blocks comparing, and also waits while the
    // confirmation is open, so the result being confirmed is not replaced under it.
    if (!write_job && !confirm_write && shortcut_pressed(ctx, gui, Modifiers{}, Key::F5))
        start_folder_merge_compare(*this, gui);
    // Drawn after the body, so a write started here shows its banner and locks the list from the
    // next frame on.
    merge_confirmation(*this, gui, ctx);
}

}  // namespace miravel
