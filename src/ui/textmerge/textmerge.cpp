/*
 * Merges a left and a right text against their base and reports how many chunks changed and how
 * many conflict. The load fills chunks and outcome; ui draws the paths and the outcome, and
 * session gives back the original session with the current paths.
 */
#include "ui/textmerge/textmerge.h"

#include <fmt/format.h>

#include "engine/errortext.h"
#include "engine/merge3.h"
#include "ui/shell/sessions.h"

namespace miravel {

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
    // Cleared before reading, so a failed load leaves no chunks of an earlier merge beside its
    // error.
    tab.chunks.clear();
    LineList texts[3];
    const std::string* paths[3] = {&tab.left_path, &tab.base_path, &tab.right_path};
    for (int i = 0; i < 3; ++i) {
        auto doc = load_text_document(*paths[i]);
        if (!doc) {
            tab.outcome = {doc.error(), true};
            return;
        }
        texts[i] = doc->lines;
    }
    // The merge takes the base first, while texts is ordered left, base, right; hence 1, 0, 2.
    tab.chunks = merge3_texts(texts[1], texts[0], texts[2]);
    std::size_t changed = 0, conflicts = 0;
    for (const MergeChunk& c : tab.chunks) {
        // A conflict is not counted as a change as well: one unchanged, two changed and one
        // conflicting chunk give 2 and 1.
        if (c.kind == ChunkKind::Conflict)
            ++conflicts;
        else if (c.kind != ChunkKind::Unchanged)
            ++changed;
    }
    tab.outcome = {fmt::format("{} trechos alterados, {} conflitos.", format_count(changed), format_count(conflicts)),
                   false};
}

}  // namespace miravel
