/*
 * Keeps the state of the three-way folder merge tab and the rules for changing it, without drawing
 * anything. A comparison runs as a background job on copied inputs, and poll_merge_jobs, called
 * each frame, turns its end into items or an error. Decisions are edited in those items;
 * request_write checks the output and asks for confirmation, start_merge_write hands a copy of the
 * items to a second job, and its outcome ends in the log. The generation counter ties the cached
 * rows and counts to the current items, so code that replaces the items must bump it.
 */
#include <fmt/format.h>

#include "engine/errortext.h"
#include "platform/folder_ops.h"
#include "platform/path.h"
#include "settings/config_store.h"
#include "ui/dirmerge/dirmerge.h"
#include "ui/core/log_lines.h"
#include "ui/core/sessions.h"

namespace miravel {

// The fields read opened_session, not the parameter, which has been moved from by then;
// opened_session must therefore be declared before them in the class. Slots 0, 1 and 2 are left,
// base and right, the order session() writes back.
FolderMergeView::FolderMergeView(Session session)
    : opened_session(std::move(session)),
      left(session_slot(opened_session, 0)),
      base(session_slot(opened_session, 1)),
      right(session_slot(opened_session, 2)),
      output(opened_session.output),
      filter_text(opened_session.folder ? opened_session.folder->filters : "*.*") {}

// The dereference relies on session() returning a value in every case, as it does here.
std::string FolderMergeView::title() const { return named_view_title(*session(), "Mesclar"); }

// Starts from the session the tab was opened with and overwrites what the tab lets the user edit:
// the paths, the output and the masks.
std::optional<Session> FolderMergeView::session() const {
    Session s = opened_session;
    s.paths = {left, base, right};
    s.output = output;
    Options rules;
    rules.filters = filter_text;
    s.folder = rules;
    return s;
}

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// a state is added. The last return serves values outside the enum.
std::size_t merge_state_fill_slot(MergeState state) {
    switch (state) {
        case MergeState::Unchanged: return slot::kWindow;
        case MergeState::LeftChanged: return slot::kTealFaint;
        case MergeState::RightChanged: return slot::kMagentaFaint;
        case MergeState::BothSame: return slot::kBlueFaint;
        case MergeState::Mergeable: return slot::kAmberFaint;
        case MergeState::Conflict: return slot::kRedFaint;
    }
    return slot::kWindow;
}

// The strong counterpart of each faint fill in merge_state_fill_slot; keep the two in step.
std::size_t merge_state_label_slot(MergeState state) {
    switch (state) {
        case MergeState::Unchanged: return slot::kWeakText;
        case MergeState::LeftChanged: return slot::kTeal;
        case MergeState::RightChanged: return slot::kMagenta;
        case MergeState::BothSame: return slot::kBlue;
        case MergeState::Mergeable: return slot::kAmber;
        case MergeState::Conflict: return slot::kRed;
    }
    return slot::kWeakText;
}

void start_folder_merge_compare(FolderMergeView& tab, GuiContext& gui) {
    tab.error.reset();
    tab.items.reset();
    tab.decision_item.reset();
    // Makes the cached rows and counts stale at once; they hold positions in the items just
    // dropped.
    ++tab.generation;
    // The job owns copies of the paths and masks, so typing in the fields while it runs doesn't
    // affect it. An earlier comparison is cancelled, its result being of no more use.
    restart_job(tab.compare_job, gui, Replaced::Cancel,
                [in = FolderMergeInputs{tab.left, tab.base, tab.right, tab.filter_text}](
                    JobControl& control, std::atomic<std::uint64_t>& ops) { return folder_merge_job(in, control, ops); });
}

// Only raises the flags. The slots stay occupied, and the tab busy, until poll_merge_jobs sees the
// jobs end.
void stop_jobs(FolderMergeView& tab) {
    if (tab.compare_job) tab.compare_job->control->cancel = true;
    if (tab.write_job) tab.write_job->control->cancel = true;
}

void request_write(FolderMergeView& tab) {
    // A refused output is reported in the log and no dialog opens; otherwise the write waits for
    // merge_confirmation.
    auto checked = check_merge_output(tab.output, {tab.left, tab.base, tab.right});
    if (!checked) {
        push_log_line(tab.log, fmt::format("ERRO: {}", checked.error()));
        return;
    }
    tab.confirm_write = true;
}

void commit_paths(FolderMergeView& tab, ViewContext& ctx, GuiContext& gui) {
    // A comparison needs all three folders, so committing the first or second field does nothing
    // yet. During a write the items must stay.
    if (tab.write_job || tab.left.empty() || tab.base.empty() || tab.right.empty()) return;
    remember_recent(ctx.config, *tab.session());
    ctx.actions.push_back(SaveConfig{});
    start_folder_merge_compare(tab, gui);
}

// One summary line, then one line per error, all under the same time. With 12 written, 3 pending
// and an interruption, the summary ends in “3 pendente(s); interrompido”.
std::vector<std::string> merge_outcome_lines(const MergeWriteOutcome& outcome, std::string_view time) {
    std::vector<std::string> lines;
    lines.push_back(stamped_log_line(time, fmt::format("{} arquivo(s) gravado(s) na saída; {} pendente(s){}",
                                                       outcome.written, outcome.pending,
                                                       outcome.interrupted ? "; interrompido" : "")));
    for (const std::string& e : outcome.errors) lines.push_back(stamped_log_line(time, fmt::format("ERRO: {}", e)));
    return lines;
}

void poll_merge_jobs(FolderMergeView& tab, GuiContext& gui) {
    if (auto end = poll_job_slot(tab.compare_job, gui)) {
        // Bumped for failures too, so the cache is rebuilt for whatever state the tab is now in.
        ++tab.generation;
        // Tested first because a disconnected job left no message to read.
        if (end->state == JobState::Disconnected)
            tab.error = "A comparação falhou inesperadamente.";
        else if (!end->message->ok())
            tab.error = end->message->error();
        else
            tab.items = std::move(*end->message).value();
    }
    if (auto end = poll_job_slot(tab.write_job, gui)) {
        if (end->state == JobState::Disconnected) {
            // No outcome, so no time either: the line says only that it failed.
            tab.log.push_back("ERRO: a mesclagem falhou inesperadamente");
        } else {
            for (std::string& line : merge_outcome_lines(*end->message, clock_time_text()))
                tab.log.push_back(std::move(line));
        }
    }
}

void start_merge_write(FolderMergeView& tab, GuiContext& gui, bool use_trash) {
    // The items are copied: the tab goes on showing its own, and the worker never shares them. The
    // last field is the reverse of use_trash.
    FolderMergeWriteInputs in{tab.items.value_or(std::vector<MergeItem>{}), tab.output, !use_trash};
    tab.decision_item.reset();
    // Unlike a comparison, a write already running is not cancelled by a new one.
    restart_job(tab.write_job, gui, Replaced::LetRun,
                [in = std::move(in)](JobControl& control, std::atomic<std::uint64_t>& ops) {
                    return folder_merge_write_job(in, control, ops);
                });
}

namespace {

// Rebuilds rows and counts together when either the generation or the filter differs from the
// cached key; in other frames it costs two comparisons.
void refresh_cache(FolderMergeView& tab) {
    auto& c = tab.cache;
    if (c.generation == tab.generation && c.filter == tab.filter) return;
    c.generation = tab.generation;
    c.filter = tab.filter;
    c.visible.clear();
    // Cleared before the early return, so a tab without items gives an empty list and zero counts.
    c.counts = {};
    if (!tab.items) return;
    const auto& items = *tab.items;
    c.counts.items = items.size();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MergeItem& it = items[i];
        switch (it.state) {
            case MergeState::LeftChanged: ++c.counts.left_changed; break;
            case MergeState::RightChanged: ++c.counts.right_changed; break;
            case MergeState::Mergeable: ++c.counts.mergeable; break;
            case MergeState::Conflict: ++c.counts.conflicts; break;
            // Unchanged items and those changed alike on both sides appear only in the total.
            default: break;
        }
        // Pending goes by the decision, not the state, so a conflict the user has settled no
        // longer counts.
        if (it.decision == MergeDecision::Manual) ++c.counts.pending;
        const bool shown = tab.filter == MergeFilter::All ||
                           (tab.filter == MergeFilter::Changes && it.state != MergeState::Unchanged) ||
                           (tab.filter == MergeFilter::Conflicts && it.state == MergeState::Conflict);
        // Stores positions in the items, in their order. For the states Unchanged, BothSame,
        // Conflict, the Changes filter keeps 1 and 2, and Conflicts keeps 2.
        if (shown) c.visible.push_back(i);
    }
}

}  // namespace

