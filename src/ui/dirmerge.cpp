/*
 * Keeps the paths and name filter of a folder merge as editable fields, rebuilds a session from
 * them on request and draws them with the last outcome; starting a comparison only sets a fixed
 * notice as that outcome.
 */
#include "ui/dirmerge.h"

#include "ui/sessions.h"

namespace miravel {

// `session_` is declared last in the class, so the move empties the parameter only after the other
// fields have read it.
FolderMergeView::FolderMergeView(Session session)
    : left_path(session_slot(session, 0)),
      base_path(session_slot(session, 1)),
      right_path(session_slot(session, 2)),
      output_path(session.output),
      name_filter(session.folder ? session.folder->filters : "*.*"),
      session_(std::move(session)) {}

std::string FolderMergeView::title() const { return named_view_title(session_, "Mesclar"); }

std::optional<Session> FolderMergeView::session() const {
    Session s = session_;
    s.kind = SessionKind::FolderMerge;
    s.paths = {left_path, base_path, right_path};
    s.output = output_path;
    Options rules = session_.folder.value_or(Options{});
    rules.filters = name_filter;
    s.folder = rules;
    return s;
}

void FolderMergeView::ui(GuiContext&, ViewContext& ctx) {
    basic_view_ui(ctx.palette, kind_label(SessionKind::FolderMerge),
                  {{"Esquerda:", left_path}, {"Base:", base_path}, {"Direita:", right_path}, {"Saída:", output_path}},
                  outcome);
}

void start_folder_merge_compare(FolderMergeView& tab, GuiContext&) { tab.outcome = {kNotAvailableYet, false}; }

}  // namespace miravel
