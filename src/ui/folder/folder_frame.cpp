/*
 * Draws one frame of the folder comparison tab from its state and turns clicks, menu choices and
 * keys into calls on the model functions. The frame works from the outside in: toolbar and path
 * fields set the top edge, status strip and log set the bottom edge, and the list gets the height
 * between them. Dialogs come last, because they act on the pending operation and edited rules that
 * the toolbar, keys or menu may just have set. Some state is kept on the tab from one frame to the
 * next, such as the measured strip height, the log height and the row whose menu is open.
 */
#include "ui/folder/folder_frame.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>

#include "ui/shared/file_operation.h"
#include "ui/shared/folder_list_view.h"
#include "ui/shared/folder_log.h"
#include "ui/folder/folder_model.h"
#include "ui/folder/folder_rows.h"
#include "ui/shared/rules_dialog.h"
#include "ui/core/fonts.h"
#include "ui/core/keyboard_focus.h"
#include "ui/widgets/widget_paint.h"
#include "ui/widgets/toolbar_band.h"
#include "ui/widgets/widgets.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

// Shared by the header's painting and the row area's layout, so the rows begin exactly where the
// header ends.
constexpr float kHeaderHeight = 24.0f;
// OpenPopup and BeginPopup must use the same id at the same level of the ImGui id stack, or the
// menu opened by a right-click would not be found.
constexpr const char* kRowMenuId = "folder_row_menu";

// Builds the buttons anew each frame from the tab's state and returns the height the band took,
// which places the path fields. Swapping and refreshing stay enabled during a comparison, since
// starting one replaces the one running, but not during a file operation. Copying and deleting
// need an idle tab and a selection.
float folder_toolbar_strip(FolderView& tab, GuiContext& gui, const Palette& palette, ImVec2 origin, float width) {
    const bool idle = folder_idle(tab);
    const bool ready = idle && !tab.selection.empty();
    const bool no_file_op = !tab.file_job;
    // The actions capture the arguments and the tab by reference, so they are valid only during
    // this call and must not be stored.
    std::vector<ToolbarItem> items = {
        {IconId::Lines, "Tudo", "Filtrar a lista", tab.filter == FolderFilter::All, true, [&] { tab.filter = FolderFilter::All; }},
        {IconId::NotEqual, "Diferenças", "Filtrar a lista", tab.filter == FolderFilter::Differences, true,
         [&] { tab.filter = FolderFilter::Differences; }},
        {IconId::EqualSign, "Iguais", "Filtrar a lista", tab.filter == FolderFilter::Equal, true, [&] { tab.filter = FolderFilter::Equal; }},
        {},
        {IconId::BoxPlus, "Expandir", "Abrir todas as pastas", false, idle, [&] { expand_all_folders(tab); }},
        {IconId::BoxMinus, "Recolher", "Fechar todas as pastas", false, idle, [&] { collapse_all_folders(tab); }},
        {},
        {IconId::ArrowRight, "Copiar →", "Copiar a seleção para a direita (Ctrl+→)", false, ready, [&] { copy_selection(tab, true); }},
        {IconId::ArrowLeft, "← Copiar", "Copiar a seleção para a esquerda (Ctrl+←)", false, ready, [&] { copy_selection(tab, false); }},
        {IconId::Cross, "Excluir", "Excluir a seleção (Delete)", false, ready, [&] { delete_selection(tab, true, true); }},
        {},
        {IconId::TwoPanes, "Conteúdo", "Comparar o conteúdo dos arquivos", tab.options.compare_content, idle,
         [&] {
             // This button only turns content comparison on; pressed while it is already on, it
             // just compares again.
             tab.options.compare_content = true;
             start_folder_compare(tab, gui);
         }},
        {IconId::Sliders, "Regras", "Regras de comparação e filtros", false, true, [&] { tab.edited_rules = tab.options; }},
        {IconId::TwoArrows, "Trocar", "Trocar os lados", false, no_file_op,
         [&] {
             // The shown tree still has the old sides after the swap, so the folders must be
             // compared again at once.
             std::swap(tab.left, tab.right);
             start_folder_compare(tab, gui);
         }},
        {IconId::CircleArrow, "Atualizar", "Comparar novamente (F5)", false, no_file_op, [&] { start_folder_compare(tab, gui); }},
        {IconId::StopSquare, "Parar", "Interromper", false, tab.compare_job || tab.file_job,
         [&] {
             // Only raises the cancel flag. The job stays in its slot, so the tab still counts as
             // busy until the job is taken out elsewhere.
             if (tab.compare_job) tab.compare_job->control->cancel = true;
             if (tab.file_job) tab.file_job->control->cancel = true;
         }},
        {IconId::Page, "Relatório", "Salvar em HTML, CSV ou texto", false, idle,
         [&] {
             // A dialog closed without a choice gives no path, and then nothing is written.
             if (auto path = save_dialog(gui, "relatorio-pastas.html")) save_folder_report(tab, *path);
         }},
    };
    return toolbar_band(palette, items, origin, width);
}

