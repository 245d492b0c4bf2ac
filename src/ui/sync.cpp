#include "ui/sync.h"

#include "ui/sessions.h"

namespace miravel {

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

void SyncView::ui(GuiContext&, ViewContext& ctx) {
    basic_view_ui(ctx.palette, kind_label(SessionKind::FolderSync), {{"Pasta da esquerda:", left_path}, {"Pasta da direita:", right_path}}, outcome);
}

void start_sync_compare(SyncView& tab, GuiContext&) { tab.outcome = {kNotAvailableYet, false}; }

}  // namespace miravel
