// The merge tab's state and operations, without drawing.

#include <fmt/format.h>

#include <algorithm>

#include "engine/errortext.h"
#include "platform/dirs.h"
#include "platform/path.h"
#include "ui/core/sessions.h"
#include "ui/textmerge/textmerge.h"
#include "ui/widgets/widgets.h"

namespace miravel {

namespace {

// Loads three texts, merges them into hunks, and records, undoes and saves the user's choice for
// each hunk. A decision passes through textmerge_take_hunk, which stores a snapshot of all choices
// before changing one; undo and redo trade snapshots between two stacks. Each decision gets a new
// stamp, and comparing it with the stamp of the last load or save tells whether work is unsaved.
// The generation counter rises when hunks, choices or the filter change. Saving either writes at
// once or leaves a prompt whose confirmation leads to the write.
MergeSnapshot snapshot_of(const TextMergeView& tab) {
    MergeSnapshot s;
    s.decisions.reserve(tab.hunks.size());
    for (const MergeChunk& h : tab.hunks) s.decisions.push_back({h.choice, h.edited});
    s.decision_stamp = tab.decision_stamp;
    return s;
}

// Matches decisions to hunks by index, so a snapshot fits only the merge it was taken from. The
// stamp comes back too: undoing to the saved state makes the tab count as saved again.
void restore(TextMergeView& tab, MergeSnapshot&& s) {
    const std::size_t n = std::min(s.decisions.size(), tab.hunks.size());
    for (std::size_t i = 0; i < n; ++i) {
        tab.hunks[i].choice = s.decisions[i].choice;
        tab.hunks[i].edited = std::move(s.decisions[i].edited);
    }
    tab.decision_stamp = s.decision_stamp;
    ++tab.generation;
}

// Without a match, the selection stays put and only the status changes; the search does not wrap
// around.
void select_hunk(TextMergeView& tab, std::optional<std::size_t> found) {
    if (!found) {
        tab.status = "Não há outro trecho nessa direção.";
        return;
    }
    tab.selected = *found;
    tab.scroll_to_selected = true;
    tab.status.clear();
}

// Splits on slashes and drops empty and "." parts, so "/a//./b/" gives {a, b}; ".." is kept as it
// is. The views point into the caller's string, which must outlive them.
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        std::string_view c = path.substr(i, j - i);
        if (!c.empty() && c != ".") out.push_back(c);
        i = j + 1;
    }
    return out;
}

// Whether a path field's text and a loaded document name the same file: by
// device and inode when both exist, else by their components.
bool same_file(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    auto ma = file_metadata(a);
    auto mb = file_metadata(b);
    // Both numbers are compared because an inode number is unique only within its device. Two hard
    // links to one file count as the same file.
    if (ma.ok() && mb.ok()) return ma->device == mb->device && ma->inode == mb->inode;
    return same_path_text(a, b);
}

}  // namespace

// The initialisers read opened, not the argument, which has been moved from by then. This depends
// on opened being declared before paths and output.
TextMergeView::TextMergeView(Session session)
    : opened(std::move(session)),
      paths{session_slot(opened, 0), session_slot(opened, 1), session_slot(opened, 2)},
      output(opened.output) {}

std::string TextMergeView::title() const { return named_view_title(*session(), "Mesclar"); }

// Starts from the opened session so that what the tab does not edit is carried over, then overlays
// the current fields. It returns a value on every path, which title() relies on when it
// dereferences the result.
std::optional<Session> TextMergeView::session() const {
    Session s = opened;
    s.kind = SessionKind::TextMerge;
    s.paths = {paths[0], paths[1], paths[2]};
    s.output = output;
    return s;
}

Result<void> TextMergeView::save_pending(GuiContext& gui) {
    auto r = textmerge_save_output(*this, gui);
    if (!r) return r;
    // Success from the save call can also mean that it only raised a prompt and wrote nothing, so
    // a pending prompt is reported as an error here.
    if (prompt.kind != TextMergePrompt::Kind::None)
        return make_err("A gravação precisa de confirmação. Volte à aba e salve por lá.");
    return {};
}