// Draws the mark straight on the draw list, then reserves its space with an invisible item 10
// wide. The square runs from 2.6 to 7.4, so it sits in the middle of that space and on the middle
// of the text line.
void legend_entry(ImDrawList* dl, const Palette& palette, std::size_t slot, const char* label) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float y = p.y + (ImGui::GetTextLineHeight() - 10.0f) * 0.5f;
    dl->AddRectFilled(ImVec2(p.x + 2.6f, y + 2.6f), ImVec2(p.x + 7.4f, y + 7.4f), palette.u32(slot), 2.0f);
    ImGui::Dummy(ImVec2(10.0f, ImGui::GetTextLineHeight()));
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, palette[8].vec4());
    ImGui::TextUnformatted(label);
    ImGui::PopStyleColor();
}

// The legend and the counts, wrapping; returns the height used.
float folder_status_strip(FolderView& tab, const Palette& palette, ImVec2 origin, float width) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float right = origin.x + width - 8.0f;
    ImGui::SetCursorScreenPos(ImVec2(origin.x + 8.0f, origin.y + 3.0f));
    ImGui::BeginGroup();
    struct Entry {
        std::size_t slot;
        const char* label;
    };
    const Entry legend[] = {{12, "mais novo ou diferente"}, {8, "mais antigo"}, {17, "só de um lado"}};
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    bool first = true;
    // Called before each piece with that piece's width: it continues the line, and breaks it if
    // the piece would cross the right edge. With an edge at 292 and the cursor at 250, a piece 50
    // wide would end at 300 and goes to the next line. The first piece skips this, as there is no
    // earlier item to continue from.
    auto place = [&](float w) {
        if (!first) {
            ImGui::SameLine();
            if (ImGui::GetCursorScreenPos().x + w > right) ImGui::NewLine();
        }
        first = false;
    };
    for (const Entry& e : legend) {
        // Must match what legend_entry lays out: the mark's 10, the gap that SameLine adds, then
        // the label.
        place(10.0f + spacing + text_extent(e.label).x);
        legend_entry(dl, palette, e.slot, e.label);
    }
    place(spacing + 1.0f);
    {
        const ImVec2 p = ImGui::GetCursorScreenPos();
        dl->AddLine(ImVec2(p.x + 0.5f, p.y), ImVec2(p.x + 0.5f, p.y + ImGui::GetTextLineHeight()),
                    ImGui::GetColorU32(ImGuiCol_Separator), 1.0f);
        ImGui::Dummy(ImVec2(1.0f, ImGui::GetTextLineHeight()));
    }
    if (tab.comparison) {
        const std::string text = folder_status_text(folder_counts(tab), tab.selection.size());
        place(text_extent(text).x);
        ImGui::PushStyleColor(ImGuiCol_Text, palette[7].vec4());
        plain_text(text);
        ImGui::PopStyleColor();
    }
    ImGui::EndGroup();
    return std::max(ImGui::GetItemRectSize().y + 6.0f, 20.0f);
}

// Paints the same column titles for both sides, measuring each from the side's right edge so that
// the name takes what is left. With a side of 300, a size column of 70 and no date, the name spans
// 0 to 230 and the size 230 to 300. A date width of zero drops that title.
void folder_header(const Palette& palette, const FolderColumns& c, ImVec2 min, float row_width) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(min, ImVec2(min.x + row_width, min.y + kHeaderHeight), palette.u32(2));
    for (float start : {min.x, min.x + c.right_start}) {
        const float e = start + c.side;
        const float top = min.y, bottom = min.y + kHeaderHeight;
        cell_text(dl, ImVec2(start, top), ImVec2(e - c.size - c.date, bottom), "Nome", FontFamily::Proportional, 12.5f,
                  palette[8], false);
        cell_text(dl, ImVec2(e - c.size - c.date, top), ImVec2(e - c.date, bottom), "Tamanho", FontFamily::Proportional,
                  12.5f, palette[8], true);
        if (c.date > 0.0f)
            cell_text(dl, ImVec2(e - c.date, top), ImVec2(e, bottom), "Modificado", FontFamily::Proportional, 12.5f,
                      palette[8], false);
    }
}

