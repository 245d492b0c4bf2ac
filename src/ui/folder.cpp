/*
 * Shows a plain folder comparison tab that carries its paths and rules to and from a session;
 * starting a comparison only records a not-available outcome.
 */
#include "ui/folder.h"

#include "ui/sessions.h"

namespace miravel {

// session_ is declared last in the class, so the paths and rules are read before the move.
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

void FolderView::ui(GuiContext&, ViewContext& ctx) {
    basic_view_ui(ctx.palette, kind_label(SessionKind::Folder), {{"Pasta da esquerda:", left_path}, {"Pasta da direita:", right_path}}, outcome);
}

void start_folder_compare(FolderView& tab, GuiContext&) { tab.outcome = {kNotAvailableYet, false}; }

}  // namespace miravel
