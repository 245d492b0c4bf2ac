/*
 * Holds the state changes behind the text comparison tab: loading, line and block edits, undo,
 * search and moving between differences. An edit first calls textcmp_record_edit, which snapshots
 * both sides, then changes the lines, then calls textcmp_refresh_rows, which compares again and
 * raises the generation. That order matters: the snapshot has to show the old text, and row
 * indexes fit the documents only until the lines change. What was derived from older rows can be
 * recognised by its generation.
 */
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/unicode.h"
#include "ui/core/sessions.h"
#include "ui/textcmp/textcmp.h"
#include "ui/textcmp/textcmp_find.h"

namespace miravel {

namespace {

// The side is used as an index into two-element arrays, so the editing functions test it before
// touching them.
bool valid_side(Side side) { return side == 0 || side == 1; }

// Copies both sides even when one is edited. The edit counts go along, so undoing brings back the
// counts that belong to those lines.
TextSnapshot snapshot_of(const TextCompareView& tab) {
    return TextSnapshot{tab.docs[0].lines, tab.docs[0].encoding, tab.docs[1].lines, tab.docs[1].encoding,
                        tab.edit_counts};
}

void apply_snapshot(TextCompareView& tab, TextSnapshot snapshot) {
    tab.docs[0].lines = std::move(snapshot.left_lines);
    tab.docs[0].encoding = snapshot.left_encoding;
    tab.docs[1].lines = std::move(snapshot.right_lines);
    tab.docs[1].encoding = snapshot.right_encoding;
    tab.edit_counts = snapshot.edit_counts;
    // An open line edit holds a line index into the lines just replaced, so it is dropped.
    tab.line_edit.reset();
    textcmp_refresh_rows(tab);
}

const char* side_word(Side side) { return side == 0 ? "esquerda" : "direita"; }

}  // namespace

// The argument is moved away first, so paths and rules read from kept_session. Members are
// initialised in the order of their declaration, so kept_session has to be declared before them.
TextCompareView::TextCompareView(Session session)
    : kept_session(std::move(session)),
      paths{session_slot(kept_session, 0), session_slot(kept_session, 1)},
      rules(kept_session.text.value_or(Importance{})) {}

std::string TextCompareView::title() const { return named_view_title(*session()); }

// Puts the current paths and rules over the session the tab was opened with; its other fields pass
// through unchanged. The result holds a value in every case, so title() can dereference it.
std::optional<Session> TextCompareView::session() const {
    Session s = kept_session;
    s.paths = {paths[0], paths[1]};
    s.text = rules;
    return s;
}

bool TextCompareView::has_unsaved_changes() const { return dirty(0) || dirty(1); }

// A Minor row counts as a difference unless unimportant ones are hidden. Hunks are built on this
// test.
bool row_differs(TextRowKind kind, bool hide_unimportant) {
    if (kind == TextRowKind::Equal) return false;
    return !(hide_unimportant && kind == TextRowKind::Minor);
}

void textcmp_load_and_compare(TextCompareView& tab) {
    tab.load_error.reset();
    tab.line_edit.reset();
    auto [left, right] = load_text_pair(tab.paths[0], tab.paths[1]);
    // Both files must load before either document is replaced. On failure the old documents, rows
    // and history stay in memory, and only `loaded` tells that they are out of view. If both fail,
    // the left error is shown.
    if (!left || !right) {
        tab.load_error = !left ? left.error() : right.error();
        tab.loaded = false;
        return;
    }
    tab.docs[0] = std::move(*left);
    tab.docs[1] = std::move(*right);
    tab.loaded = true;
    tab.undo.clear();
    tab.redo.clear();
    // The counts are not reset to zero: the present ones become the saved ones, so both sides
    // start out unchanged.
    tab.saved_counts = tab.edit_counts;
    tab.rows = compare_texts(tab.docs[0].lines, tab.docs[1].lines, tab.rules);
    ++tab.generation;
    const auto& hunks = textcmp_cached_hunks(tab);
    tab.cursor = hunks.empty() ? 0 : hunks.front().first;
    tab.scroll_to_cursor = true;
}

// Gives half-open ranges in ascending order that neither overlap nor touch. If rows 1, 2 and 4 of
// five differ, the result is {1, 3} and {4, 5}; the second is still open when the loop ends and is
// closed after it.
std::vector<Hunk> textcmp_hunk_ranges(const std::vector<TextRow>& rows, bool hide_unimportant) {
    std::vector<Hunk> hunks;
    std::optional<std::size_t> open;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool differs = row_differs(rows[i].kind, hide_unimportant);
        if (differs && !open) open = i;
        if (!differs && open) {
            hunks.push_back({*open, i});
            open.reset();
        }
    }
    if (open) hunks.push_back({*open, rows.size()});
    return hunks;
}

// Needs the hunks sorted, as textcmp_hunk_ranges gives them. The search finds the first hunk
// starting after `row`, and the one before it is the sole candidate. With {1, 3} and {4, 5}, row 3
// leads back to {1, 3}, whose end excludes it, so there is none.
std::optional<Hunk> hunk_at(const std::vector<Hunk>& hunks, std::size_t row) {
    auto it = std::upper_bound(hunks.begin(), hunks.end(), row,
                               [](std::size_t r, const Hunk& h) { return r < h.first; });
    if (it == hunks.begin()) return std::nullopt;
    --it;
    if (row < it->end) return *it;
    return std::nullopt;
}