// The order of the early returns sets which keys work when. Nothing works while a dialog is open
// or files are being changed; during a comparison only F5 does, and it starts over. The arrows
// need visible rows, and opening or closing a folder or item also needs an anchor.
void folder_keys(FolderView& tab, GuiContext& gui, const ViewContext& ctx) {
    if (tab.pending || tab.edited_rules || tab.file_job) return;
    const Modifiers none{};
    const Modifiers ctrl{true, false, false};
    auto key = [&](Key k, Modifiers m) { return shortcut_pressed(ctx, gui, m, k); };
    const bool comparing = tab.compare_job.has_value();
    if (key(Key::F5, none)) start_folder_compare(tab, gui);
    if (comparing) return;
    if (key(Key::Right, ctrl)) copy_selection(tab, true);
    if (key(Key::Left, ctrl)) copy_selection(tab, false);
    if (key(Key::Delete, none)) delete_selection(tab, true, true);
    if (key(Key::A, ctrl)) select_all_visible(tab);
    if (folder_visible_rows(tab).empty()) return;
    if (key(Key::Down, none)) move_anchor(tab, true);
    if (key(Key::Up, none)) move_anchor(tab, false);
    // Tested after the up and down keys, since they may have moved the anchor in this same frame.
    if (!tab.selection_anchor) return;
    if (key(Key::Right, none)) open_anchor_folder(tab);
    if (key(Key::Left, none)) close_anchor_folder(tab);
    if (key(Key::Enter, none)) open_item(tab, ctx.actions, *tab.selection_anchor);
}

