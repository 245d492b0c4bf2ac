/*
 * Runs the folder comparison of a synchronisation tab as a replaceable job. start_sync_compare
 * clears the last result and hands the job its inputs, the job refuses overlapping folders or
 * compares them, and ui() polls for the end before it draws. session() rebuilds a session from the
 * edited fields, which title() also reads.
 */
#include "ui/sync/sync.h"

#include "engine/fileops.h"
#include "ui/shell/job_bodies.h"
#include "ui/shell/sessions.h"

namespace miravel {

namespace {

// Synchronising a folder with itself or with a folder inside it would copy
// the tree into itself; the worker refuses before comparing.
Result<FolderComparison> sync_compare_job(const FolderCompareInputs& in, JobControl& control,
                                          std::atomic<std::uint64_t>& ops) {
    // An empty side skips the overlap test and goes on to folder_compare_job, which decides what
    // to do with it.
    if (!in.left.empty() && !in.right.empty() && is_same_or_inside(in.left, in.right))
        return make_err("Uma pasta está dentro da outra (ou são a mesma). Escolha pastas separadas para sincronizar.");
    return folder_compare_job(in, control, ops);
}

}  // namespace

SyncView::SyncView(Session session)
    : left_path(session_slot(session, 0)),
      right_path(session_slot(session, 1)),
      rules(session.folder.value_or(Options{})),
      mode(session.sync_mode.value_or(SyncMode::UpdateRight)),
      session_(std::move(session)) {}

// session() returns a value on its only path, so it can be dereferenced unchecked.
std::string SyncView::title() const { return named_view_title(*session(), "Sincronizar"); }

std::optional<Session> SyncView::session() const {
    Session s = session_;
    s.kind = SessionKind::FolderSync;
    s.paths = {left_path, right_path};
    s.folder = rules;
    s.sync_mode = mode;
    return s;
}

void SyncView::ui(GuiContext& gui, ViewContext& ctx) {
    poll_folder_compare(compare_job, gui, result, outcome);
    basic_view_ui(ctx.palette, kind_label(SessionKind::FolderSync),
                  {{"Pasta da esquerda:", left_path}, {"Pasta da direita:", right_path}},
                  folder_outcome(compare_job, outcome));
}

void start_sync_compare(SyncView& tab, GuiContext& gui) {
    tab.result.reset();
    tab.outcome = {};
    // The inputs are gathered now and travel inside the closure, so the job does not read the
    // tab's fields while they are being edited.
    restart_job(tab.compare_job, gui, Replaced::Cancel,
                [in = FolderCompareInputs{tab.left_path, tab.right_path, tab.rules}](
                    JobControl& control, std::atomic<std::uint64_t>& ops) { return sync_compare_job(in, control, ops); });
}

}  // namespace miravel
