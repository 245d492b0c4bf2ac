/*
 * Keeps a picture session as two paths, shown in the basic view with an outcome; loading only sets
 * that outcome and reads no picture.
 */
#include "ui/picture.h"

#include "ui/sessions.h"

namespace miravel {

PictureView::PictureView(Session session)
    : left_path(session_slot(session, 0)), right_path(session_slot(session, 1)), session_(std::move(session)) {}

std::string PictureView::title() const { return session_title(session_); }

std::optional<Session> PictureView::session() const {
    Session s = session_;
    s.kind = SessionKind::Picture;
    // The tab's current paths replace those the session came with.
    s.paths = {left_path, right_path};
    return s;
}

void PictureView::ui(GuiContext&, ViewContext& ctx) {
    basic_view_ui(ctx.palette, kind_label(SessionKind::Picture), {{"Esquerda:", left_path}, {"Direita:", right_path}}, outcome);
}

void picture_load(PictureView& tab) {
    tab.outcome = {kNotAvailableYet, false};
}

}  // namespace miravel
