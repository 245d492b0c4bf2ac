/*
 * Draws one frame of the synchronisation tab and starts what the user asks for in it. SyncView::ui
 * polls the jobs first, then lays out toolbar, path fields, mode row and banners from the top and
 * the log from the bottom, and gives the preview the space between. Controls write straight into
 * the tab's fields: the toolbar parks a plan in `pending` or a copy of the rules in
 * `edited_rules`, and the dialogs at the end of the frame take them out again. A confirmed plan
 * goes to the file worker, while applied rules lead to a fresh comparison.
 */
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <functional>

#include "engine/errortext.h"
#include "ui/shared/file_operation.h"
#include "ui/shared/folder_log.h"
#include "ui/shared/rules_dialog.h"
#include "ui/core/fonts.h"
#include "ui/core/keyboard_focus.h"
#include "ui/sync/sync.h"
#include "ui/widgets/widget_paint.h"
#include "ui/widgets/toolbar_band.h"
#include "ui/widgets/widgets.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

constexpr float kRowHeight = 24.0f;
// The splitter itself allows up to 260 points; the clamp that follows it in SyncView::ui makes 240
// the ceiling for this tab.
constexpr float kLogMin = 36.0f;
constexpr float kLogMax = 240.0f;

// One row of buttons on a slot-2 band; returns the band's height.
float sync_toolbar_strip(SyncView& tab, GuiContext& gui, const Palette& palette, ImVec2 origin, float width) {
    // Comparing again or swapping needs only the file run to be absent, because starting a
    // comparison cancels one in progress. Editing rules and synchronising need both slots empty.
    const bool idle = !tab.compare_job && !tab.file_job;
    const bool no_file_op = !tab.file_job;
    // The actions capture `tab` and `gui` by reference, so this list must be used up within the
    // call, as it is by the band below.
    const std::vector<ToolbarItem> items = {
        {IconId::CircleArrow, "Atualizar", "Comparar novamente (F5)", false, no_file_op, [&] { start_sync_compare(tab, gui); }},
        {IconId::TwoArrows, "Trocar", "Trocar os lados", false, no_file_op,
         [&] {
             // The paths change first because start_sync_compare learns them only through the tab.
             std::swap(tab.left, tab.right);
             start_sync_compare(tab, gui);
         }},
        {IconId::Sliders, "Regras", "Regras de comparação e filtros", false, idle, [&] { tab.edited_rules = tab.options; }},
        {IconId::StopSquare, "Parar", "Interromper", false, !idle,
         [&] {
             // This only raises the worker's flag. The slot stays filled, so the tab counts as
             // busy and the button stays enabled until the job is taken out of it.
             if (tab.compare_job) tab.compare_job->control->cancel = true;
             if (tab.file_job) tab.file_job->control->cancel = true;
         }},
        {},
        {IconId::PlayTriangle, "Sincronizar agora", "Mostra o resumo e pede confirmação", false, idle && sync_has_ticked_op(tab),
         [&] { request_sync(tab); }},
    };
    return toolbar_band(palette, items, origin, width, ToolbarWrap::No);
}

void sync_mode_list(SyncView& tab) {
    for (SyncMode m : sync_mode_order()) {
        const bool current = m == tab.mode;
        // The choice lands in `tab.mode` at once; sync_mode_row notices the difference after the
        // list is drawn and rebuilds the plan.
        if (ImGui::Selectable(sync_mode_label(m), current)) tab.mode = m;
        if (current) ImGui::SetItemDefaultFocus();  // the list opens on it
    }
}