// The reference is to the cache itself, and its contents change at the next refresh under a new
// key.
const std::vector<std::size_t>& visible_merge_items(FolderMergeView& tab) {
    refresh_cache(tab);
    return tab.cache.visible;
}

const MergeCounts& merge_counts(FolderMergeView& tab) {
    refresh_cache(tab);
    return tab.cache.counts;
}

std::string merge_summary_text(const MergeCounts& c) {
    return fmt::format("{} arquivo(s) · {} mudança(s) à esquerda · {} à direita · {} mesclável(is) · {} conflito(s) · "
                       "{} pendente(s)",
                       c.items, c.left_changed, c.right_changed, c.mergeable, c.conflicts, c.pending);
}

void set_merge_decision(FolderMergeView& tab, std::size_t index, MergeDecision decision) {
    if (!tab.items || index >= tab.items->size()) return;
    MergeDecision& d = (*tab.items)[index].decision;
    if (d == decision) return;
    // Only the pending count depends on decisions: a valid cache is
    // adjusted rather than rebuilt.
    if (tab.cache.generation == tab.generation) {
        // Going from Manual to UseLeft takes 3 pending to 2. With a stale cache nothing is
        // adjusted, as the next refresh recounts.
        if (d == MergeDecision::Manual) --tab.cache.counts.pending;
        if (decision == MergeDecision::Manual) ++tab.cache.counts.pending;
    }
    d = decision;
}