void folder_rows_area(FolderView& tab, GuiContext& gui, ViewContext& ctx, ImVec2 size) {
    const auto& rows = folder_visible_rows(tab);
    const float width = std::max(size.x, 1.0f);
    // Leaves 12 free at the right of the rows. The header is given the same width, so its
    // background ends where the rows do.
    const float row_width = std::max(width - 12.0f, 1.0f);
    const FolderColumns columns = folder_columns(width);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    folder_header(ctx.palette, columns, top, row_width);
    ImGui::SetCursorScreenPos(ImVec2(top.x, top.y + kHeaderHeight));
    const float view_h = std::max(size.y - kHeaderHeight, 1.0f);

    // A request is served once and cleared even when the anchor is missing or filtered out, so it
    // cannot make the list jump later. The offset puts the row's top at mid-view: with rows 20
    // high and a view of 400, row 50 gives 1000 - 200 = 800. Rows near the start clamp to 0.
    if (tab.scroll_to_anchor) {
        tab.scroll_to_anchor = false;
        if (tab.selection_anchor)
            if (auto i = visible_row_of(tab, *tab.selection_anchor))
                folder_list_scroll_to(*tab.list_state, std::max(0.0, kFolderRowHeight * static_cast<double>(*i) - 0.5 * view_h),
                                      kFolderRowHeight);
    }

    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Each row in view takes the keyboard focus; the rows are one Tab stop,
    // entered at the anchor's row.
    const ImGuiID rows_group = ImGui::GetID("folder_rows");
    // Only noted while the rows are being drawn and acted on afterwards, because a click can
    // change the open folders and with them the rows this loop reads.
    std::optional<std::size_t> key_activated;
    const FolderListFrame f = folder_virtual_list(
        *tab.list_state, rows.size(), kFolderRowHeight, ImVec2(width, view_h), [&](const FolderListRow& r) {
            const FolderListEntry& row = rows[r.index];
            const CompareNode& node = *row.node;
            const ImRect rect(r.min, ImVec2(r.min.x + row_width, r.max.y));
            // The id comes from the path, not the row number, so keyboard focus stays with the
            // same item when folders open or the filter moves rows.
            const ImGuiID row_id = ImHashData(node.rel_path.data(), node.rel_path.size(), rows_group);
            ImGui::ItemAdd(rect, row_id);
            focus_stop(rows_group, tab.selection_anchor == node.rel_path);
            if (activated_from_keyboard(row_id)) key_activated = static_cast<std::size_t>(r.index);
            paint_folder_row(dl, ctx.palette, columns, r.min, ImVec2(r.min.x + row_width, r.max.y),
                             FolderRowPaint{node, row.depth, tab.selection.count(node.rel_path) > 0,
                                           node.is_dir && tab.expanded_folders.count(node.rel_path) > 0,
                                           folder_row_sizes(tab, node)});
            ImGui::RenderNavHighlight(rect, row_id);
            if (r.hovered && node.error) hover_text(*node.error);
        });

    const ImGuiIO& io = ImGui::GetIO();
    std::optional<RowClick> click;
    // Activated from the keyboard: a click with no pointer position, so never
    // on the expander.
    if (key_activated) click = RowClick{*key_activated, io.KeyCtrl, io.KeyShift, false};
    // A mouse click replaces a keyboard activation from the same frame, so at most one click is
    // applied.
    if (f.clicked && *f.clicked < rows.size()) {
        const std::size_t i = static_cast<std::size_t>(*f.clicked);
        const bool valid = ImGui::IsMousePosValid(&io.MousePos);
        click = RowClick{i, io.KeyCtrl, io.KeyShift,
                         valid && on_expander(*rows[i].node, rows[i].depth, columns, io.MousePos.x - f.min.x)};
    }
    // Holds its own copy of the path instead of a row number or node, so it stays usable after the
    // click below has been applied.
    std::optional<std::pair<std::string, RowAction>> action;
    if (f.double_clicked && *f.double_clicked < rows.size())
        action.emplace(rows[static_cast<std::size_t>(*f.double_clicked)].node->rel_path, RowAction::Open);
    if (f.right_clicked && *f.right_clicked < rows.size()) {
        const std::size_t i = static_cast<std::size_t>(*f.right_clicked);
        // The generation is recorded with the row so that the menu, which stays open over many
        // frames, can tell whether the list has changed since.
        tab.row_menu = FolderRowMenu{rows[i].node->rel_path, rows[i].node->is_dir, tab.generation};
        apply_row_right_click(tab, i);
        ImGui::OpenPopup(kRowMenuId);
    }
    if (ImGui::BeginPopup(kRowMenuId)) {
        if (tab.row_menu) {
            // Relies on CopyRelativePath being the last value of RowAction; one added after it
            // would not appear in the menu.
            for (int code = 0; code <= static_cast<int>(RowAction::CopyRelativePath); ++code) {
                const auto a = static_cast<RowAction>(code);
                // While files are being changed no second change may start.
                const bool changes = a != RowAction::Open && a != RowAction::CopyRelativePath;
                if (ImGui::MenuItem(row_action_label(a, tab.row_menu->is_dir), nullptr, false,
                                    !(changes && tab.file_job))) {
                    // The path must be copied into the action before the reset destroys it, and
                    // the loop must end right after, because its next turn would read the emptied
                    // row_menu.
                    if (tab.row_menu->generation == tab.generation) action.emplace(tab.row_menu->rel_path, a);
                    tab.row_menu.reset();
                    break;
                }
            }
        }
        ImGui::EndPopup();
    } else {
        // Also reached when the menu is dismissed without a choice, so no old row is kept.
        tab.row_menu.reset();
    }
    // Selection comes before the action, so an action from the same frame runs on the updated tab.
    // The focus is taken from whatever held it and given to this window.
    if (click) {
        apply_row_click(tab, *click);
        ImGui::SetWindowFocus(nullptr);
        ImGui::FocusWindow(ImGui::GetCurrentWindow());
        give_up_keyboard_focus();
    }
    if (action) {
        if (action->second == RowAction::CopyRelativePath)
            ImGui::SetClipboardText(action->first.c_str());
        else
            dispatch_row_action(tab, ctx.actions, action->first, action->second);
    }
    (void)gui;
}

}  // namespace