void sync_mode_row(SyncView& tab, const Palette& palette) {
    ImGui::Dummy(ImVec2(8, 1));
    ImGui::SameLine(0, 0);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Modo:");
    ImGui::SameLine();
    // Kept to detect a change once the combo is done. Rebuilding ticks every row again, so picking
    // the current mode a second time must not trigger it, or the user's unticked rows would be
    // lost.
    const SyncMode before = tab.mode;
    // A new mode would replace the plan on screen while the operations taken from it still run.
    ImGui::BeginDisabled(tab.file_job.has_value());
    ImGui::SetNextItemWidth(230.0f);
    const bool mode_list = ImGui::BeginCombo("##modo", sync_mode_label(tab.mode));
    // Right after BeginCombo the closed combo is the last item; with the list open, the current
    // window is the popup instead.
    if (!mode_list) focus_stop();
    if (mode_list) {
        sync_mode_list(tab);
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    if (tab.mode != before) rebuild_sync_plan(tab);
    ImGui::SameLine();
    const char* text = sync_mode_description(tab.mode);
    ImGui::PushStyleColor(ImGuiCol_Text,
                          palette[sync_mode_deletes(tab.mode) ? slot::kRed : slot::kWeakText].vec4());
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
}

// A full-width text in `text_slot` on a band of `fill_slot`.
void banner(const Palette& palette, std::size_t fill_slot, std::size_t text_slot, std::string_view text) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // The band's height is known only after the text has wrapped, yet the fill must lie beneath
    // it. The text therefore goes into channel 1 first, the fill into channel 0, and merging puts
    // channel 0 underneath.
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(min.x + 10.0f, min.y + 5.0f));
    ImGui::BeginGroup();
    wrapped_label(text, ImGui::GetFont(), ImGui::GetFontSize(), palette[text_slot], std::max(width - 20.0f, 1.0f));
    ImGui::EndGroup();
    // Adds the 5-point margin above and below: text 34 points high gives a band of 44. The sides
    // take 10 points each, so a 400-point band wraps its text at 380.
    const float height = ImGui::GetItemRectSize().y + 10.0f;
    dl->ChannelsSetCurrent(0);
    dl->AddRectFilled(min, ImVec2(min.x + width, min.y + height), palette.u32(fill_slot));
    dl->ChannelsMerge();
    ImGui::SetCursorScreenPos(ImVec2(min.x, min.y + height));
    // An empty item at the new position makes the enclosing group include the band; moving the
    // cursor alone would not extend it.
    ImGui::Dummy(ImVec2(width, 0.0f));
}

// The order decides mixed cases: an unticked deletion is weak rather than red, and a ticked copy
// is amber only when it replaces something.
Color op_colour(const Palette& palette, const PlanOp& op, bool ticked) {
    if (!ticked) return palette[slot::kWeakText];
    if (op.kind == OpKind::DeleteLeft || op.kind == OpKind::DeleteRight) return palette[slot::kRed];
    if (op.replaces) return palette[slot::kAmber];
    return palette[slot::kAccent];
}

// Where the path column starts, 354 points from the row's left edge. It must equal the sum of the
// steps `x` takes in sync_op_row, since the double-click test in sync_preview_body relies on it.
constexpr float kPathStart = 8.0f + 22.0f + 8.0f + 200.0f + 8.0f + 100.0f + 8.0f;

void sync_op_row(SyncView& tab, const Palette& palette, const FolderListRow& row) {
    const std::size_t index = static_cast<std::size_t>(row.index);
    const PlanOp& op = tab.plan[index];
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float cy = (row.min.y + row.max.y) * 0.5f;
    const bool ticked = sync_op_ticked(tab, index);

    // Every check box has the same label, so the plan index is what keeps their ids apart.
    ImGui::PushID(static_cast<int>(index));
    // Smaller padding makes the box the font size plus 4 points high, to fit the 24-point row.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2, 2));
    const float box = ImGui::GetFrameHeight();
    ImGui::SetCursorScreenPos(ImVec2(row.min.x + 8.0f, cy - box * 0.5f));
    bool value = ticked;
    // `value` is a local copy; going through set_sync_op_ticked keeps the unticked totals in step.
    // `ticked` was read earlier, so the row's colour follows in the next frame.
    if (ImGui::Checkbox("##incluir", &value)) set_sync_op_ticked(tab, index, value);
    static const ImGuiID kOps = ImHashStr("sync_ops");
    focus_stop(kOps);  // the list's boxes are one Tab stop
    ImGui::PopStyleVar();
    if (ImGui::IsItemHovered()) hover_text("Incluir esta operação");
    ImGui::PopID();

    float x = row.min.x + 8.0f + 22.0f + 8.0f;
    const std::string kind = op.replaces ? fmt::format("{} (substitui)", op_kind_label(op.kind))
                                         : std::string(op_kind_label(op.kind));
    cell_text(dl, ImVec2(x, cy - 11.0f), ImVec2(x + 200.0f, cy + 11.0f), kind, FontFamily::Proportional, 13.0f,
              op_colour(palette, op, ticked), false);
    x += 200.0f + 8.0f;
    const std::string size = op.is_dir ? std::string("pasta") : fmt::format("{} B", format_count(op.bytes));
    cell_text(dl, ImVec2(x, cy - 11.0f), ImVec2(x + 100.0f, cy + 11.0f), size, FontFamily::Proportional, 12.5f,
              palette[slot::kWeakText], true);
    x += 100.0f + 8.0f;
    const ImVec2 pa(x, cy - 11.0f), pb(std::max(row.max.x, x + 1.0f), cy + 11.0f);
    cell_text(dl, ImVec2(pa.x - 4.0f, pa.y), pb, op.rel_path, FontFamily::Proportional, ImGui::GetFontSize(),
              palette[slot::kText], false);
    // The full path pops up only when it doesn't fit: a 500-point path in a 300-point cell gets
    // it, a 200-point one doesn't.
    if (row.hovered && ImGui::IsMouseHoveringRect(pa, pb) &&
        text_extent(op.rel_path).x > pb.x - pa.x)
        hover_text(op.rel_path);
}

