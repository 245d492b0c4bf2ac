/*
 * Saves the two sides of a text comparison, reloads them and writes the comparison report. Saving
 * one side, saving both dirty sides and saving before the tab closes or moves on share one path
 * that ends in write_side. A save may stop to ask about a file changed on disk: it then leaves a
 * prompt in the tab and still reports success, so a caller that needs to know must look at the
 * prompt.
 */
#include <fmt/format.h>

#include "engine/atomic_save.h"
#include "engine/errortext.h"
#include "engine/report_text.h"
#include "engine/unicode.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "ui/textcmp/textcmp.h"
#include "ui/widgets/widgets.h"

namespace miravel {

namespace {

// Nothing in the tab changes until the write has succeeded, so a failed save keeps the old path,
// file time and saved count.
Result<void> write_side(TextCompareView& tab, Side side, const std::string& path) {
    TextDocument& doc = tab.docs[side];
    if (auto saved = save_text(doc, path); !saved) return saved;
    doc.path = path;
    if (auto meta = file_metadata(path)) {
        doc.size = meta->size;
        doc.modified = meta->modified;
    } else {
        // Without metadata there is no time to compare with, so the next save of this side skips
        // the check for a change on disk.
        doc.size = 0;
        doc.modified.reset();
    }
    tab.paths[side] = path;
    tab.saved_counts[side] = tab.edit_counts[side];
    tab.status = fmt::format("Salvo: {}", path);
    return {};
}

// Both dirty sides in turn; the first failure stops the sequence.
Result<void> save_dirty_sides(TextCompareView& tab, GuiContext& gui) {
    for (Side side : {0, 1}) {
        if (!tab.dirty(side)) continue;
        if (auto r = textcmp_save_side(tab, gui, side, false); !r) return r;
    }
    return {};
}

}  // namespace

Result<void> textcmp_save_side(TextCompareView& tab, GuiContext& gui, Side side, bool force) {
    if (side != 0 && side != 1) return {};
    TextDocument& doc = tab.docs[side];
    if (!doc.path.empty()) {
        // A file that has vanished counts as changed too. With force, or with no recorded time,
        // the file is written without asking.
        if (!force && doc.modified) {
            auto meta = file_metadata(doc.path);
            if (!meta || meta->modified != *doc.modified) {
                tab.prompt = TextPrompt{TextPrompt::Kind::ChangedOnDisk, side};
                return {};
            }
        }
        return write_side(tab, side, doc.path);
    }
    // A side without a path borrows the file name of the other side: for side 0 that is paths[1],
    // for side 1 paths[0].
    std::string suggested = path_file_name(tab.paths[1 - side]);
    if (suggested.empty()) suggested = "sem-nome.txt";
    auto chosen = save_dialog(gui, suggested);
    if (!chosen) return {};
    return write_side(tab, side, *chosen);
}

void textcmp_save_changed_sides(TextCompareView& tab, GuiContext& gui) {
    if (auto r = save_dirty_sides(tab, gui); !r) tab.status = r.error();
}

Result<void> TextCompareView::save_pending(GuiContext& gui) {
    if (auto r = save_dirty_sides(*this, gui); !r) return r;
    // A save that stopped to ask came back as success, so the open prompt is what turns it into an
    // error here.
    if (prompt.kind != TextPrompt::Kind::None)
        return make_err("O arquivo mudou no disco. Volte à aba e confirme a gravação.");
    return {};
}

void textcmp_reload(TextCompareView& tab) {
    if (tab.dirty(0) || tab.dirty(1)) {
        tab.prompt = TextPrompt{TextPrompt::Kind::ConfirmReload, 0};
        return;
    }
    textcmp_load_and_compare(tab);
}

// The lower-case extension that selects the report format. "Diff.HTM" gives "html" and "a.tar.gz"
// gives "gz"; "notes", "notes." and ".html" give "txt", since a leading dot does not start an
// extension.
std::string report_format_word(std::string_view path) {
    const std::string name = path_file_name(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name == "..") return "txt";
    std::string word = to_lower_unicode(std::string_view(name).substr(dot + 1));
    if (word.empty()) return "txt";
    if (word == "htm") return "html";
    return word;
}

void textcmp_write_report(TextCompareView& tab, GuiContext& gui) {
    auto chosen = save_dialog(gui, "relatorio-texto.html");
    if (!chosen) return;
    const std::string word = report_format_word(*chosen);
    // The report is built from the rows and lines in memory, not read again from the files, and is
    // complete before the output is touched.
    const std::string bytes =
        write_text_report(tab.rows, tab.docs[0].lines, tab.docs[1].lines, tab.paths[0], tab.paths[1], word);
    if (auto written = save_file_atomic(*chosen, bytes); !written)
        tab.status = fmt::format("Não foi possível salvar o relatório: {}", describe_io_error(written.error()));
    else
        tab.status = fmt::format("Relatório salvo em {}", *chosen);
}

}  // namespace miravel
