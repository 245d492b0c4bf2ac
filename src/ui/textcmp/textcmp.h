#pragma once
// The text comparison tab: two text files side by side as aligned rows, with
// hunk navigation, copying, line and side edits, undo, find, save and report.
// The model and its operations are plain code (this header); the frame, the
// rows and the body are drawn by textcmp_frame.cpp and textcmp_body.cpp.

#include <array>
#include <cstddef>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/textdiff.h"
#include "engine/textfile.h"
#include "platform/result.h"
#include "ui/core/tab.h"
#include "ui/textcmp/textcmp_cache.h"

namespace miravel {

// Sides are 0 (left) and 1 (right).
using Side = int;

inline constexpr std::size_t kUndoLimit = 60;

using LineListOf = decltype(TextDocument::lines);

struct TextPrompt {
    enum class Kind : std::uint8_t { ConfirmReload, ChangedOnDisk, None };
    Kind kind = Kind::None;
    Side side = 0;  // for ChangedOnDisk

    bool operator==(const TextPrompt&) const = default;
};

struct LineEdit {
    std::string text;
    std::size_t line = 0;
    std::size_t row = 0;
    Side side = 0;
    bool focus_pending = true;
    // The line as it was when the edit opened, to tell it from another line
    // that an edit of the sides moved to the same index meanwhile.
    std::string opened_text;
    std::uint64_t opened_generation = 0;
};

struct SideEditor {
    Side side = 0;
    std::string text;
};

// What undo brings back: both line lists with their encodings and stamps.
struct TextSnapshot {
    LineListOf left_lines;
    TextEncoding left_encoding = TextEncoding::Utf8;
    LineListOf right_lines;
    TextEncoding right_encoding = TextEncoding::Utf8;
    std::array<std::uint64_t, 2> edit_counts{};
};

class TextCompareView final : public Tab {
public:
    explicit TextCompareView(Session session);

    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;
    bool has_unsaved_changes() const override;
    Result<void> save_pending(GuiContext& gui) override;

    bool dirty(Side side) const { return edit_counts[side] != saved_counts[side]; }

    TextPrompt prompt;
    Session kept_session;  // the opening session, kept whole
    std::array<std::string, 2> paths;
    std::array<TextDocument, 2> docs;
    std::vector<TextRow> rows;
    std::vector<TextSnapshot> undo;
    std::vector<TextSnapshot> redo;
    std::string status;
    std::string find_text;
    std::optional<std::string> load_error;
    std::optional<LineEdit> line_edit;
    std::optional<SideEditor> side_editor;
    std::size_t cursor = 0;
    std::array<std::uint64_t, 2> edit_counts{};
    std::array<std::uint64_t, 2> saved_counts{};
    std::uint64_t edit_stamp = 0;
    float hscroll = 0.0f;
    Importance rules;
    std::optional<Importance> edited_rules;
    bool hide_unimportant = false;
    bool context = false;
    LineFilter filter = LineFilter::All;
    Side active_side = 0;
    bool scroll_to_cursor = false;
    bool loaded = false;
    bool focus_find = false;

    // Bumped whenever the documents or the rows change; the per-frame
    // rebuilds (display list, hunks, character diffs) are kept behind it.
    std::uint64_t generation = 0;
    TextViewCache cache;
    // What the drawing keeps between frames (scroll position, open menu).
    std::shared_ptr<struct TextViewUiState> ui_state;
};

// The line index of a row on a side.
inline std::optional<std::size_t> row_line(const TextRow& row, Side side) {
    return side == 0 ? row.left : row.right;
}

void textcmp_load_and_compare(TextCompareView& tab);
void textcmp_goto_hunk(TextCompareView& tab, bool next);
void textcmp_copy_hunk(TextCompareView& tab, std::size_t row, Side target);
void textcmp_begin_line_edit(TextCompareView& tab, std::size_t row, Side side);
void textcmp_commit_line_edit(TextCompareView& tab, bool confirm);
void textcmp_insert_line_below(TextCompareView& tab, std::size_t row, Side side);
void textcmp_delete_line(TextCompareView& tab, std::size_t row, Side side);
void textcmp_apply_side_text(TextCompareView& tab);
void textcmp_apply_rules(TextCompareView& tab);
void textcmp_swap_sides(TextCompareView& tab);
void textcmp_undo(TextCompareView& tab);
void textcmp_redo(TextCompareView& tab);
void textcmp_find_next(TextCompareView& tab);
Result<void> textcmp_save_side(TextCompareView& tab, GuiContext& gui, Side side, bool force);
void textcmp_save_changed_sides(TextCompareView& tab, GuiContext& gui);
void textcmp_reload(TextCompareView& tab);
void textcmp_write_report(TextCompareView& tab, GuiContext& gui);

// The side's whole text as the side editor shows it.
std::string textcmp_side_text(const TextCompareView& tab, Side side);
// Pushes a snapshot, trims undo to 60, empties redo and stamps the side.
void textcmp_record_edit(TextCompareView& tab, Side side);
// Compares again and keeps the cursor on a row.
void textcmp_refresh_rows(TextCompareView& tab);

// Replaces a line's text; its ending stays.
void set_line_text(TextDocument& doc, std::size_t index, std::string text);

// The per-frame rebuilds, made again only when the generation or the display
// choices changed.
const std::vector<DisplayEntry>& textcmp_cached_display_list(TextCompareView& tab);
const std::vector<Hunk>& textcmp_cached_hunks(TextCompareView& tab);
std::size_t textcmp_cached_longest_line(TextCompareView& tab);
// The character diff of a row whose two sides both have a line.
CharDiff textcmp_cached_char_diff(TextCompareView& tab, std::size_t row);

// The extension word of a report file name: "html" or what it ends with,
// "txt" when it has none.
std::string report_format_word(std::string_view path);

// Every "\r\n" becomes "\n"; a lone "\r" stays.
std::string normalize_crlf(std::string_view text);

// Whether `haystack`, fully lower-cased, contains `lowered_needle`.
bool contains_lowered(std::string_view haystack, std::string_view lowered_needle);

}  // namespace miravel
