/*
 * Holds the state changes behind the folder tab: starting and collecting jobs, planning copies and
 * deletions, the selection, the open folders and the values the list draws. A comparison goes from
 * start_folder_compare through poll_folder_compare_job into tab.comparison, or into tab.error when
 * it fails. Two counters keep the caches right: tree_generation rises when the tree is replaced or
 * dropped, generation rises then and also when folders open or close. Cached rows and folder sizes
 * refer to nodes of the tree, so code that replaces it must raise both.
 */
#include "ui/folder/folder_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string_view>

#include "engine/atomic_save.h"
#include "engine/errortext.h"
#include "engine/plan.h"
#include "engine/report_folder.h"
#include "settings/config_store.h"
#include "ui/shared/file_operation.h"
#include "ui/core/log_lines.h"
#include "ui/core/sessions.h"

namespace miravel {

namespace {

// Paths compared component by component: "a//b/" names the same folder as "a/b".
std::vector<std::string_view> path_components(std::string_view p) {
    // The parts are views into p, so the text behind it must outlive them. Empty parts and "." are
    // skipped: "a//b/" gives a and b. A ".." is kept as it stands.
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i <= p.size()) {
        const std::size_t j = std::min(p.find('/', i), p.size());
        if (j > i && p.substr(i, j - i) != ".") parts.push_back(p.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// The leading slash is compared apart, because the components of "/a" and "a" are equal although
// they name different folders.
bool same_root(const std::string& a, const std::string& b) {
    return (a.empty() || a[0] == '/') == (b.empty() || b[0] == '/') && path_components(a) == path_components(b);
}

std::vector<std::string> selected_paths(const std::set<std::string>& selection) {
    return {selection.begin(), selection.end()};
}

// A plan needs a tree to be made from, and a second change may not be planned while a file job
// runs.
bool refuse_file_change(const FolderView& tab) { return !tab.comparison || tab.file_job.has_value(); }

}  // namespace

// Walks down one level at a time instead of searching the whole tree: for "docs/a.txt" it enters
// "docs" and finds the file among its children. The root itself is never returned, and null means
// the path is not in the tree. The pointer is good only as long as that tree.
const CompareNode* find_compare_node(const CompareNode& root, const std::string& rel_path) {
    const CompareNode* node = &root;
    while (true) {
        const CompareNode* next = nullptr;
        for (const CompareNode& child : node->children) {
            if (child.rel_path == rel_path) return &child;
            // The slash must follow the child's path directly, otherwise "ab/x" would be looked
            // for under "a".
            if (rel_path.size() > child.rel_path.size() && rel_path[child.rel_path.size()] == '/' &&
                rel_path.compare(0, child.rel_path.size(), child.rel_path) == 0) {
                next = &child;
                break;
            }
        }
        if (!next) return nullptr;
        node = next;
    }
}

bool folder_idle(const FolderView& tab) { return !tab.compare_job && !tab.file_job && tab.comparison; }

// The inputs are built from the paths and options at the time of the call, and a running
// comparison is cancelled. tab.comparison is left alone, so the old list stays usable until the
// new result is polled.
void start_folder_compare(FolderView& tab, GuiContext& gui) {
    tab.error.reset();
    push_log_line(tab.log, fmt::format("Comparando {} ↔ {}", tab.left, tab.right));
    restart_job(tab.compare_job, gui, Replaced::Cancel,
                [in = FolderCompareInputs{tab.left, tab.right, tab.options}](JobControl& control,
                                                                             std::atomic<std::uint64_t>& ops) {
                    return folder_compare_job(in, control, ops);
                });
}

void fail_folder_comparison(FolderView& tab, std::string text) {
    // Logged first, because the next line moves the text away.
    push_log_text(tab.log, text);
    tab.error = std::move(text);
    // With the tree gone the cached rows would point at freed nodes; raising both counters below
    // makes the caches refill before they are read again.
    tab.comparison.reset();
    tab.row_menu.reset();
    ++tab.generation;
    ++tab.tree_generation;
}

// Puts a new tree in place of the old one while keeping what the user had set up, as far as it
// still applies. Everything that compares old with new, or reads fresh, must come before the move
// into tab.comparison.
void accept_folder_comparison(FolderView& tab, FolderComparison fresh) {
    StatusCounts counts;
    count_by_status(fresh.root, counts);
    const bool same_roots = tab.comparison && same_root(tab.comparison->left_root, fresh.left_root) &&
                            same_root(tab.comparison->right_root, fresh.right_root);
    // Comparing the same two folders again keeps the open folders. For other roots they start
    // closed, or are opened by collect_folders if the same and different items together stay below
    // the limit.
    if (!same_roots) {
        tab.expanded_folders.clear();
        if (counts.same + counts.different < kAutoOpenLimit) collect_folders(fresh.root, true, tab.expanded_folders);
    }
    // Selected paths that are no longer in the new tree are dropped, so later plans contain only
    // items that exist in it. erase returns the next position, which keeps the loop valid.
    for (auto it = tab.selection.begin(); it != tab.selection.end();) {
        if (find_compare_node(fresh.root, *it))
            ++it;
        else
            it = tab.selection.erase(it);
    }
    push_log_line(tab.log, fmt::format("Comparação concluída: {} iguais, {} diferentes, {} só na esquerda, {} só na direita",
                                       counts.same, counts.different, counts.left_only, counts.right_only));
    if (fresh.root.error) push_log_line(tab.log, fmt::format("ERRO na pasta base: {}", *fresh.root.error));
    if (counts.errors) push_log_line(tab.log, fmt::format("{} item(ns) não puderam ser lidos", counts.errors));
    tab.comparison = std::move(fresh);
    tab.row_menu.reset();
    ++tab.generation;
    ++tab.tree_generation;
    // Counted once per tree: the status strip takes these.
    tab.counts_cache = FolderCountsCache{tab.tree_generation, counts};
}

void poll_folder_compare_job(FolderView& tab, GuiContext& gui) {
    auto end = poll_job_slot(tab.compare_job, gui);
    if (!end) return;
    // Must be tested before message is read, which the lines below do without checking that it is
    // there.
    if (end->state == JobState::Disconnected) {
        fail_folder_comparison(tab, "A comparação falhou inesperadamente.");
        return;
    }
    if (!end->message->ok()) {
        fail_folder_comparison(tab, end->message->error());
        return;
    }
    accept_folder_comparison(tab, std::move(*end->message).value());
}

// Once the operations have ended, also with a failure, the folders are compared again, because the
// tree may no longer match the disk.
void poll_folder_file_job(FolderView& tab, GuiContext& gui) {
    auto lines = poll_file_operations(tab.file_job, gui, "ERRO: a operação falhou inesperadamente");
    if (!lines) return;
    for (std::string& line : *lines) push_log_line(tab.log, std::move(line));
    start_folder_compare(tab, gui);
}

void submit_folder_paths(FolderView& tab, ViewContext& ctx, GuiContext& gui) {
    // Submitting is ignored during a file job and while either path is empty; the recent list is
    // then not changed either.
    if (tab.file_job || tab.left.empty() || tab.right.empty()) return;
    remember_recent(ctx.config, *tab.session());
    ctx.actions.push_back(SaveConfig{});
    start_folder_compare(tab, gui);
}

// Only plans: the operations wait in tab.pending until the user confirms. An empty plan leaves
// tab.pending as it was and says so in the log, while delete_selection returns without a word.
void copy_selection(FolderView& tab, bool toward_right) {
    if (refuse_file_change(tab)) return;
    Plan plan = build_copy_plan(*tab.comparison, selected_paths(tab.selection), toward_right);
    if (plan.ops.empty()) {
        push_log_text(tab.log, "Não há nada para copiar na seleção (itens iguais não são copiados).");
        return;
    }
    tab.pending = PendingOperation{toward_right ? "Copiar para a direita" : "Copiar para a esquerda",
                                   std::move(plan.ops), std::move(plan.errors)};
}

void delete_selection(FolderView& tab, bool on_left, bool on_right) {
    if (refuse_file_change(tab)) return;
    Plan plan = build_delete_plan(*tab.comparison, selected_paths(tab.selection), on_left, on_right);
    if (plan.ops.empty()) return;
    tab.pending = PendingOperation{"Excluir", std::move(plan.ops), std::move(plan.errors)};
}

void open_item(FolderView& tab, std::vector<AppAction>& actions, const std::string& rel_path) {
    if (!tab.comparison) return;
    const CompareNode* node = find_compare_node(tab.comparison->root, rel_path);
    if (!node) return;
    if (node->is_dir) {
        toggle_folder(tab, rel_path);
        return;
    }
    // Holds one or two paths, left before right. For a file only on the right it is the single
    // right path, so front and back are the same, and the node decides below which side stays
    // empty.
    std::vector<std::string> found;
    if (node->left) found.push_back(resolve_node_path(*tab.comparison, *node, true));
    if (node->right) found.push_back(resolve_node_path(*tab.comparison, *node, false));
    if (found.empty()) return;
    // With one file the kind is detected by passing its path for both sides.
    const SessionKind kind = found.size() == 1 ? detect_session_kind({found[0], found[0]})
                                               : session_from_paths(found).kind;
    Session s = session_for_kind(kind);
    s.paths = {node->left ? found.front() : std::string(), node->right ? found.back() : std::string()};
    s.text = tab.options.text_rules;
    actions.push_back(OpenAndRun{std::move(s)});
}

void confirm_pending(FolderView& tab, GuiContext& gui, bool use_trash) {
    if (!tab.pending) return;
    // The operations are taken out before the reset destroys them.
    std::vector<PlanOp> ops = std::move(tab.pending->ops);
    tab.pending.reset();
    start_file_operations(tab.file_job, gui, std::move(ops), use_trash, tab.op_total);
}

void apply_rules(FolderView& tab, GuiContext& gui, Options rules) {
    tab.options = std::move(rules);
    start_folder_compare(tab, gui);
}

// erase returns how many entries it removed, so zero means the folder was closed and is now
// opened. Either way the rows change, and the generation rises.
void toggle_folder(FolderView& tab, const std::string& rel_path) {
    if (!tab.expanded_folders.erase(rel_path)) tab.expanded_folders.insert(rel_path);
    ++tab.generation;
}

void open_folder(FolderView& tab, const std::string& rel_path) {
    // The generation rises only if the folder was closed before, so repeating the key does not
    // rebuild the rows.
    if (tab.expanded_folders.insert(rel_path).second) ++tab.generation;
}

void close_folder(FolderView& tab, const std::string& rel_path) {
    if (tab.expanded_folders.erase(rel_path)) ++tab.generation;
}

void expand_all_folders(FolderView& tab) {
    if (!tab.comparison) return;
    collect_folders(tab.comparison->root, false, tab.expanded_folders);
    ++tab.generation;
}

void collapse_all_folders(FolderView& tab) {
    tab.expanded_folders.clear();
    ++tab.generation;
}

// Returns the rows from the cache and rebuilds them when the generation or the filter has changed;
// this is why the filter buttons need not raise the generation. The vector is refilled in place,
// so a reference or index from before a change must not be used after it.
const std::vector<FolderListEntry>& folder_visible_rows(FolderView& tab) {
    FolderRowsCache& c = tab.rows_cache;
    if (c.generation != tab.generation || c.filter != tab.filter) {
        c.rows.clear();
        if (tab.comparison) visible_rows(tab.comparison->root, 0, tab.filter, tab.expanded_folders, c.rows);
        c.generation = tab.generation;
        c.filter = tab.filter;
    }
    return c.rows;
}

// Depends on the tree alone, so opening a folder or changing the filter does not count again.
const StatusCounts& folder_counts(FolderView& tab) {
    FolderCountsCache& c = tab.counts_cache;
    if (c.generation != tab.tree_generation) {
        c.counts = {};
        if (tab.comparison) count_by_status(tab.comparison->root, c.counts);
        c.generation = tab.tree_generation;
    }
    return c.counts;
}

// A file gives its own sizes at once, with 0 for a missing side. Folder sizes are collected once
// per tree and looked up by the node's address, so node must belong to the tree in tab.comparison;
// a copy would not be found and would give empty sizes.
SideSizes folder_row_sizes(FolderView& tab, const CompareNode& node) {
    if (!node.is_dir) return {node.left ? node.left->size : 0, node.right ? node.right->size : 0};
    FolderSizesCache& c = tab.sizes_cache;
    if (c.generation != tab.tree_generation) {
        c.sizes.clear();
        if (tab.comparison) collect_folder_sizes(tab.comparison->root, c.sizes);
        c.generation = tab.tree_generation;
    }
    const auto it = c.sizes.find(&node);
    return it == c.sizes.end() ? SideSizes{} : it->second;
}

// Gives no value when the item is not among the rows, as when its folder is closed or the filter
// hides it, even if the tree still has it.
std::optional<std::size_t> visible_row_of(FolderView& tab, const std::string& rel_path) {
    const auto& rows = folder_visible_rows(tab);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].node->rel_path == rel_path) return i;
    return std::nullopt;
}

// The expander comes first and leaves the selection alone. Then Shift selects a range, Ctrl adds
// or removes one row, and a plain click selects just the row. If both keys are held, Shift wins.
void apply_row_click(FolderView& tab, const RowClick& click) {
    const auto& rows = folder_visible_rows(tab);
    if (click.row >= rows.size()) return;
    const std::string path = rows[click.row].node->rel_path;
    if (click.on_expander) {
        toggle_folder(tab, path);
        return;
    }
    if (click.shift) {
        // Without a visible anchor the range is the clicked row alone. The anchor does not move,
        // so further Shift clicks start from the same row: with the anchor at 2, a click on 5
        // selects 2 to 5, and one on 1 then selects 1 to 2.
        std::size_t from = click.row;
        if (tab.selection_anchor)
            if (auto a = visible_row_of(tab, *tab.selection_anchor)) from = *a;
        const auto& now = folder_visible_rows(tab);
        tab.selection.clear();
        for (std::size_t i = std::min(from, click.row); i <= std::max(from, click.row); ++i)
            tab.selection.insert(now[i].node->rel_path);
        return;
    }
    if (click.ctrl) {
        if (!tab.selection.erase(path)) tab.selection.insert(path);
        // The anchor moves here even if the click took the row out of the selection.
        tab.selection_anchor = path;
        return;
    }
    tab.selection = {path};
    tab.selection_anchor = path;
}

void apply_row_right_click(FolderView& tab, std::size_t row) {
    const auto& rows = folder_visible_rows(tab);
    if (row >= rows.size()) return;
    const std::string& path = rows[row].node->rel_path;
    // A click inside the selection keeps all of it, so the menu acts on every selected item;
    // elsewhere the row becomes the whole selection.
    if (tab.selection.count(path)) return;
    tab.selection = {path};
    tab.selection_anchor = path;
}

const char* row_action_label(RowAction action, bool is_dir) {
    switch (action) {
        case RowAction::Open: return is_dir ? "Abrir ou fechar pasta" : "Abrir comparação";
        case RowAction::CopyToRight: return "Copiar para a direita";
        case RowAction::CopyToLeft: return "Copiar para a esquerda";
        case RowAction::DeleteLeft: return "Excluir na esquerda";
        case RowAction::DeleteRight: return "Excluir na direita";
        case RowAction::DeleteBoth: return "Excluir nos dois lados";
        case RowAction::CopyRelativePath: return "Copiar caminho relativo";
    }
    return "";
}

// Only opening uses rel_path. Copying and deleting take the selection, which the right click has
// made to include the row.
void dispatch_row_action(FolderView& tab, std::vector<AppAction>& actions, const std::string& rel_path,
                         RowAction action) {
    switch (action) {
        case RowAction::Open: open_item(tab, actions, rel_path); break;
        case RowAction::CopyToRight: copy_selection(tab, true); break;
        case RowAction::CopyToLeft: copy_selection(tab, false); break;
        case RowAction::DeleteLeft: delete_selection(tab, true, false); break;
        case RowAction::DeleteRight: delete_selection(tab, false, true); break;
        case RowAction::DeleteBoth: delete_selection(tab, true, true); break;
        case RowAction::CopyRelativePath: break;
    }
}

void select_all_visible(FolderView& tab) {
    tab.selection.clear();
    // Rows that are not listed, such as those in closed folders, are left out. The position given
    // to insert is only a hint for speed; the set keeps its own order.
    for (const FolderListEntry& row : folder_visible_rows(tab)) tab.selection.insert(tab.selection.end(), row.node->rel_path);
}

// Moves the selection by one row and stops at the ends: from row 9 of 10 down gives min(10, 9) =
// 9. If the anchor is missing or hidden, either direction goes to the first row.
void move_anchor(FolderView& tab, bool down) {
    const auto& rows = folder_visible_rows(tab);
    if (rows.empty()) return;
    std::size_t target = 0;
    if (tab.selection_anchor) {
        if (auto at = visible_row_of(tab, *tab.selection_anchor)) {
            if (down)
                target = std::min(*at + 1, rows.size() - 1);
            else
                target = *at == 0 ? 0 : *at - 1;
        }
    }
    const std::string path = rows[target].node->rel_path;
    tab.selection = {path};
    tab.selection_anchor = path;
    // Taken up by folder_rows_area when it next draws the rows.
    tab.scroll_to_anchor = true;
}

void open_anchor_folder(FolderView& tab) {
    if (!tab.selection_anchor) return;
    const auto at = visible_row_of(tab, *tab.selection_anchor);
    if (!at || !folder_visible_rows(tab)[*at].node->is_dir) return;
    open_folder(tab, *tab.selection_anchor);
}

// No check for a folder is needed, since the path of a file is not expected among the open folders
// and erasing a missing path changes nothing.
void close_anchor_folder(FolderView& tab) {
    if (tab.selection_anchor) close_folder(tab, *tab.selection_anchor);
}

// Splits the width into two equal sides around a status column of 34. A width of 800 gives sides
// of 377, sizes of 90 and dates of 122, with the right side starting at 411. At 600 the sides are
// 277, sizes shrink to 70 and the date is hidden.
FolderColumns folder_columns(float list_width) {
    FolderColumns c;
    c.side = std::max((list_width - 12.0f - 34.0f) / 2.0f, 1.0f);
    c.status = 34.0f;
    c.size = c.side > 360.0f ? 90.0f : 70.0f;
    c.date = c.side > 420.0f ? 140.0f : (c.side > 330.0f ? 122.0f : 0.0f);
    c.right_start = c.side + 34.0f;
    return c;
}

// Looks for the dot only in the last part of the path, so dots in folder names do not count.
// "out/Lista.HTM" gives "html"; "lista" and ".html" give "txt", because a leading dot does not
// start an extension.
std::string report_format_key(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || name == "..") return "txt";
    std::string ext = name.substr(dot + 1);
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ext == "htm") ext = "html";
    return ext;
}

void save_folder_report(FolderView& tab, const std::string& path) {
    if (!tab.comparison) return;
    // Only the differences filter limits the report; the other two filters both pass false.
    const std::string bytes =
        write_folder_report(*tab.comparison, report_format_key(path), tab.filter == FolderFilter::Differences);
    auto saved = save_file_atomic(path, bytes);
    if (saved.ok())
        push_log_line(tab.log, fmt::format("Relatório salvo em {}", path));
    else
        push_log_line(tab.log, fmt::format("Não foi possível salvar o relatório: {}", describe_io_error(saved.error())));
}

std::string folder_status_text(const StatusCounts& counts, std::size_t selected) {
    return fmt::format("{} iguais · {} diferentes · {} só à esquerda · {} só à direita · {} selecionado(s)", counts.same,
                       counts.different, counts.left_only, counts.right_only, selected);
}

}  // namespace miravel