// All three files are read before anything is replaced. If one fails, the earlier documents, hunks
// and decisions stay in memory with loaded false, and the first error in left, base, right order
// is reported.
void textmerge_load_and_merge(TextMergeView& tab) {
    tab.load_error.reset();
    tab.loaded = false;
    std::array<Result<TextDocument>, 3> read = {load_text_document(tab.paths[0]), load_text_document(tab.paths[1]),
                                                load_text_document(tab.paths[2])};
    for (auto& r : read) {
        if (!r) {
            tab.load_error = r.error();
            ++tab.generation;
            return;
        }
    }
    for (int i = 0; i < 3; ++i) tab.docs[i] = std::move(*read[i]);
    // The base goes first here, although it sits at index 1 in the tab.
    tab.hunks = merge3_texts(tab.docs[1].lines, tab.docs[0].lines, tab.docs[2].lines);
    tab.loaded = true;
    // Old snapshots refer to the previous hunks by index and would put choices on the wrong ones.
    tab.undo.clear();
    tab.redo.clear();
    tab.saved_stamp = tab.decision_stamp;
    tab.longest_line = 0;
    for (const TextDocument& d : tab.docs)
        for (const TextLineView line : d.lines) tab.longest_line = std::max(tab.longest_line, line.text.size());
    auto first = [&](auto pred) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < tab.hunks.size(); ++i)
            if (pred(tab.hunks[i])) return i;
        return std::nullopt;
    };
    auto conflict = first([](const MergeChunk& c) { return c.kind == ChunkKind::Conflict; });
    auto change = first([](const MergeChunk& c) { return c.kind != ChunkKind::Unchanged; });
    // Starts at the first conflict, else at the first change, else at hunk 0.
    tab.selected = conflict ? *conflict : change ? *change : 0;
    tab.scroll_to_selected = true;
    ++tab.generation;
}

void textmerge_request_reload(TextMergeView& tab) {
    if (tab.decision_stamp == tab.saved_stamp)
        textmerge_load_and_merge(tab);
    else
        tab.prompt = {TextMergePrompt::Kind::ConfirmReload, {}};
}

void textmerge_take_hunk(TextMergeView& tab, ChunkChoice choice, LineList edited) {
    if (tab.selected >= tab.hunks.size()) return;
    MergeChunk& hunk = tab.hunks[tab.selected];
    // Picking a side means nothing where no side differs, but hand-written text is allowed on
    // unchanged hunks too.
    if (hunk.kind == ChunkKind::Unchanged && choice != ChunkChoice::Edited) {
        tab.status = "Selecione um trecho com mudança ou conflito.";
        return;
    }
    tab.undo.push_back(snapshot_of(tab));
    // Past the depth limit the oldest snapshot goes, so the most recent steps remain undoable.
    if (tab.undo.size() > kMergeUndoDepth) tab.undo.erase(tab.undo.begin());
    tab.redo.clear();
    hunk.choice = choice;
    hunk.edited = choice == ChunkChoice::Edited ? std::move(edited) : LineList();
    // edit_stamp only grows and undo does not turn it back. Save at stamp 2, undo to 1 and decide
    // again: the new stamp is 3, not 2, so the different choice is not mistaken for the saved one.
    tab.decision_stamp = ++tab.edit_stamp;
    tab.status.clear();
    ++tab.generation;
}

// Looks at the kind, not the choice, so conflicts already decided are visited as well.
void textmerge_next_conflict(TextMergeView& tab) {
    std::optional<std::size_t> found;
    for (std::size_t i = tab.selected + 1; i < tab.hunks.size() && !found; ++i)
        if (tab.hunks[i].kind == ChunkKind::Conflict) found = i;
    select_hunk(tab, found);
}

void textmerge_prev_conflict(TextMergeView& tab) {
    std::optional<std::size_t> found;
    // The test runs before the decrement, so the unsigned index never wraps in the body: from hunk
    // 3 it visits 2, 1, 0, and from hunk 0 nothing.
    for (std::size_t i = std::min(tab.selected, tab.hunks.size()); i-- > 0 && !found;)
        if (tab.hunks[i].kind == ChunkKind::Conflict) found = i;
    select_hunk(tab, found);
}

void textmerge_next_change(TextMergeView& tab) {
    std::optional<std::size_t> found;
    for (std::size_t i = tab.selected + 1; i < tab.hunks.size() && !found; ++i)
        if (tab.hunks[i].kind != ChunkKind::Unchanged) found = i;
    select_hunk(tab, found);
}

void textmerge_undo(TextMergeView& tab) {
    // After a failed load the hunks kept are out of view: nothing undoes them.
    if (!tab.loaded || tab.undo.empty()) return;
    MergeSnapshot s = std::move(tab.undo.back());
    tab.undo.pop_back();
    // The current state goes onto the other stack before restore overwrites it; otherwise redo
    // would have nothing to return to.
    tab.redo.push_back(snapshot_of(tab));
    restore(tab, std::move(s));
}

void textmerge_redo(TextMergeView& tab) {
    if (!tab.loaded || tab.redo.empty()) return;
    MergeSnapshot s = std::move(tab.redo.back());
    tab.redo.pop_back();
    tab.undo.push_back(snapshot_of(tab));
    restore(tab, std::move(s));
}

void textmerge_set_filter(TextMergeView& tab, TextMergeFilter filter) {
    tab.filter = filter;
    tab.scroll_to_selected = true;
    ++tab.generation;
}

