/*
 * Keeps a table tab that shows its two paths and an outcome message through the shared basic view;
 * table_load reads no file but sets a fixed outcome, while session() writes the current paths back
 * into the opening session.
 */
#include "ui/table.h"

#include "ui/sessions.h"

namespace miravel {

TableView::TableView(Session session)
    : left_path(session_slot(session, 0)), right_path(session_slot(session, 1)), session_(std::move(session)) {}

std::string TableView::title() const { return session_title(session_); }

std::optional<Session> TableView::session() const {
    Session s = session_;
    s.kind = SessionKind::Table;
    s.paths = {left_path, right_path};
    return s;
}

void TableView::ui(GuiContext&, ViewContext& ctx) {
    basic_view_ui(ctx.palette, kind_label(SessionKind::Table), {{"Esquerda:", left_path}, {"Direita:", right_path}}, outcome);
}

void table_load(TableView& tab) {
    tab.outcome = {kNotAvailableYet, false};
}

}  // namespace miravel
