// The editor's state and its open and save operations.

#include "ui/textedit/textedit.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/crlf.h"
#include "platform/fs.h"
#include "ui/core/sessions.h"
#include "ui/widgets/widgets.h"

namespace miravel {

// A start request with a path leaves the tab unloaded, as its file has yet to be read; a tab
// without a path starts loaded, with an empty text ready to edit. The path is read from opened
// because session has already been moved from.
TextEditView::TextEditView(Session session, bool run)
    : opened(std::move(session)), path(session_slot(opened, 0)), loaded(!(run && !path.empty())) {}

std::string TextEditView::title() const { return session_title(*session()); }

std::optional<Session> TextEditView::session() const {
    Session s = opened;
    s.kind = SessionKind::TextEdit;
    s.paths = {path};
    return s;
}

Result<void> TextEditView::save_pending(GuiContext& gui) {
    if (auto r = textedit_save(*this, gui, false); !r) return r;
    // textedit_save reports success when it stops to ask, so the flag is checked as well.
    if (changed_on_disk) return make_err("O arquivo mudou no disco. Volte à aba e confirme a gravação.");
    return {};
}

// "a\nb" has one break and text after it, giving 2; "a\n" gives 1 and an empty text 0.
std::size_t editor_line_count(std::string_view text) {
    const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return breaks + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

void textedit_open(TextEditView& tab) {
    tab.error.reset();
    // A file of exactly the cap is still opened. Missing metadata is no error at this point: the
    // load below then reports what is wrong.
    if (auto meta = file_metadata(tab.path); meta.ok() && meta->size > kEditorCap) {
        tab.error = "O editor abre arquivos de até 2 MB. Para arquivos maiores, use “Comparar texto”.";
        tab.loaded = false;
        return;
    }
    auto doc = load_text_document(tab.path);
    if (!doc) {
        tab.error = doc.error();
        tab.loaded = false;
        return;
    }
    tab.buffer = normalize_crlf(join_lines(doc->lines));
    // Equal texts are what makes the tab count as unchanged, so both are set together. The
    // document is moved into the tab last, since its lines are needed for the join.
    tab.saved_text = tab.buffer;
    tab.line_count = editor_line_count(tab.buffer);
    tab.document = std::move(*doc);
    tab.loaded = true;
}

Result<void> textedit_save(TextEditView& tab, GuiContext& gui, bool force) {
    std::string target = tab.document.path;
    if (target.empty()) {
        auto chosen = save_dialog(gui, "sem-nome.txt");
        if (!chosen) return {};
        target = *chosen;
    } else if (!force && tab.document.modified) {
        auto meta = file_metadata(target);
        if (!meta.ok() || meta->modified != *tab.document.modified) {
            tab.changed_on_disk = true;
            return {};
        }
    }
    // The field may hold another path typed but not committed. The text belongs to the document's
    // path, so the field goes back to it.
    if (!tab.document.path.empty()) tab.path = tab.document.path;
    // The work is done on a copy, so a failed write leaves the tab's document as it was. An
    // unedited text keeps the lines as they were read.
    TextDocument copy = tab.document;
    if (tab.buffer != tab.saved_text) set_text(copy, tab.buffer);
    // A path chosen in the dialog is adopted only once the file is written.
    if (auto saved = save_text(copy, target); !saved) return saved;
    copy.path = target;
    // Cleared first so that no old time survives if the metadata cannot be read; the next save
    // then skips the disk check.
    copy.modified.reset();
    copy.size = 0;
    if (auto meta = file_metadata(target); meta.ok()) {
        copy.modified = meta->modified;
        copy.size = meta->size;
    }
    tab.document = std::move(copy);
    tab.path = target;
    tab.saved_text = tab.buffer;
    tab.status = fmt::format("Salvo: {}", tab.path);
    return {};
}

}  // namespace miravel