// Chooses one content for the area: an error hides even an existing tree, a tree comes next, and
// the invitation to pick folders shows only when no comparison runs. A first comparison therefore
// shows just its banner.
void folder_list_body(FolderView& tab, GuiContext& gui, ViewContext& ctx, ImVec2 size) {
    const Palette& palette = ctx.palette;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(origin, ImVec2(origin.x + size.x, origin.y + size.y), palette.u32(1));
    ImGui::PushClipRect(origin, ImVec2(origin.x + size.x, origin.y + size.y), true);
    ImGui::BeginGroup();
    if (tab.file_job) folder_banner(palette, 25, file_operation_banner_text(*tab.file_job, tab.op_total));
    if (tab.compare_job)
        folder_banner(palette, 10, fmt::format("Lendo pastas… {} itens", tab.compare_job->control->count.load()));
    // The cursor has moved down by the height of the banners drawn, so the rest goes to the list:
    // 300 with a banner of 24 leaves 276. The minimum of 1 matters because ImGui reads a child
    // size of zero or less as relative to the space available.
    const float used = ImGui::GetCursorScreenPos().y - origin.y;
    const ImVec2 rest(std::max(size.x, 1.0f), std::max(size.y - used, 1.0f));
    if (tab.error) {
        ImGui::BeginChild("folder_message", rest, false, ImGuiWindowFlags_NoBackground);
        message_panel(palette, "Não foi possível comparar", *tab.error, true);
        ImGui::EndChild();
    } else if (tab.comparison) {
        if (folder_visible_rows(tab).empty()) {
            const char* title = "Pastas vazias";
            const char* text = "Não há arquivos para mostrar. Confira os filtros de nomes.";
            if (tab.filter == FolderFilter::Differences) {
                title = "Nenhuma diferença";
                text = "As pastas estão iguais segundo as regras atuais.";
            } else if (tab.filter == FolderFilter::Equal) {
                title = "Nenhum item igual";
                text = "Mude o filtro para ver os outros itens.";
            }
            ImGui::BeginChild("folder_message", rest, false, ImGuiWindowFlags_NoBackground);
            message_panel(palette, title, text, false);
            ImGui::EndChild();
        } else {
            folder_rows_area(tab, gui, ctx, rest);
        }
        // Runs for an empty list too, so F5 still works there, and after the rows are drawn, so a
        // key cannot change them halfway through.
        folder_keys(tab, gui, ctx);
    } else if (!tab.compare_job) {
        ImGui::BeginChild("folder_message", rest, false, ImGuiWindowFlags_NoBackground);
        message_panel(palette, "Escolha duas pastas",
                      "Digite ou procure as pastas acima e pressione Enter ou clique em Atualizar.", false);
        ImGui::EndChild();
        if (!tab.pending && !tab.edited_rules && shortcut_pressed(ctx, gui, Modifiers{}, Key::F5))
            start_folder_compare(tab, gui);
    }
    ImGui::EndGroup();
    ImGui::PopClipRect();
}

// Positions are computed by hand and the cursor is set before each part, so the drawing order need
// not follow the order on screen.
void folder_frame(FolderView& tab, GuiContext& gui, ViewContext& ctx) {
    const Palette& palette = ctx.palette;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 avail(std::max(ImGui::GetContentRegionAvail().x, 1.0f), std::max(ImGui::GetContentRegionAvail().y, 1.0f));
    const float bottom = origin.y + avail.y;

    const float toolbar_h = folder_toolbar_strip(tab, gui, palette, origin, avail.x);

    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + toolbar_h + 4.0f));
    bool submitted = false;
    ImGui::BeginGroup();
    folder_path_pickers(gui, palette, tab.left, tab.right, submitted);
    ImGui::EndGroup();
    const float paths_bottom = ImGui::GetItemRectMax().y + 4.0f;
    if (submitted) submit_folder_paths(tab, ctx, gui);

    // The bottom panels: the status strip, and the log above it.
    const float status_top = std::max(bottom - tab.status_height, paths_bottom);
    // The strip has to be placed before its wrapped height is known, so it uses the height from
    // the last frame and stores the new one. With a bottom of 800 and a height of 20 it starts at
    // 780; if the text wraps to 37, it moves to 763 one frame later.
    tab.status_height = folder_status_strip(tab, palette, ImVec2(origin.x, status_top), avail.x);
    const float room = std::max(status_top - paths_bottom - 4.0f, 1.0f);
    // Caps the log at half the room for this frame without writing the cap back to log_height, so
    // a short window does not itself overwrite the stored height. With paths ending at 100 and the
    // strip at 780, the room is 676, the log keeps its 62 and starts at 718, and the list gets
    // 614.
    const float log_h = std::max(std::min(tab.log_height, room * 0.5f), 1.0f);
    const float log_top = status_top - log_h;
    // The splitter lies in the gap of 4 above the log, which the list's height below leaves free.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, log_top - 4.0f));
    folder_log_splitter(tab.log_height, avail.x);
    ImGui::SetCursorScreenPos(ImVec2(origin.x, log_top));
    folder_log_panel(palette, tab.log, tab.log_seen, ImVec2(avail.x, log_h));

    const float list_h = std::max(log_top - 4.0f - paths_bottom, 1.0f);
    ImGui::SetCursorScreenPos(ImVec2(origin.x, paths_bottom));
    folder_list_body(tab, gui, ctx, ImVec2(avail.x, list_h));
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));

    if (auto ops = confirmation_dialog(gui, palette, ctx.config.use_trash, tab.pending, "Confirmar"))
        start_file_operations(tab.file_job, gui, std::move(*ops), ctx.config.use_trash, tab.op_total);
    if (auto rules = rules_dialog(gui, tab.edited_rules)) apply_rules(tab, gui, std::move(*rules));
}

}  // namespace miravel
