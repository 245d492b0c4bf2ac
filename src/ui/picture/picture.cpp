#include "ui/picture/picture.h"

#include <fmt/format.h>

#include "engine/errortext.h"
#include "ui/shell/sessions.h"

namespace miravel {

PictureView::PictureView(Session session)
    : left_path(session_slot(session, 0)), right_path(session_slot(session, 1)), session_(std::move(session)) {}

std::string PictureView::title() const { return session_title(session_); }

std::optional<Session> PictureView::session() const {
    Session s = session_;
    s.kind = SessionKind::Picture;
    s.paths = {left_path, right_path};
    return s;
}

void PictureView::ui(GuiContext&, ViewContext& ctx) {
    basic_view_ui(ctx.palette, kind_label(SessionKind::Picture), {{"Esquerda:", left_path}, {"Direita:", right_path}}, outcome);
}

void picture_load(PictureView& tab) {
    tab.left.reset();
    tab.right.reset();
    tab.diff.reset();
    auto left = load_picture(tab.left_path);
    if (!left) {
        tab.outcome = {left.error(), true};
        return;
    }
    auto right = load_picture(tab.right_path);
    if (!right) {
        tab.outcome = {right.error(), true};
        return;
    }
    tab.diff = compare_pictures(*left, *right, tab.settings);
    tab.outcome = {fmt::format("{}×{} e {}×{} · pixels: {} iguais, {} dentro da tolerância, {} acima", left->width,
                               left->height, right->width, right->height, format_count(tab.diff->equal),
                               format_count(tab.diff->tolerated), format_count(tab.diff->differing)),
                   false};
    tab.left = std::move(*left);
    tab.right = std::move(*right);
}

}  // namespace miravel