// Doesn't wrap around. Backwards, a hunk must end at or before the cursor, so the one the cursor
// is in is skipped. With {2, 5} and {8, 9}, next from row 3 gives 8 and previous finds nothing;
// previous from row 5 gives 2.
void textcmp_goto_hunk(TextCompareView& tab, bool next) {
    const auto& hunks = textcmp_cached_hunks(tab);
    std::optional<std::size_t> target;
    if (next) {
        for (const Hunk& h : hunks)
            if (h.first > tab.cursor) {
                target = h.first;
                break;
            }
    } else {
        for (auto it = hunks.rbegin(); it != hunks.rend(); ++it)
            if (it->end <= tab.cursor) {
                target = it->first;
                break;
            }
    }
    if (!target) {
        tab.status = fmt::format("Não há {} diferença.", next ? "próxima" : "anterior");
        return;
    }
    tab.cursor = *target;
    tab.scroll_to_cursor = true;
    tab.status.clear();
}

void textcmp_copy_hunk(TextCompareView& tab, std::size_t row, Side target) {
    if (!valid_side(target)) return;
    // Kept as a value, since the rows it was worked out from are replaced below.
    const std::optional<Hunk> hunk = hunk_at(textcmp_cached_hunks(tab), row);
    if (!hunk) {
        tab.status = "Selecione uma linha com diferença para copiar.";
        return;
    }
    textcmp_record_edit(tab, target);
    copy_block(tab.rows, hunk->first, hunk->end, tab.docs[1 - target].lines, tab.docs[target], target);
    textcmp_refresh_rows(tab);
    tab.status = fmt::format("Trecho copiado para a {}. Salve para gravar.", side_word(target));
}

void textcmp_begin_line_edit(TextCompareView& tab, std::size_t row, Side side) {
    if (row >= tab.rows.size() || !valid_side(side)) return;
    // Empty when the row has a gap on this side, so there is no line to edit.
    const auto line = row_line(tab.rows[row], side);
    if (!line || *line >= tab.docs[side].lines.size()) {
        tab.status = "Não há linha deste lado. Use “Inserir linha” no menu ou copie o trecho.";
        return;
    }
    LineEdit edit;
    edit.text = std::string(tab.docs[side].lines[*line].text);
    edit.line = *line;
    edit.row = row;
    edit.side = side;
    edit.focus_pending = true;
    // Text and generation at opening let textcmp_commit_line_edit tell whether the line is still
    // the same one. No undo step is recorded until then.
    edit.opened_text = edit.text;
    edit.opened_generation = tab.generation;
    tab.line_edit = std::move(edit);
}

void textcmp_commit_line_edit(TextCompareView& tab, bool confirm) {
    if (!tab.line_edit) return;
    // Taken out and closed first, so the editor ends on every path below, a cancelled or refused
    // edit included.
    LineEdit edit = std::move(*tab.line_edit);
    tab.line_edit.reset();
    if (!confirm || !valid_side(edit.side)) return;
    TextDocument& doc = tab.docs[edit.side];
    if (edit.line >= doc.lines.size()) return;
    const std::string_view current = doc.lines[edit.line].text;
    // The sides changed since the edit opened: only a line still holding the
    // text it was opened on is the same line.
    if (edit.opened_generation != tab.generation && current != edit.opened_text) return;
    // Unchanged text records nothing, which also keeps the redo history.
    if (edit.text == current) return;
    textcmp_record_edit(tab, edit.side);
    set_line_text(doc, edit.line, std::move(edit.text));
    textcmp_refresh_rows(tab);
}

void textcmp_insert_line_below(TextCompareView& tab, std::size_t row, Side side) {
    if (tab.rows.empty() || !valid_side(side)) return;
    tab.cursor = row;
    row = std::min(row, tab.rows.size() - 1);
    std::size_t index = 0;
    for (std::size_t r = row + 1; r-- > 0;) {
        if (const auto line = row_line(tab.rows[r], side)) {
            index = *line + 1;
            break;
        }
    }
    TextDocument& doc = tab.docs[side];
    index = std::min(index, doc.lines.size());
    textcmp_record_edit(tab, side);
    replace_lines(doc, index, index, {std::string()});
    textcmp_refresh_rows(tab);
}

void textcmp_delete_line(TextCompareView& tab, std::size_t row, Side side) {
    if (row >= tab.rows.size() || !valid_side(side)) return;
    tab.cursor = row;
    const auto line = row_line(tab.rows[row], side);
    if (!line || *line >= tab.docs[side].lines.size()) return;
    textcmp_record_edit(tab, side);
    replace_lines(tab.docs[side], *line, *line + 1, {});
    textcmp_refresh_rows(tab);
}

std::string textcmp_side_text(const TextCompareView& tab, Side side) {
    return normalize_crlf(join_lines(tab.docs[side].lines));
}

