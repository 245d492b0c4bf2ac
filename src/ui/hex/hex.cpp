/*
 * Runs the binary comparison tab: a worker compares the two files, and the interface polls it each
 * frame and shows the rows. Starting a comparison clears the old result and error, and polling
 * later fills in one of them. The cursor holds a data row of the full comparison, while the list
 * counts shown rows, which differ when only differences are listed. Toolbar, path fields and F5
 * just ask for a restart, which happens once per frame after all of them have been handled.
 */
#include "ui/hex/hex.h"

#include <imgui.h>

#include <algorithm>

#include "settings/config_store.h"
#include "ui/shared/file_view_chrome.h"
#include "ui/hex/hex_model.h"
#include "ui/core/sessions.h"
#include "ui/widgets/toolbar_band.h"
#include "ui/widgets/virtual_list.h"
#include "ui/widgets/widgets.h"

namespace miravel {

HexView::HexView(Session session)
    : opened(std::move(session)),
      paths{session_slot(opened, 0), session_slot(opened, 1)},
      list(std::make_unique<VirtualListState>()) {}

HexView::~HexView() = default;

// Goes through `session()` so that the title follows the current paths and not those the tab was
// opened with.
std::string HexView::title() const { return session_title(*session()); }

std::optional<Session> HexView::session() const {
    Session s = opened;
    s.kind = SessionKind::Hex;
    s.paths = {paths[0], paths[1]};
    return s;
}

void hex_start_compare(HexView& tab, GuiContext& gui) {
    tab.error.reset();
    tab.result.reset();
    // The worker never reads the cancel flag: a replaced comparison runs to
    // its end and its message is discarded with its channel.
    restart_job(tab.job, gui, Replaced::LetRun,
                [left = tab.paths[0], right = tab.paths[1], align = tab.align](
                    JobControl& control, std::atomic<std::uint64_t>&) -> Result<HexDiff> {
                    control.progress.set_path(left);
                    return hex_diff_files(left, right, align);
                });
}

void hex_poll(HexView& tab, GuiContext& gui) {
    auto end = poll_job_slot(tab.job, gui);
    if (!end) return;
    // A worker that ended without a message has no error text of its own, so a general one is
    // shown.
    if (end->state == JobState::Disconnected || !end->message) {
        tab.error = "A comparação falhou inesperadamente.";
        return;
    }
    if (!end->message->ok()) {
        tab.error = end->message->error();
        return;
    }
    tab.result = std::move(*end->message).value();
    // Starts at the first differing row, or at row 0 when there is none.
    tab.cursor = tab.result->diff_rows.empty() ? 0 : tab.result->diff_rows.front();
    tab.scroll_to_cursor = true;
}

namespace {

// Without a target the cursor stays where it is and only the status changes; a successful jump
// clears that status again.
void jump(HexView& tab, std::optional<std::uint64_t> target) {
    if (!target) {
        tab.status = kNoFurtherDifference;
        return;
    }
    tab.cursor = *target;
    tab.scroll_to_cursor = true;
    tab.status.clear();
}

}  // namespace

void hex_next_difference(HexView& tab) {
    if (!tab.result) return;
    jump(tab, hex_next_diff_row(tab.result->diff_rows, tab.cursor));
}

void hex_previous_difference(HexView& tab) {
    if (!tab.result) return;
    jump(tab, hex_previous_diff_row(tab.result->diff_rows, tab.cursor));
}

std::uint64_t hex_shown_rows(const HexView& tab) {
    if (!tab.result) return 0;
    return tab.differences_only ? tab.result->diff_rows.size() : hex_row_count(*tab.result);
}

// Needs a result and a `shown` below `hex_shown_rows`. With differences in rows 3 and 9 and only
// differences listed, shown row 1 is data row 9.
std::uint64_t hex_data_row(const HexView& tab, std::uint64_t shown) {
    return tab.differences_only ? tab.result->diff_rows[shown] : shown;
}

// Polling comes first, so a comparison that has just ended is drawn in this same frame.
void HexView::ui(GuiContext& gui, ViewContext& ctx) {
    const Palette& palette = ctx.palette;
    hex_poll(*this, gui);
    bool restart = false;
    {
        const bool has = result.has_value();
        // Alignment, swap and reload are enabled only while no job is held.
        const bool idle = !job.has_value();
        std::vector<ToolbarItem> items = row_filter_items(
            differences_only, scroll_to_cursor, has, [&] { hex_previous_difference(*this); },
            [&] { hex_next_difference(*this); });
        items.insert(items.end(), {
            {IconId::TwoPanes, "Alinhar", "Alinhar bytes inseridos ou removidos (até 1 MB)", align, idle,
             [&] {
                 align = !align;
                 restart = true;
             }},
            {IconId::TwoArrows, "Trocar", "Trocar os lados", false, idle,
             [&] {
                 std::swap(paths[0], paths[1]);
                 restart = true;
             }},
            {IconId::CircleArrow, "Recarregar", "F5", false, idle, [&] { restart = true; }},
        });
        toolbar_band_here(palette, items);
    }
    // Confirming a path needs both fields filled, and only then is the pair remembered and the
    // configuration saved.
    if (file_path_row(gui, palette, paths, "Arquivo da esquerda", "Arquivo da direita") && !paths[0].empty() &&
        !paths[1].empty()) {
        remember_recent(ctx.config, *session());
        ctx.actions.push_back(SaveConfig{});
        restart = true;
    }
    // A held F5 would start a worker per repeat, each reading both files.
    if (shortcut_pressed(ctx, gui, Modifiers{}, Key::F5, Repeats::Skip)) restart = true;
    if (shortcut_pressed(ctx, gui, Modifiers{.alt = true}, Key::Down)) hex_next_difference(*this);
    if (shortcut_pressed(ctx, gui, Modifiers{.alt = true}, Key::Up) && result) hex_previous_difference(*this);
    // This must come before the drawing below, which then already sees the new job and the cleared
    // result.
    if (restart && (!paths[0].empty() || !paths[1].empty())) hex_start_compare(*this, gui);

    ImDrawList* painter = ImGui::GetWindowDrawList();
    // The legend's height is taken off before the body is sized, so the rows don't cover it.
    const float legend_height = result ? ImGui::GetFrameHeightWithSpacing() : 0.0f;
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const ImVec2 body(std::max(avail.x, 1.0f), std::max(avail.y - legend_height, 1.0f));
    painter->AddRectFilled(min, ImVec2(min.x + body.x, min.y + body.y), palette.u32(slot::kWindow));
    ImGui::BeginGroup();
    // The order matters: a running job hides everything else, and an error is checked before the
    // missing result that goes with it.
    if (job) {
        message_panel(palette, "Comparando bytes…", "", false);
    } else if (error) {
        message_panel(palette, "Não foi possível abrir", *error, true);
    } else if (!result) {
        message_panel(palette, "Escolha dois arquivos", "Informe os arquivos acima e pressione Enter.", false);
    } else if (hex_shown_rows(*this) == 0) {
        message_panel(palette, "Nenhuma diferença", "Os arquivos têm os mesmos bytes.", false);
    } else {
        hex_rows_area(*this, palette, body);
    }
    ImGui::EndGroup();
    // Puts the cursor at the body's lower edge whatever height the panel or rows used, which keeps
    // the legend at the bottom.
    ImGui::SetCursorScreenPos(ImVec2(min.x, min.y + body.y));
    if (result) {
        ImGui::Dummy(ImVec2(1.0f, 2.0f));
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 8.0f);
        full_width_label(hex_legend(*result, status), palette[slot::kWeakText]);
    }
}

}  // namespace miravel
