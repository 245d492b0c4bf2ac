/*
 * Holds the logic of the synchronisation tab apart from its drawing. A comparison arrives through
 * poll_sync_jobs, rebuild_sync_plan turns it into operations for the chosen mode, and ticking rows
 * only edits a set of excluded keys and its running totals. request_sync copies what is left for
 * the confirmation, and the end of a file run leads back to a new comparison. Plan, excluded set
 * and totals must change together, or the banner and the buttons disagree with the rows.
 */
#include <fmt/format.h>

#include "engine/errortext.h"
#include "engine/fileops.h"
#include "engine/folder_tree.h"
#include "engine/plan.h"
#include "settings/config_store.h"
#include "ui/shared/file_operation.h"
#include "ui/core/log_lines.h"
#include "ui/core/sessions.h"
#include "ui/sync/sync.h"

namespace miravel {

// opened_session is declared before the other members and so is filled first. The rest must read
// from it, because the parameter has been moved from by then.
SyncView::SyncView(Session session)
    : opened_session(std::move(session)),
      left(session_slot(opened_session, 0)),
      right(session_slot(opened_session, 1)),
      options(opened_session.folder.value_or(Options{})),
      mode(opened_session.sync_mode.value_or(SyncMode::UpdateRight)) {}

std::string SyncView::title() const { return named_view_title(*session(), "Sincronizar"); }

std::optional<Session> SyncView::session() const {
    // Starting from the opened session keeps the fields that this tab does not edit.
    Session s = opened_session;
    s.paths = {left, right};
    s.folder = options;
    s.sync_mode = mode;
    return s;
}

const std::vector<SyncMode>& sync_mode_order() {
    static const std::vector<SyncMode> order = {SyncMode::UpdateRight, SyncMode::UpdateLeft, SyncMode::UpdateBoth,
                                                SyncMode::MirrorRight, SyncMode::MirrorLeft};
    return order;
}

const char* sync_mode_label(SyncMode mode) {
    switch (mode) {
        case SyncMode::UpdateLeft: return "Atualizar a esquerda";
        case SyncMode::UpdateRight: return "Atualizar a direita";
        case SyncMode::UpdateBoth: return "Atualizar os dois lados";
        case SyncMode::MirrorLeft: return "Espelhar para a esquerda";
        case SyncMode::MirrorRight: return "Espelhar para a direita";
    }
    // Reached only by a value outside the enumerators; the selector then shows an empty text.
    return "";
}

const char* sync_mode_description(SyncMode mode) {
    switch (mode) {
        case SyncMode::UpdateLeft:
            return "Copia da direita para a esquerda os arquivos mais novos e os exclusivos. Não apaga nada.";
        case SyncMode::UpdateRight:
            return "Copia da esquerda para a direita os arquivos mais novos e os exclusivos. Não apaga nada.";
        case SyncMode::UpdateBoth: return "Copia os arquivos mais novos e os exclusivos para o outro lado. Não apaga nada.";
        case SyncMode::MirrorLeft:
            return "Deixa a esquerda igual à direita: substitui os diferentes e APAGA o que só existe na esquerda.";
        case SyncMode::MirrorRight:
            return "Deixa a direita igual à esquerda: substitui os diferentes e APAGA o que só existe na direita.";
    }
    return "";
}

bool sync_mode_deletes(SyncMode mode) { return mode == SyncMode::MirrorLeft || mode == SyncMode::MirrorRight; }

FolderCompareMessage sync_compare_job(const FolderCompareInputs& in, JobControl& control,
                                      std::atomic<std::uint64_t>& ops_done) {
    // Synchronising a folder with itself or with one inside it would copy the
    // tree into itself or delete what it copies.
    if (!in.left.empty() && !in.right.empty() && is_same_or_inside(in.left, in.right))
        return make_err("Uma pasta está dentro da outra (ou são a mesma). Escolha pastas separadas para sincronizar.");
    return folder_compare_job(in, control, ops_done);
}

namespace {

// What one operation adds to the banner. Kinds other than the two copies and two deletions count
// as nothing, and deletions carry no bytes.
SyncTotals totals_of(const PlanOp& op) {
    SyncTotals t;
    if (op.kind == OpKind::CopyToRight || op.kind == OpKind::CopyToLeft) {
        t.copies = 1;
        t.copy_bytes = op.bytes;
    } else if (op.kind == OpKind::DeleteLeft || op.kind == OpKind::DeleteRight) {
        t.deletions = 1;
    }
    return t;
}

void add(SyncTotals& into, const SyncTotals& t) {
    into.copies += t.copies;
    into.copy_bytes += t.copy_bytes;
    into.deletions += t.deletions;
}

// The counters are unsigned, so only amounts that were added before may be taken away; anything
// else would wrap to a huge number.
void subtract(SyncTotals& from, const SyncTotals& t) {
    from.copies -= t.copies;
    from.copy_bytes -= t.copy_bytes;
    from.deletions -= t.deletions;
}

// Clears the plan with everything derived from it, because ticks or totals left from an older plan
// would describe rows that are gone.
void clear_plan(SyncView& tab) {
    tab.plan.clear();
    tab.read_errors.clear();
    tab.unticked.clear();
    tab.plan_totals = {};
    tab.unticked_totals = {};
}

}  // namespace

void start_sync_compare(SyncView& tab, GuiContext& gui) {
    tab.error.reset();
    tab.comparison.reset();
    // The old plan goes before the job starts, so nothing outdated can be ticked or run while the
    // folders are read.
    clear_plan(tab);
    restart_job(tab.compare_job, gui, Replaced::Cancel,
                [in = FolderCompareInputs{tab.left, tab.right, tab.options}](JobControl& control,
                                                                          std::atomic<std::uint64_t>& ops) {
                    return sync_compare_job(in, control, ops);
                });
}

void rebuild_sync_plan(SyncView& tab) {
    // Clearing comes before the early return, so a tab without a comparison ends up with an empty
    // plan.
    clear_plan(tab);
    if (!tab.comparison) return;
    Plan plan = build_sync_plan(*tab.comparison, tab.mode);
    tab.plan = std::move(plan.ops);
    tab.read_errors = std::move(plan.errors);
    // Summed once here, so that drawing a frame costs the same for ten operations as for a
    // million.
    for (const PlanOp& op : tab.plan) add(tab.plan_totals, totals_of(op));
}

void submit_sync_paths(SyncView& tab, ViewContext& ctx, GuiContext& gui) {
    // Only a file run blocks this; a comparison in progress is simply replaced.
    if (tab.file_job || tab.left.empty() || tab.right.empty()) return;
    remember_recent(ctx.config, *tab.session());
    ctx.actions.push_back(SaveConfig{});
    start_sync_compare(tab, gui);
}

void poll_sync_jobs(SyncView& tab, GuiContext& gui) {
    if (auto end = poll_job_slot(tab.compare_job, gui)) {
        // Tested first, because the other two branches read the message and a disconnected job is
        // not assumed to have one.
        if (end->state == JobState::Disconnected) {
            tab.error = "A comparação falhou inesperadamente.";
        } else if (!end->message->ok()) {
            tab.error = end->message->error();
        } else {
            tab.comparison = std::move(*end->message).value();
            rebuild_sync_plan(tab);
        }
    }
    if (auto lines = poll_file_operations(tab.file_job, gui, "ERRO: a sincronização falhou inesperadamente")) {
        for (const std::string& line : *lines) push_log_text(tab.log, line);
        // The run may have changed the disk, so the old plan no longer holds and the folders are
        // read again.
        start_sync_compare(tab, gui);
    }
}

// Path and kind identify an operation instead of its index, so two kinds of operation on one path
// can be ticked separately.
SyncOpKey sync_op_key(const PlanOp& op) { return {op.rel_path, op.kind}; }

bool sync_op_filter(const SyncView& tab, const PlanOp& op) { return tab.unticked.count(sync_op_key(op)) == 0; }

bool sync_op_ticked(const SyncView& tab, std::size_t index) {
    return index < tab.plan.size() && sync_op_filter(tab, tab.plan[index]);
}

// The totals move only when the set really changes, so repeating a call has no effect. Unticking a
// copy of 500 bytes adds one copy and 500 bytes to unticked_totals, and a plan of 3 copies and
// 1500 bytes then shows 2 and 1000.
void set_sync_op_ticked(SyncView& tab, std::size_t index, bool ticked) {
    if (index >= tab.plan.size()) return;
    const PlanOp& op = tab.plan[index];
    if (ticked) {
        if (tab.unticked.erase(sync_op_key(op))) subtract(tab.unticked_totals, totals_of(op));
    } else if (tab.unticked.insert(sync_op_key(op)).second) {
        add(tab.unticked_totals, totals_of(op));
    }
}

IncludedSyncOps included_sync_ops(const SyncView& tab) {
    IncludedSyncOps out;
    // The min keeps the unsigned difference from wrapping: 10 planned and 3 unticked reserve 7,
    // and a larger excluded set would reserve 0.
    out.ops.reserve(tab.plan.size() - std::min(tab.plan.size(), tab.unticked.size()));
    for (const PlanOp& op : tab.plan)
        if (sync_op_filter(tab, op)) out.ops.push_back(op);
    out.read_errors = tab.read_errors;
    return out;
}

SyncTotals sync_included_totals(const SyncView& tab) {
    SyncTotals t = tab.plan_totals;
    subtract(t, tab.unticked_totals);
    return t;
}

// Comparing sizes is enough as long as each excluded key belongs to exactly one operation of the
// plan. An empty plan gives false.
bool sync_has_ticked_op(const SyncView& tab) { return tab.unticked.size() < tab.plan.size(); }

std::string sync_preview_text(const SyncView& tab) {
    const SyncTotals t = sync_included_totals(tab);
    return fmt::format(
        "Prévia: copiar {} arquivo(s), {} bytes · excluir {} item(ns) · {} operação(ões) desmarcada(s). Nada foi "
        "alterado ainda.",
        t.copies, format_count(t.copy_bytes), t.deletions, tab.unticked.size());
}

void request_sync(SyncView& tab) {
    // Checked again here, whatever the button's state, since a plan must not be parked while a job
    // runs.
    if (tab.compare_job || tab.file_job) return;
    IncludedSyncOps included = included_sync_ops(tab);
    if (included.ops.empty()) return;
    // The request owns copies of the operations, so later changes to ticks or plan do not alter
    // what is being confirmed.
    tab.pending = PendingOperation{fmt::format("Sincronizar: {}", sync_mode_label(tab.mode)), std::move(included.ops),
                                   std::move(included.read_errors)};
}

namespace {

// Walks down one level at a time instead of searching the whole tree. For a/b/c.txt it enters a,
// then a/b, then finds the file; the slash test keeps it from entering a folder named a when the
// path begins with ab.
const CompareNode* find_node(const CompareNode& root, const std::string& rel) {
    const CompareNode* node = &root;
    while (node->rel_path != rel) {
        const CompareNode* next = nullptr;
        for (const CompareNode& child : node->children) {
            if (child.rel_path == rel ||
                (rel.size() > child.rel_path.size() && rel.compare(0, child.rel_path.size(), child.rel_path) == 0 &&
                 rel[child.rel_path.size()] == '/')) {
                next = &child;
                break;
            }
        }
        // No child leads towards the path, so it is not in the comparison.
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

}  // namespace

std::optional<Session> sync_pair_session(const SyncView& tab, const std::string& rel_path) {
    if (!tab.comparison) return std::nullopt;
    const CompareNode* node = find_node(tab.comparison->root, rel_path);
    if (!node) return std::nullopt;
    const std::string l = node->left ? resolve_node_path(*tab.comparison, *node, true) : std::string();
    const std::string r = node->right ? resolve_node_path(*tab.comparison, *node, false) : std::string();
    // The kind is worked out from the paths only when both sides exist. An item found on one side
    // opens as text, with the other path empty.
    const SessionKind kind = (!l.empty() && !r.empty()) ? session_from_paths({l, r}).kind : SessionKind::Text;
    Session s = session_for_kind(kind);
    if (s.paths.size() >= 2) {
        s.paths[0] = l;
        s.paths[1] = r;
    }
    return s;
}

}  // namespace miravel
