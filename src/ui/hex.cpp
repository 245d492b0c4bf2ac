/*
 * Keeps a tab's two paths and its latest outcome and hands both to the shared basic view for
 * drawing.
 */
#include "ui/hex.h"

#include "ui/sessions.h"

namespace miravel {

// Both paths are declared before `session_`, so they are read from the argument before it is moved
// from.
HexView::HexView(Session session)
    : left_path(session_slot(session, 0)), right_path(session_slot(session, 1)), session_(std::move(session)) {}

std::string HexView::title() const { return session_title(session_); }

std::optional<Session> HexView::session() const {
    Session s = session_;
    s.kind = SessionKind::Hex;
    s.paths = {left_path, right_path};
    return s;
}

void HexView::ui(GuiContext&, ViewContext& ctx) {
    basic_view_ui(ctx.palette, kind_label(SessionKind::Hex), {{"Esquerda:", left_path}, {"Direita:", right_path}}, outcome);
}

void hex_start_compare(HexView& tab, GuiContext& gui) {
    (void)gui;
    tab.outcome = {kNotAvailableYet, false};
}

}  // namespace miravel
