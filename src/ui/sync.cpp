/*
 * Holds the state of a folder synchronisation tab and starts its comparison. The constructor
 * unpacks a session into editable fields, and session() packs them back, so the title follows the
 * edits. start_sync_compare checks the two paths before it spawns a job, and ui() polls that job
 * before drawing the form and its outcome.
 */
#include "ui/sync.h"

#include "platform/fs.h"
#include "platform/path.h"
#include "ui/sessions.h"

namespace miravel {

namespace {

std::string resolved(const std::string& path) {
    auto canonical = canonical_path(path);
    // Without a canonical form the absolute path stands in, so the test below still has something
    // to compare.
    return canonical.ok() ? *canonical : path_absolute(path);
}

// Synchronising a folder with itself or with a folder inside it would copy
// the tree into itself.
bool same_or_inside(const std::string& a, const std::string& b) {
    const std::string x = resolved(a), y = resolved(b);
    auto within = [](const std::string& inner, const std::string& outer) {
        if (inner == outer) return true;
        // The closing slash keeps names that only begin alike apart: /a/b starts with /a/, while
        // /ab does not. back() needs a non-empty string, so empty paths must be filtered out
        // before this.
        const std::string prefix = outer.back() == '/' ? outer : outer + "/";
        return inner.compare(0, prefix.size(), prefix) == 0;
    };
    return within(x, y) || within(y, x);
}

}  // namespace

SyncView::SyncView(Session session)
    : left_path(session_slot(session, 0)),
      right_path(session_slot(session, 1)),
      rules(session.folder.value_or(Options{})),
      mode(session.sync_mode.value_or(SyncMode::UpdateRight)),
      session_(std::move(session)) {}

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
    // The flag is raised first, because reset() gives up the tab's handle on the running job.
    if (tab.compare_job) tab.compare_job->control->cancel = true;
    tab.compare_job.reset();
    tab.result.reset();
    tab.outcome = {};
    if (!tab.left_path.empty() && !tab.right_path.empty() && same_or_inside(tab.left_path, tab.right_path)) {
        tab.outcome = {"Uma pasta está dentro da outra (ou são a mesma). Escolha pastas separadas para sincronizar.",
                       true};
        return;
    }
    tab.compare_job = spawn_folder_compare(gui, tab.left_path, tab.right_path, tab.rules);
}

}  // namespace miravel
