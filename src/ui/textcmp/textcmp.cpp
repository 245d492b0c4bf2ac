/*
 * Loads two text files, compares their lines under the tab's rules and keeps the rows, both
 * documents and a summary in the tab. The view shows only the paths and that summary, and
 * session() hands back the current paths and rules.
 */
#include "ui/textcmp/textcmp.h"

#include <fmt/format.h>

#include "engine/errortext.h"
#include "engine/textdiff.h"
#include "ui/shell/sessions.h"

namespace miravel {

TextCompareView::TextCompareView(Session session)
    : left_path(session_slot(session, 0)),
      right_path(session_slot(session, 1)),
      rules(session.text.value_or(Importance{})),
      session_(std::move(session)) {}

std::string TextCompareView::title() const { return named_view_title(*session()); }

std::optional<Session> TextCompareView::session() const {
    Session s = session_;
    s.kind = SessionKind::Text;
    s.paths = {left_path, right_path};
    s.text = rules;
    return s;
}

void TextCompareView::ui(GuiContext&, ViewContext& ctx) {
    basic_view_ui(ctx.palette, kind_label(SessionKind::Text), {{"Esquerda:", left_path}, {"Direita:", right_path}},
                  outcome);
}

void textcmp_load_and_compare(TextCompareView& tab) {
    // Cleared first, so a failed load leaves nothing of the previous comparison behind.
    tab.left.reset();
    tab.right.reset();
    tab.rows.clear();
    auto left = load_text_document(tab.left_path);
    auto right = load_text_document(tab.right_path);
    // Both files have been read by now; if both failed, the left error is shown.
    if (!left) {
        tab.outcome = {left.error(), true};
        return;
    }
    if (!right) {
        tab.outcome = {right.error(), true};
        return;
    }
    tab.rows = compare_texts(left->lines, right->lines, tab.rules);
    std::size_t differing = 0;
    // Minor rows do not count: one equal, one minor and one changed row give 1 of 3.
    for (const TextRow& row : tab.rows)
        if (row.kind != TextRowKind::Equal && row.kind != TextRowKind::Minor) ++differing;
    tab.outcome = {differing == 0 ? std::string("Nenhuma diferença importante.")
                                  : fmt::format("{} de {} linhas com diferenças.", format_count(differing),
                                                format_count(tab.rows.size())),
                   false};
    // Moved only now, because the comparison above still reads the lines.
    tab.left = std::move(*left);
    tab.right = std::move(*right);
}

}  // namespace miravel