// Line breaks separate lines rather than end them: "a\nb" gives two lines, and "a\n" gives "a" and
// an empty one. Empty text gives no lines at all.
LineList chunk_text_lines(std::string_view text) {
    if (text.empty()) return {};
    std::vector<std::string> texts;
    std::size_t i = 0;
    while (true) {
        const std::size_t j = text.find('\n', i);
        if (j == std::string_view::npos) {
            texts.emplace_back(text.substr(i));
            break;
        }
        texts.emplace_back(text.substr(i, j - i));
        i = j + 1;
    }
    return LineList::from_texts(texts, LineEnding::Lf);
}

// Joins the hunk's resolved lines with breaks between them and none after the last, the form
// chunk_text_lines splits again. Setting editor_text is what opens the dialog.
void textmerge_open_chunk_editor(TextMergeView& tab, std::size_t hunk) {
    if (hunk >= tab.hunks.size()) return;
    tab.editing_hunk = hunk;
    std::string text;
    const LineList lines = merge_hunk_resolved_lines(tab.hunks[hunk]);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i].text;
    }
    tab.editor_text = std::move(text);
}

void textmerge_apply_chunk_text(TextMergeView& tab) {
    if (!tab.editor_text) return;
    const std::string text = std::move(*tab.editor_text);
    tab.editor_text.reset();
    // The selection may have moved since the editor opened, and textmerge_take_hunk acts on the
    // selected hunk.
    tab.selected = tab.editing_hunk;
    textmerge_take_hunk(tab, ChunkChoice::Edited, chunk_text_lines(text));
}

std::size_t textmerge_count_undecided(const TextMergeView& tab) {
    return static_cast<std::size_t>(std::count_if(tab.hunks.begin(), tab.hunks.end(), [](const MergeChunk& c) {
        return c.choice == ChunkChoice::Undecided;
    }));
}

bool same_path_text(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return a == b;
    // Named locals are needed because the components are views into these strings.
    const std::string abs_a = path_absolute(a), abs_b = path_absolute(b);
    return components(abs_a) == components(abs_b);
}

std::string merge_output_suggestion(const std::string& base_path) {
    const std::string name = path_file_name(base_path);
    return name.empty() ? "mesclado.txt" : fmt::format("mesclado-{}", name);
}

// Asks before writing if an input was changed on disk since it was read, if a path from the output
// field already exists, or if conflicts are undecided. A path just picked in the dialog skips the
// second check.
Result<void> textmerge_save_output(TextMergeView& tab, GuiContext& gui) {
    std::string path = tab.output;
    const bool typed = !path.empty();
    if (!typed) {
        auto chosen = save_dialog(gui, merge_output_suggestion(tab.paths[1]));
        if (!chosen) return {};
        path = *chosen;
        tab.output = path;
    }
    bool confirm = false;
    // An input that would be overwritten and changed since it was read. The
    // documents' own paths count, not the fields' texts typed since.
    for (const TextDocument& doc : tab.docs) {
        if (!doc.modified || !same_file(doc.path, path)) continue;
        auto meta = file_metadata(doc.path);
        // An input that can no longer be examined counts as changed.
        if (!meta.ok() || meta->modified != *doc.modified) {
            confirm = true;
            break;
        }
    }
    if (!confirm && typed && file_metadata(path).ok())
        confirm = !(tab.last_output && same_path_text(*tab.last_output, path));
    if (!confirm) confirm = textmerge_count_undecided(tab) != 0;
    if (!confirm) return textmerge_write_output(tab, path);
    tab.prompt = {TextMergePrompt::Kind::ConfirmSave, path};
    return {};
}

// Builds the output from the base document, so it takes the base's encoding, and replaces its
// whole line range with the merged lines. The stamps and paths change only after a successful
// save, so a failure leaves the decisions unsaved.
Result<void> textmerge_write_output(TextMergeView& tab, const std::string& path) {
    TextDocument out;
    out.path = path;
    out.lines = tab.docs[1].lines;
    out.encoding = tab.docs[1].encoding;
    replace_lines_with(out, 0, out.lines.size(), merged_lines(tab.hunks));
    const std::string parent = path_parent(path);
    // A bare name such as "saida.txt" has no folder to create.
    if (path.find('/') != std::string::npos && !parent.empty()) {
        auto made = create_directories(parent);
        if (!made.ok())
            return make_err(fmt::format("Não foi possível criar a pasta de saída: {}", describe_io_error(made.error())));
    }
    if (auto saved = save_text(out, path); !saved) return saved;
    tab.last_output = path;
    tab.output = path;
    std::optional<FileTime> written;
    if (auto meta = file_metadata(path); meta.ok()) written = meta->modified;
    for (TextDocument& doc : tab.docs)
        if (same_file(doc.path, path)) doc.modified = written;
    tab.saved_stamp = tab.decision_stamp;
    tab.status = fmt::format("Saída salva: {}", tab.output);
    return {};
}

}  // namespace miravel
