/*
 * Ties the folder comparison tab to its session and runs its frame; the drawing and job handling
 * are done by the functions it calls.
 */
#include "ui/folder/folder.h"

#include "ui/folder/folder_frame.h"
#include "ui/shared/folder_list_view.h"
#include "ui/folder/folder_model.h"
#include "ui/core/sessions.h"

namespace miravel {

FolderView::FolderView(Session session)
    : opened_session(std::move(session)),
      left(session_slot(opened_session, 0)),
      right(session_slot(opened_session, 1)),
      options(opened_session.folder.value_or(Options{})),
      list_state(make_folder_list_state()) {}

std::string FolderView::title() const { return named_view_title(*session()); }

std::optional<Session> FolderView::session() const {
    Session s = opened_session;
    s.paths = {left, right};
    s.folder = options;
    return s;
}

// Both jobs are polled before drawing, so the frame shows results that arrived since the last one.
void FolderView::ui(GuiContext& gui, ViewContext& ctx) {
    poll_folder_compare_job(*this, gui);
    poll_folder_file_job(*this, gui);
    folder_frame(*this, gui, ctx);
}

}  // namespace miravel