void textcmp_apply_side_text(TextCompareView& tab) {
    if (!tab.side_editor) return;
    SideEditor editor = std::move(*tab.side_editor);
    tab.side_editor.reset();
    if (!valid_side(editor.side)) return;
    // The editor was filled by the same function, so text left alone compares equal and the
    // document, line endings included, stays untouched.
    if (editor.text == textcmp_side_text(tab, editor.side)) return;
    textcmp_record_edit(tab, editor.side);
    set_text(tab.docs[editor.side], editor.text);
    textcmp_refresh_rows(tab);
}

// The rules are not part of a snapshot, so this can't be undone with Ctrl+Z.
void textcmp_apply_rules(TextCompareView& tab) {
    if (tab.edited_rules) {
        tab.rules = *tab.edited_rules;
        tab.edited_rules.reset();
    }
    tab.line_edit.reset();
    textcmp_refresh_rows(tab);
}

void textcmp_swap_sides(TextCompareView& tab) {
    std::swap(tab.paths[0], tab.paths[1]);
    std::swap(tab.docs[0], tab.docs[1]);
    // The counts move with their documents, so the mark for unsaved changes follows the text to
    // its new side.
    std::swap(tab.edit_counts[0], tab.edit_counts[1]);
    std::swap(tab.saved_counts[0], tab.saved_counts[1]);
    // Snapshots are stored by left and right; one from before the swap would put the text on the
    // other file's side.
    tab.undo.clear();
    tab.redo.clear();
    tab.line_edit.reset();
    textcmp_refresh_rows(tab);
}

void textcmp_undo(TextCompareView& tab) {
    // After a failed load the documents kept are out of view: nothing undoes them.
    if (!tab.loaded || tab.undo.empty()) return;
    TextSnapshot popped = std::move(tab.undo.back());
    tab.undo.pop_back();
    // The present state has to be saved before the popped one overwrites it. The size needs no
    // check: a step just moves between the stacks, and recording an edit caps undo and empties
    // redo.
    tab.redo.push_back(snapshot_of(tab));
    apply_snapshot(tab, std::move(popped));
}

void textcmp_redo(TextCompareView& tab) {
    if (!tab.loaded || tab.redo.empty()) return;
    TextSnapshot popped = std::move(tab.redo.back());
    tab.redo.pop_back();
    tab.undo.push_back(snapshot_of(tab));
    apply_snapshot(tab, std::move(popped));
}

void textcmp_find_next(TextCompareView& tab) {
    if (tab.find_text.empty()) return;
    const LoweredNeedle needle(to_lower_unicode(tab.find_text));
    const std::size_t n = tab.rows.size();
    for (std::size_t k = 1; k <= n; ++k) {
        // Starts below the cursor, wraps round and ends on the cursor's own row: with 5 rows and
        // the cursor at 3 the order is 4, 0, 1, 2, 3. With no rows the loop doesn't run, so
        // nothing is divided by zero.
        const std::size_t r = (tab.cursor % n + k) % n;
        const TextRow& row = tab.rows[r];
        bool hit = false;
        for (Side side : {0, 1}) {
            const auto line = row_line(row, side);
            if (line && *line < tab.docs[side].lines.size() && needle.found_in(tab.docs[side].lines[*line].text)) {
                hit = true;
                break;
            }
        }
        if (hit) {
            tab.cursor = r;
            // The row found may be hidden by the current filter or context mode, so both are
            // switched off.
            tab.filter = LineFilter::All;
            tab.context = false;
            tab.scroll_to_cursor = true;
            tab.status = fmt::format("Encontrado na linha alinhada {}.", r + 1);
            return;
        }
    }
    tab.status = fmt::format("“{}” não foi encontrado.", tab.find_text);
}

void textcmp_record_edit(TextCompareView& tab, Side side) {
    tab.undo.push_back(snapshot_of(tab));
    if (tab.undo.size() > kUndoLimit) tab.undo.erase(tab.undo.begin());
    tab.redo.clear();
    // The stamp only grows and is not wound back by undo. If a side is saved at 5, undone to 4 and
    // edited again, it gets 6, so the new text can't pass for the saved one.
    ++tab.edit_stamp;
    tab.edit_counts[side] = tab.edit_stamp;
}

void textcmp_refresh_rows(TextCompareView& tab) {
    tab.rows = compare_texts(tab.docs[0].lines, tab.docs[1].lines, tab.rules);
    ++tab.generation;
    // The new comparison may have fewer rows, so the cursor is held within them.
    tab.cursor = tab.rows.empty() ? 0 : std::min(tab.cursor, tab.rows.size() - 1);
}

void set_line_text(TextDocument& doc, std::size_t index, std::string text) {
    if (index >= doc.lines.size()) return;
    // Read before the line is replaced, so the new text keeps the old line ending.
    const LineEnding ending = doc.lines[index].ending;
    doc.lines.replace(index, index + 1, LineList{TextLine{std::move(text), ending}});
}

// Drops a carriage return only when a line feed follows, so "a\r\nb\rc" becomes "a\nb\rc" and a
// lone one stays.
std::string normalize_crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace miravel
