#pragma once
// The three-way text merge tab: three documents merged into hunks, a
// decision per hunk with undo and redo, and the merged text written to an
// output file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/merge3.h"
#include "engine/textfile.h"
#include "ui/core/tab.h"
#include <memory>

namespace miravel {

// Kept out of this header: the engine's folder tree has a row record of the
// same name as the list's.
struct VirtualListState;

enum class TextMergeFilter : std::uint8_t { All, Changes };

// What a decision changes of one hunk; the hunks' own lines never change,
// so an undo record keeps only these.
struct HunkDecision {
    ChunkChoice choice = ChunkChoice::Undecided;
    LineList edited;
    bool operator==(const HunkDecision&) const = default;
};

struct MergeSnapshot {
    std::vector<HunkDecision> decisions;  // one per hunk
    std::uint64_t decision_stamp = 0;
};

struct TextMergePrompt {
    enum class Kind : std::uint8_t { ConfirmSave, ConfirmReload, None };
    Kind kind = Kind::None;
    std::string path;  // ConfirmSave: the output to write
};

inline constexpr std::size_t kMergeUndoDepth = 60;

// The rows the panes list, rebuilt when `generation` moves.
struct MergeRows {
    std::uint64_t generation = ~std::uint64_t{0};
    std::vector<LineList> resolved;                     // per hunk, under its choice
    std::array<std::vector<std::size_t>, 3> starts;     // per hunk: first line in left, base, right
    std::vector<std::size_t> output_start;              // per hunk: first line in the output
    std::vector<std::size_t> listed;                    // hunks the filter lists, in order
    std::vector<std::uint64_t> source_end;              // per listed hunk: source rows up to its end
    std::vector<std::uint64_t> result_end;              // per listed hunk: result rows up to its end
    std::size_t undecided = 0;
    std::size_t conflicts = 0;
};

class TextMergeView final : public Tab {
public:
    explicit TextMergeView(Session session);
    std::string title() const override;
    std::optional<Session> session() const override;
    void ui(GuiContext& gui, ViewContext& ctx) override;
    bool has_unsaved_changes() const override { return decision_stamp != saved_stamp; }
    Result<void> save_pending(GuiContext& gui) override;

    Session opened;  // the session the tab was opened with
    std::array<std::string, 3> paths;  // left, base, right
    std::string output;
    std::array<TextDocument, 3> docs;  // left, base, right
    std::vector<MergeChunk> hunks;
    std::vector<MergeSnapshot> undo;
    std::vector<MergeSnapshot> redo;
    std::string status;
    std::optional<std::string> last_output;
    std::optional<std::string> load_error;
    std::size_t editing_hunk = 0;
    std::optional<std::string> editor_text;
    TextMergePrompt prompt;
    std::size_t selected = 0;
    std::uint64_t decision_stamp = 0;
    std::uint64_t saved_stamp = 0;
    std::uint64_t edit_stamp = 0;
    float hscroll = 0.0f;
    TextMergeFilter filter = TextMergeFilter::All;
    bool scroll_to_selected = false;
    bool loaded = false;

    // Bumped by every load, decision, undo, redo and filter change.
    std::uint64_t generation = 0;
    std::size_t longest_line = 0;  // bytes, over the three documents
    MergeRows rows;
    std::shared_ptr<VirtualListState> source_list;  // made by the first frame
    std::shared_ptr<VirtualListState> result_list;
    float result_height = -1.0f;  // the result panel's height; negative until first laid out
};

void textmerge_load_and_merge(TextMergeView& tab);
void textmerge_request_reload(TextMergeView& tab);
void textmerge_take_hunk(TextMergeView& tab, ChunkChoice choice, LineList edited = {});
void textmerge_prev_conflict(TextMergeView& tab);
void textmerge_next_conflict(TextMergeView& tab);
void textmerge_next_change(TextMergeView& tab);
void textmerge_undo(TextMergeView& tab);
void textmerge_redo(TextMergeView& tab);
void textmerge_set_filter(TextMergeView& tab, TextMergeFilter filter);
void textmerge_open_chunk_editor(TextMergeView& tab, std::size_t hunk);
void textmerge_apply_chunk_text(TextMergeView& tab);
std::size_t textmerge_count_undecided(const TextMergeView& tab);
// Writes at once, or leaves a ConfirmSave prompt; a cancelled dialog is success.
Result<void> textmerge_save_output(TextMergeView& tab, GuiContext& gui);
Result<void> textmerge_write_output(TextMergeView& tab, const std::string& path);

// The lines of an edited hunk's text: split at every "\n"; "" gives none.
LineList chunk_text_lines(std::string_view text);
// Whether two path texts name the same path, component by component.
bool same_path_text(std::string_view a, std::string_view b);
// "mesclado-{base name}", or "mesclado.txt" without one.
std::string merge_output_suggestion(const std::string& base_path);
// The row lists for the current hunks, decisions and filter.
const MergeRows& textmerge_rows(TextMergeView& tab);

}  // namespace miravel
