#include "ui/textedit/textedit.h"

#include <fmt/format.h>

#include "engine/errortext.h"
#include "platform/fs.h"
#include "ui/shell/sessions.h"

namespace miravel {

TextEditView::TextEditView(Session session, bool started_)
    : path(session_slot(session, 0)), started(started_), session_(std::move(session)) {}

std::string TextEditView::title() const { return session_title(session_); }

std::optional<Session> TextEditView::session() const {
    Session s = session_;
    s.kind = SessionKind::TextEdit;
    s.paths = {path};
    return s;
}

void TextEditView::ui(GuiContext&, ViewContext& ctx) {
    basic_view_ui(ctx.palette, kind_label(SessionKind::TextEdit), {{"Arquivo:", path}}, outcome);
}

void textedit_open(TextEditView& tab) {
    tab.document.reset();
    auto meta = file_metadata(tab.path);
    if (meta.ok() && meta->is_regular && meta->size > kEditorCap) {
        tab.outcome = {"O editor abre arquivos de até 2 MB. Para arquivos maiores, use “Comparar texto”.", true};
        return;
    }
    auto doc = load_text_document(tab.path);
    if (!doc) {
        tab.outcome = {doc.error(), true};
        return;
    }
    tab.outcome = {fmt::format("{} linhas lidas.", format_count(doc->lines.size())), false};
    tab.document = std::move(*doc);
}

}  // namespace miravel
