/*
 * Runs a three-way folder comparison as a background job and shows its progress or result.
 * Starting one clears the old result and hands the inputs to the job; each drawn frame then polls
 * the job slot, and a finished job's message becomes the item list and a summary, or an error
 * text. Path and filter edits live in the tab's fields and are merged back into a session on
 * request.
 */
#include "ui/dirmerge/dirmerge.h"

#include <fmt/format.h>

#include "engine/errortext.h"
#include "ui/shell/job_bodies.h"
#include "ui/shell/sessions.h"

namespace miravel {

FolderMergeView::FolderMergeView(Session session)
    : left_path(session_slot(session, 0)),
      base_path(session_slot(session, 1)),
      right_path(session_slot(session, 2)),
      output_path(session.output),
      name_filter(session.folder ? session.folder->filters : "*.*"),
      session_(std::move(session)) {}

std::string FolderMergeView::title() const { return named_view_title(session_, "Mesclar"); }

std::optional<Session> FolderMergeView::session() const {
    Session s = session_;
    s.kind = SessionKind::FolderMerge;
    s.paths = {left_path, base_path, right_path};
    s.output = output_path;
    // Starts from the stored rules, so settings other than the filter survive; a session without
    // rules gets the defaults.
    Options rules = session_.folder.value_or(Options{});
    rules.filters = name_filter;
    s.folder = rules;
    return s;
}

namespace {

void poll_merge_compare(FolderMergeView& tab, GuiContext& gui) {
    auto end = poll_job_slot(tab.compare_job, gui);
    if (!end) return;
    if (end->state == JobState::Disconnected) {
        tab.outcome = {"A comparação falhou inesperadamente.", true};
        return;
    }
    if (!end->message->ok()) {
        tab.outcome = {end->message->error(), true};
        return;
    }
    tab.items = std::move(*end->message).value();
    std::uint64_t conflicts = 0, changed = 0;
    for (const MergeItem& item : tab.items) {
        // A conflict is not also counted as changed: 10 items with 2 conflicts and 3 other changes
        // read as 3 changed, 2 in conflict.
        if (item.state == MergeState::Conflict) ++conflicts;
        else if (item.state != MergeState::Unchanged) ++changed;
    }
    tab.outcome = {fmt::format("{} arquivos: {} com mudanças, {} em conflito.", format_count(tab.items.size()),
                               format_count(changed), format_count(conflicts)),
                   false};
}

}  // namespace

void FolderMergeView::ui(GuiContext& gui, ViewContext& ctx) {
    // Polled before `shown` is chosen, so a result that has arrived is already in `outcome` for
    // this frame.
    poll_merge_compare(*this, gui);
    const BasicOutcome shown =
        compare_job ? BasicOutcome{fmt::format("Comparando… {} itens vistos.",
                                               format_count(compare_job->control->count.load())),
                                   false}
                    : outcome;
    basic_view_ui(ctx.palette, kind_label(SessionKind::FolderMerge),
                  {{"Esquerda:", left_path}, {"Base:", base_path}, {"Direita:", right_path}, {"Saída:", output_path}},
                  shown);
}

void start_folder_merge_compare(FolderMergeView& tab, GuiContext& gui) {
    // Cleared at the start, so a comparison that fails leaves no items from the one before.
    tab.items.clear();
    tab.outcome = {};
    // The inputs are gathered now and travel inside the lambda, whose body does not touch the tab.
    restart_job(tab.compare_job, gui, Replaced::Cancel,
                [in = FolderMergeInputs{tab.left_path, tab.base_path, tab.right_path, tab.name_filter}](
                    JobControl& control, std::atomic<std::uint64_t>& ops) { return folder_merge_job(in, control, ops); });
}

}  // namespace miravel