void sync_preview_body(SyncView& tab, ViewContext& ctx, ImVec2 size) {
    const Palette& palette = ctx.palette;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddRectFilled(origin, ImVec2(origin.x + size.x, origin.y + size.y),
                                              palette.u32(slot::kWindow));
    ImGui::PushClipRect(origin, ImVec2(origin.x + size.x, origin.y + size.y), true);
    ImGui::BeginGroup();
    if (tab.file_job)
        banner(palette, slot::kAmberFaint, slot::kText,
               fmt::format("Sincronizando: {} de {}…", tab.file_job->ops_done->load(), tab.op_total));
    // The height the progress banner took, 0 without one. If it moved the cursor 30 points in a
    // 400-point area, list or message gets 370.
    const float used = ImGui::GetCursorScreenPos().y - origin.y;
    const ImVec2 rest(std::max(size.x, 1.0f), std::max(size.y - used, 1.0f));
    auto panel = [&](const char* title, const std::string& text, bool error) {
        ImGui::BeginChild("sync_message", rest, false, ImGuiWindowFlags_NoBackground);
        message_panel(palette, title, text, error);
        ImGui::EndChild();
    };
    // The order is the precedence: a running comparison hides an older error or list, and an error
    // hides a comparison. With no comparison during a file run, the banner stands alone.
    if (tab.compare_job) {
        panel("Lendo pastas…", fmt::format("{} itens", tab.compare_job->control->count.load()), false);
    } else if (tab.error) {
        panel("Não foi possível comparar", *tab.error, true);
    } else if (!tab.comparison) {
        if (!tab.file_job) panel("Escolha duas pastas", "A prévia aparece aqui antes de qualquer alteração.", false);
    } else if (tab.plan.empty()) {
        panel("Nada a sincronizar", "Neste modo, não há arquivos para copiar ou excluir.", false);
    } else {
        // Removes the vertical gap between items while the list lays out its rows, whose pitch is
        // fixed at kRowHeight; the horizontal gap is kept.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
        const FolderListFrame f = folder_virtual_list(*tab.list_state, tab.plan.size(), kRowHeight, rest,
                                                      [&](const FolderListRow& row) {
                                                          if (row.index < tab.plan.size()) sync_op_row(tab, palette, row);
                                                      });
        ImGui::PopStyleVar();
        tab.rows_min = f.min;
        if (f.double_clicked && *f.double_clicked < tab.plan.size()) {
            const PlanOp& op = tab.plan[static_cast<std::size_t>(*f.double_clicked)];
            // Only the path column opens a pair, so quick clicks on a check box don't. Folders are
            // skipped, and a path that isn't in the comparison yields no session.
            if (!op.is_dir && ImGui::GetIO().MousePos.x >= f.min.x + kPathStart)
                if (auto s = sync_pair_session(tab, op.rel_path)) ctx.actions.push_back(OpenAndRun{std::move(*s)});
        }
    }
    ImGui::EndGroup();
    ImGui::PopClipRect();
}

}  // namespace

