/*
 * Holds the paths of a three-way merge, reads the left, base and right files and reports how many
 * lines each has. The load puts a message or an error in outcome, and ui shows it below the paths.
 */
#include "ui/textmerge.h"

#include <fmt/format.h>

#include "engine/errortext.h"
#include "ui/sessions.h"

namespace miravel {

// Members are initialised in the order of their declaration, so session_, which takes the session
// over, has to come after the paths read from it.
TextMergeView::TextMergeView(Session session)
    : left_path(session_slot(session, 0)),
      base_path(session_slot(session, 1)),
      right_path(session_slot(session, 2)),
      output_path(session.output),
      session_(std::move(session)) {}

std::string TextMergeView::title() const { return named_view_title(session_, "Mesclar"); }

std::optional<Session> TextMergeView::session() const {
    Session s = session_;
    s.kind = SessionKind::TextMerge;
    s.paths = {left_path, base_path, right_path};
    s.output = output_path;
    return s;
}

void TextMergeView::ui(GuiContext&, ViewContext& ctx) {
    basic_view_ui(ctx.palette, kind_label(SessionKind::TextMerge),
                  {{"Esquerda:", left_path}, {"Base:", base_path}, {"Direita:", right_path}, {"Saída:", output_path}},
                  outcome);
}

void textmerge_load_and_merge(TextMergeView& tab) {
    std::size_t lines[3] = {};
    const std::string* paths[3] = {&tab.left_path, &tab.base_path, &tab.right_path};
    for (int i = 0; i < 3; ++i) {
        auto doc = load_text_document(*paths[i]);
        if (!doc) {
            // The first file that fails ends the load; its error replaces the outcome and no
            // counts are shown.
            tab.outcome = {doc.error(), true};
            return;
        }
        lines[i] = doc->lines.size();
    }
    tab.outcome = {fmt::format("{}, {} e {} linhas lidas. {}", format_count(lines[0]), format_count(lines[1]),
                               format_count(lines[2]), kNotAvailableYet),
                   false};
}

}  // namespace miravel