// A side is offered only if it has the file. An item with left and base but no right, and not
// mergeable, gets UseLeft, UseBase, Exclude and Manual.
std::vector<MergeDecision> offered_decisions(const MergeItem& item) {
    std::vector<MergeDecision> out;
    if (item.left) out.push_back(MergeDecision::UseLeft);
    if (item.base) out.push_back(MergeDecision::UseBase);
    if (item.right) out.push_back(MergeDecision::UseRight);
    if (item.state == MergeState::Mergeable) out.push_back(MergeDecision::MergeText);
    out.push_back(MergeDecision::Exclude);
    out.push_back(MergeDecision::Manual);
    return out;
}

// A side without the file becomes an empty path. The result goes to the item's relative path under
// the output folder, or nowhere yet if no output is set.
Session merge_item_text_session(const MergeItem& item, const std::string& output) {
    Session s = session_for_kind(SessionKind::TextMerge);
    s.paths = {item.left.value_or(""), item.base.value_or(""), item.right.value_or("")};
    s.output = output.empty() ? std::string() : path_join(output, item.rel_path);
    return s;
}

MergeWriteSummary merge_write_summary(const FolderMergeView& tab, bool use_trash) {
    MergeWriteSummary s;
    if (tab.items) {
        s.items = tab.items->size();
        // Counted from the items, since the tab is const here and the cache can't be refreshed.
        for (const MergeItem& it : *tab.items)
            if (it.decision == MergeDecision::Manual) ++s.manual;
    }
    // A folder that is missing or cannot be opened counts as empty; one whose
    // listing fails part-way holds something.
    if (!tab.output.empty())
        if (auto empty = folder_is_empty(tab.output)) s.output_not_empty = !*empty;
    s.output = tab.output;
    s.use_trash = use_trash;
    return s;
}

std::vector<MergeWriteLine> merge_output_lines(const MergeWriteSummary& s) {
    std::vector<MergeWriteLine> lines;
    lines.push_back({fmt::format("Saída: {}", s.output)});
    // Manual items are a subset of all items, so the unsigned difference can't wrap: 10 items with
    // 3 undecided give 7 and 3.
    lines.push_back({fmt::format("{} arquivo(s) serão processados. {} sem decisão ficarão de fora.", s.items - s.manual,
                                 s.manual)});
    // Replacement, removal and the trash matter only if the output already holds something.
    if (s.output_not_empty) {
        lines.push_back({"A pasta de saída não está vazia: arquivos com o mesmo caminho serão substituídos, e os "
                         "marcados como “não incluir” serão removidos dela.",
                         true});
        lines.push_back({s.use_trash ? "As versões antigas vão para a Lixeira."
                                     : "A Lixeira está desativada: não será possível recuperar."});
    }
    return lines;
}

}  // namespace miravel
