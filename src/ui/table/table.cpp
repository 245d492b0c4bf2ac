/*
 * Loads two CSV or TSV files, compares their rows in order or by a key column, and shows the
 * result in a read-only tab. table_load reads the files and passes on to table_recompute, which
 * builds the rows and places the cursor. Both raise `generation`, and table_refresh_caches
 * rebuilds the list of differing rows and the column widths when that number has moved.
 * TableView::ui lets its controls set two flags, acts on them once the controls are drawn, and
 * refreshes the caches before it draws the grid.
 */
#include "ui/table/table.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>

#include "settings/config_store.h"
#include "ui/core/keyboard_focus.h"
#include "ui/shared/file_view_chrome.h"
#include "ui/core/sessions.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/toolbar_band.h"
#include "ui/widgets/virtual_list.h"
#include "ui/widgets/widget_paint.h"
#include "ui/widgets/widgets.h"

namespace miravel {

namespace {

// Bounds the cost of measuring large tables: a longer cell beyond the first 200 rows of a side
// doesn't widen its column.
constexpr std::size_t kMeasuredRows = 200;
constexpr const char* kNoKey = "nenhuma (pela ordem)";

bool row_differs(const TableDiffRow& row) { return row.kind != TableRowKind::Same; }

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "ação" has 6 bytes and counts
// as 4.
std::uint32_t scalar_count(std::string_view text) {
    std::uint32_t n = 0;
    for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;
    return n;
}

// The left side wins a tie. The result has a name for every key index table_recompute accepts,
// since its limit is the larger column count of the two.
const TableColumns& widest_columns(const std::pair<TableData, TableData>& t) {
    return t.second.columns.size() > t.first.columns.size() ? t.second.columns : t.first.columns;
}

}  // namespace

// The paths come from `opened` because `session` has been moved from by then, so `opened` must be
// declared before `paths` in the class.
TableView::TableView(Session session)
    : opened(std::move(session)),
      paths{session_slot(opened, 0), session_slot(opened, 1)},
      list(std::make_unique<VirtualListState>()) {}

// Defined here, where VirtualListState is a complete type, as destroying `list` requires.
TableView::~TableView() = default;

// The dereference holds because session() returns a value on every path.
std::string TableView::title() const { return session_title(*session()); }

// Starts from the session the tab was opened with and puts in the current paths, so edits and
// swaps carry over.
std::optional<Session> TableView::session() const {
    Session s = opened;
    s.kind = SessionKind::Table;
    s.paths = {paths[0], paths[1]};
    return s;
}

void table_load(TableView& tab) {
    tab.load_error.reset();
    auto read = [&](const std::string& path) -> Result<TableData> {
        // An empty path counts as an empty table, so one file can be loaded before the other is
        // chosen.
        if (path.empty()) return TableData{};
        return load_table(path, tab.first_row_is_header);
    };
    auto left = read(tab.paths[0]);
    // After a failure on the left, the right file isn't read; the empty table stands in and only
    // the left error is reported.
    auto right = left ? read(tab.paths[1]) : Result<TableData>(TableData{});
    // Raised before the failure check, so that the cached widths are dropped too when no tables
    // remain. On success table_recompute raises it again, which does no harm: the number is only
    // compared for equality.
    ++tab.generation;
    if (!left || !right) {
        tab.load_error = !left ? left.error() : right.error();
        tab.tables.reset();
        return;
    }
    tab.tables.emplace(std::move(*left), std::move(*right));
    table_recompute(tab);
}

void table_recompute(TableView& tab) {
    if (!tab.tables) return;
    const auto& [left, right] = *tab.tables;
    // A key column survives a reload while either side still has it. Index 5 stays with 4 and 6
    // columns, but is dropped with 4 and 5.
    if (tab.key_column && *tab.key_column >= std::max(left.columns.size(), right.columns.size()))
        tab.key_column.reset();
    tab.rows = compare_tables(left, right, tab.key_column);
    const auto first = std::find_if(tab.rows.begin(), tab.rows.end(), row_differs);
    // Starts on the first difference, or on row 0 when the tables are equal or empty.
    tab.cursor = first == tab.rows.end() ? 0 : static_cast<std::size_t>(first - tab.rows.begin());
    tab.scroll_to_cursor = true;
    ++tab.generation;
}

void table_next_difference(TableView& tab) {
    // Begins after the cursor and doesn't wrap round. With differences at 2 and 7 the cursor goes
    // from 2 to 7; the next call leaves it there and sets the status.
    for (std::size_t i = tab.cursor + 1; i < tab.rows.size(); ++i) {
        if (!row_differs(tab.rows[i])) continue;
        tab.cursor = i;
        tab.scroll_to_cursor = true;
        tab.status.clear();
        return;
    }
    tab.status = kNoFurtherDifference;
}

void table_previous_difference(TableView& tab) {
    // The test comes before the decrement, so the unsigned index never passes below zero: cursor 3
    // looks at 2, 1 and 0, and cursor 0 looks at nothing. The min keeps the cursor within the
    // rows.
    for (std::size_t i = std::min(tab.cursor, tab.rows.size()); i-- > 0;) {
        if (!row_differs(tab.rows[i])) continue;
        tab.cursor = i;
        tab.scroll_to_cursor = true;
        tab.status.clear();
        return;
    }
    tab.status = kNoFurtherDifference;
}

std::string table_status_line(const TableView& tab) {
    // Uses the cached list when it is current, as it is within ui(), and otherwise counts the rows
    // afresh, so the line is right for callers that haven't refreshed the caches.
    const std::size_t differing = tab.cached_generation == tab.generation
                                      ? tab.differing.size()
                                      : static_cast<std::size_t>(std::count_if(tab.rows.begin(), tab.rows.end(), row_differs));
    return fmt::format("{} de {} linha(s) com diferença · somente leitura   {}", differing, tab.rows.size(),
                       tab.status);
}

std::string table_key_label(const TableView& tab) {
    if (!tab.tables || !tab.key_column) return kNoKey;
    const auto& names = widest_columns(*tab.tables);
    return *tab.key_column < names.size() ? names[*tab.key_column] : std::string(kNoKey);
}

// The returned view may refer to `scratch` or to the table, so use it before either changes. A
// missing table or column gives an empty view.
std::string_view table_header_name(const TableView& tab, int side, std::size_t column, std::string& scratch) {
    if (!tab.tables) return {};
    const TableColumns& names = side == 0 ? tab.tables->first.columns : tab.tables->second.columns;
    return column < names.size() ? names.name(column, scratch) : std::string_view();
}

std::vector<float> table_column_widths(const TableData& left, const TableData& right) {
    const std::size_t n = std::max(left.columns.size(), right.columns.size());
    std::vector<std::uint32_t> chars(n, 0);
    // Both sides feed the same maxima, so a column is equally wide left and right.
    for (const TableData* t : {&left, &right}) {
        for (std::size_t i = 0; i < t->columns.size(); ++i) chars[i] = std::max(chars[i], scalar_count(t->columns[i]));
        const std::size_t rows = std::min(t->rows.size(), kMeasuredRows);
        for (std::size_t r = 0; r < rows; ++r) {
            const TableRow& row = t->rows[r];
            // Rows may have more cells than the wider header; the extra ones are ignored because
            // `chars` has no entry for them.
            for (std::size_t i = 0; i < row.size() && i < n; ++i)
                chars[i] = std::max(chars[i], scalar_count(row[i]));
        }
    }
    std::vector<float> widths(n);
    // 7.6 points a character plus 18, held within 60 to 260: 10 characters give 94, 3 give 40.8
    // and become 60, 40 give 322 and become 260.
    for (std::size_t i = 0; i < n; ++i)
        widths[i] = std::clamp(7.6f * static_cast<float>(chars[i]) + 18.0f, 60.0f, 260.0f);
    return widths;
}

void table_refresh_caches(TableView& tab) {
    // Makes the call cheap in frames where nothing changed; any code that alters the rows or
    // tables must raise `generation` to get past it.
    if (tab.cached_generation == tab.generation) return;
    tab.cached_generation = tab.generation;
    tab.differing.clear();
    for (std::size_t i = 0; i < tab.rows.size(); ++i)
        if (row_differs(tab.rows[i])) tab.differing.push_back(i);
    tab.column_widths.clear();
    if (tab.tables) tab.column_widths = table_column_widths(tab.tables->first, tab.tables->second);
    // 48 points plus all columns: widths of 94 and 60 make a side 202 wide.
    tab.side_width = 48.0f;
    for (float w : tab.column_widths) tab.side_width += w;
}

namespace {

// The header check box and the key column's drop-down, inside the toolbar.
float table_options_width() {
    // The toolbar is told this width when the item is created, before table_options draws. The 180
    // is the drop-down's width there, so the two must change together.
    return ImGui::CalcTextSize("Primeira linha é o título").x + ImGui::GetFrameHeight() * 2 +
           ImGui::CalcTextSize("Coluna-chave:").x + 180.0f + 40.0f;
}

// Choices are only flagged through `reload` and `recompute`; the tables stay untouched until ui()
// has finished the toolbar and path row.
void table_options(TableView& tab, const Palette& palette, bool& reload, bool& recompute) {
    ImGui::Dummy(ImVec2(12.0f, 1.0f));
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::BeginGroup();
    // Centres the controls in a height of 46 points: a 23-point frame moves down by 11.5.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (46.0f - ImGui::GetFrameHeight()) * 0.5f);
    // The header choice is applied while a file is parsed, so the files must be read again; a new
    // key column only needs a comparison.
    if (ImGui::Checkbox("Primeira linha é o título", &tab.first_row_is_header)) reload = true;
    focus_stop();
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Coluna-chave:");
    ImGui::SameLine();
    const std::string preview = table_key_label(tab);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float combo_width = 180.0f;
    ImGui::SetNextItemWidth(combo_width);
    // The combo gets no preview text of its own; the label is painted over it at the end with
    // cell_text.
    const bool key_list = ImGui::BeginCombo("##chave", "");
    describe_item(ItemRole::Button, "Coluna-chave:", at, ImVec2(at.x + combo_width, at.y + ImGui::GetFrameHeight()));
    if (!key_list) focus_stop();
    if (key_list) {
        if (ImGui::Selectable(kNoKey, !tab.key_column)) {
            tab.key_column.reset();
            recompute = true;
        }
        describe_last_item(ItemRole::Row, kNoKey, true, !tab.key_column);
        // The list opens on the current entry.
        if (!tab.key_column) ImGui::SetItemDefaultFocus();
        if (tab.tables) {
            const auto& names = widest_columns(*tab.tables);
            std::string scratch;
            for (std::size_t i = 0; i < names.size(); ++i) {
                // The entries share one label, and column names may repeat or be empty, so the
                // index provides the id.
                ImGui::PushID(static_cast<int>(i));
                const ImVec2 item = ImGui::GetCursorScreenPos();
                const float item_w = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
                const bool current = tab.key_column == i;
                if (ImGui::Selectable("##coluna", current)) {
                    tab.key_column = i;
                    recompute = true;
                }
                if (current) ImGui::SetItemDefaultFocus();
                const ImVec2 item_max = ImGui::GetItemRectMax();
                // Read after the Selectable, whose visible label is empty; the name is then both
                // described and painted over the entry.
                const std::string_view name = names.name(i, scratch);
                describe_last_item(ItemRole::Row, name, true, tab.key_column == i);
                cell_text(ImGui::GetWindowDrawList(), ImVec2(item.x - 4.0f, item.y),
                          ImVec2(item.x + item_w, item_max.y), name, FontFamily::Proportional, 13.0f,
                          palette[slot::kText], false);
                ImGui::PopID();
            }
        }
        ImGui::EndCombo();
    }
    const float frame_h = ImGui::GetFrameHeight();
    // Painted after EndCombo so that it lands in the toolbar's draw list and not in the popup's.
    // It stops one frame height before the right edge, clear of the arrow.
    cell_text(ImGui::GetWindowDrawList(), ImVec2(at.x + 2.0f, at.y),
              ImVec2(at.x + std::max(combo_width - frame_h, 1.0f), at.y + frame_h),
              preview, FontFamily::Proportional, 13.0f,
              palette[slot::kText], false);
    ImGui::EndGroup();
}

}  // namespace

void TableView::ui(GuiContext& gui, ViewContext& ctx) {
    const Palette& palette = ctx.palette;
    bool reload = false;
    bool recompute = false;
    {
        const bool has = tables.has_value();
        std::vector<ToolbarItem> items = row_filter_items(
            differences_only, scroll_to_cursor, has, [&] { table_previous_difference(*this); },
            [&] { table_next_difference(*this); });
        // The actions refer to the two flags and to this tab, so the items must be used up inside
        // this block.
        items.insert(items.end(), {
            {IconId::TwoArrows, "Trocar", "Trocar os lados", false, has,
             [&] {
                 std::swap(paths[0], paths[1]);
                 reload = true;
             }},
            {IconId::CircleArrow, "Recarregar", "F5", false, true, [&] { reload = true; }},
            toolbar_control(12.0f + table_options_width(), [&] { table_options(*this, palette, reload, recompute); }),
        });
        toolbar_band_here(palette, items);
    }
    // The path row is called first in the condition because it must be drawn in every frame.
    // Confirming one path with the other still empty neither loads nor remembers anything.
    if (file_path_row(gui, palette, paths, "Tabela da esquerda (CSV ou TSV)", "Tabela da direita (CSV ou TSV)") &&
        !paths[0].empty() && !paths[1].empty()) {
        // Done before loading, so a pair is remembered even if one of its files then fails to
        // open.
        remember_recent(ctx.config, *session());
        ctx.actions.push_back(SaveConfig{});
        reload = true;
    }
    // Skipping key repeats keeps a held F5 from reading both files over and over.
    if (shortcut_pressed(ctx, gui, Modifiers{}, Key::F5, Repeats::Skip)) reload = true;
    if (shortcut_pressed(ctx, gui, Modifiers{.alt = true}, Key::Down)) table_next_difference(*this);
    if (shortcut_pressed(ctx, gui, Modifiers{.alt = true}, Key::Up)) table_previous_difference(*this);
    // A load ends in a comparison of its own, so a pending recompute is needed only when no load
    // happens.
    if (reload && (!paths[0].empty() || !paths[1].empty()))
        table_load(*this);
    else if (recompute)
        table_recompute(*this);

    // Must follow the load or recompute and precede the grid, or the cached row indexes would
    // belong to the former rows.
    table_refresh_caches(*this);
    // Room for the status line is set aside only when there are tables to report on.
    const float status_height = tables ? ImGui::GetFrameHeightWithSpacing() : 0.0f;
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const ImVec2 body(std::max(avail.x, 1.0f), std::max(avail.y - status_height, 1.0f));
    ImGui::GetWindowDrawList()->AddRectFilled(min, ImVec2(min.x + body.x, min.y + body.y), palette.u32(slot::kWindow));
    ImGui::BeginGroup();
    if (load_error) {
        message_panel(palette, "Não foi possível abrir a tabela", *load_error, true);
    } else if (!tables) {
        message_panel(palette, "Escolha duas tabelas",
                      "Arquivos CSV ou TSV. Pastas de trabalho do Excel precisam ser exportadas para CSV.", false);
    } else {
        table_grid(*this, palette, body);
    }
    ImGui::EndGroup();
    // Places the status line by the computed body height, however little a message panel has
    // filled.
    ImGui::SetCursorScreenPos(ImVec2(min.x, min.y + body.y));
    if (tables) {
        ImGui::Dummy(ImVec2(1.0f, 2.0f));
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 8.0f);
        full_width_label(table_status_line(*this), palette[slot::kWeakText]);
    }
}

}  // namespace miravel
