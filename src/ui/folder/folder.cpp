#include "ui/folder/folder.h"

#include <fmt/format.h>

#include "engine/errortext.h"
#include "engine/folder_tree.h"
#include "ui/shell/job_bodies.h"
#include "ui/shell/sessions.h"

namespace miravel {

FolderView::FolderView(Session session)
    : left_path(session_slot(session, 0)),
      right_path(session_slot(session, 1)),
      rules(session.folder.value_or(Options{})),
      session_(std::move(session)) {}

std::string FolderView::title() const { return named_view_title(*session()); }

std::optional<Session> FolderView::session() const {
    Session s = session_;
    s.kind = SessionKind::Folder;
    s.paths = {left_path, right_path};
    s.folder = rules;
    return s;
}

void FolderView::ui(GuiContext& gui, ViewContext& ctx) {
    poll_folder_compare(compare_job, gui, result, outcome);
    basic_view_ui(ctx.palette, kind_label(SessionKind::Folder),
                  {{"Pasta da esquerda:", left_path}, {"Pasta da direita:", right_path}},
                  folder_outcome(compare_job, outcome));
}

void start_folder_compare(FolderView& tab, GuiContext& gui) {
    if (tab.compare_job) tab.compare_job->control->cancel = true;
    tab.compare_job.reset();
    tab.result.reset();
    tab.outcome = {};
    tab.compare_job = spawn_folder_compare(gui, tab.left_path, tab.right_path, tab.rules);
}

FolderCompareSlot spawn_folder_compare(GuiContext& gui, const std::string& left, const std::string& right,
                                       const Options& rules) {
    return spawn_job<FolderCompareMessage>(
        gui, [in = FolderCompareInputs{left, right, rules}](JobControl& control, std::atomic<std::uint64_t>& ops) {
            return folder_compare_job(in, control, ops);
        });
}

void poll_folder_compare(std::optional<FolderCompareSlot>& job, GuiContext& gui,
                         std::optional<FolderComparison>& result, BasicOutcome& outcome) {
    if (!job) return;
    JobPoll<Result<FolderComparison>> poll = poll_job(*job, gui);
    if (poll.state == JobState::Pending) return;
    job.reset();
    if (poll.state == JobState::Disconnected) {
        outcome = {"A comparação falhou inesperadamente.", true};
        return;
    }
    if (!poll.message->ok()) {
        outcome = {poll.message->error(), true};
        return;
    }
    result = std::move(*poll.message).value();
    StatusCounts counts;
    for (const CompareNode& child : result->root.children) count_by_status(child, counts);
    outcome = {fmt::format("{} iguais, {} diferentes, {} só na esquerda, {} só na direita, {} erros.",
                           format_count(counts.same), format_count(counts.different), format_count(counts.left_only),
                           format_count(counts.right_only), format_count(counts.errors)),
               false};
}

BasicOutcome folder_outcome(const std::optional<FolderCompareSlot>& job, const BasicOutcome& outcome) {
    if (!job) return outcome;
    return {fmt::format("Comparando… {} itens vistos.", format_count(job->control->count.load())), false};
}

}  // namespace miravel