void SyncView::ui(GuiContext& gui, ViewContext& ctx) {
    // Polled before anything is drawn, so buttons, banners and preview all see the same job state.
    poll_sync_jobs(*this, gui);
    const Palette& palette = ctx.palette;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // The floor of 1 keeps the sizes derived from this positive when the window is squeezed to
    // nothing.
    const ImVec2 avail(std::max(ImGui::GetContentRegionAvail().x, 1.0f),
                       std::max(ImGui::GetContentRegionAvail().y, 1.0f));
    const float bottom = origin.y + avail.y;

    const float toolbar_h = sync_toolbar_strip(*this, gui, palette, origin, avail.x);
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + toolbar_h + 4.0f));
    ImGui::BeginGroup();
    bool submitted = false;
    folder_path_pickers(gui, palette, left, right, submitted);
    sync_mode_row(*this, palette);
    if (comparison) {
        banner(palette, slot::kHover, slot::kText, sync_preview_text(*this));
        // At most three read errors get a banner, so a long list can't push the preview off the
        // tab.
        for (std::size_t i = 0; i < read_errors.size() && i < 3; ++i)
            banner(palette, slot::kAmberFaint, slot::kAmber, fmt::format("Ignorado por erro de leitura: {}", read_errors[i]));
    }
    ImGui::EndGroup();
    // Taken from the group because path row, mode row and wrapped banners vary in height.
    const float top_bottom = ImGui::GetItemRectMax().y + 4.0f;
    if (submitted) submit_sync_paths(*this, ctx, gui);

    // The log at the bottom, its top edge dragged to resize it.
    const float room = std::max(bottom - top_bottom - 4.0f, 1.0f);
    // The log gets at most half the room: a height of 200 with 300 points free is drawn as 150.
    // `log_height` itself is left alone, so the log grows back with the window.
    const float log_h = std::max(std::min(log_height, room * 0.5f), 1.0f);
    const float log_top = bottom - log_h;
    ImGui::SetCursorScreenPos(ImVec2(origin.x, log_top - 4.0f));
    // The drag changes `log_height` after `log_h` was computed, so it shows from the next frame.
    folder_log_splitter(log_height, avail.x);
    log_height = std::clamp(log_height, kLogMin, kLogMax);
    ImGui::SetCursorScreenPos(ImVec2(origin.x, log_top));
    if (log.empty()) {
        ImGui::SetCursorScreenPos(ImVec2(origin.x + 8.0f, log_top + 4.0f));
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::TextUnformatted("O resultado das sincronizações aparece aqui.");
        ImGui::PopStyleColor();
    } else {
        ImGui::PushFont(font_for(TextStyle::Small));
        folder_log_panel(palette, log, log_seen, ImVec2(avail.x, log_h));
        ImGui::PopFont();
    }

    ImGui::SetCursorScreenPos(ImVec2(origin.x, top_bottom));
    // The 4 points above the log are left to the splitter: from 150 to a log at 540 the preview is
    // 386 high.
    sync_preview_body(*this, ctx, ImVec2(avail.x, std::max(log_top - 4.0f - top_bottom, 1.0f)));
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));

    // F5 is ignored during a file run and while a dialog's data is present, so no comparison
    // starts beneath an open question.
    if (!file_job && !pending && !edited_rules && shortcut_pressed(ctx, gui, Modifiers{}, Key::F5))
        start_sync_compare(*this, gui);
    // Runs the operations held in `pending`, which are separate from `plan`; a plan rebuilt in the
    // meantime doesn't alter what was confirmed.
    if (auto ops = confirmation_dialog(gui, palette, ctx.config.use_trash, pending, "Sincronizar"))
        start_file_operations(file_job, gui, std::move(*ops), ctx.config.use_trash, op_total);
    if (auto rules = rules_dialog(gui, edited_rules)) {
        // Stored before the comparison starts, which gets its rules only through the tab.
        options = std::move(*rules);
        start_sync_compare(*this, gui);
    }
}

}  // namespace miravel
