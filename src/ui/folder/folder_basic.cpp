/*
 * Runs a folder comparison as a job whose slot, result and outcome line belong to the caller.
 * restart_folder_compare fills the slot, and poll_folder_compare, called repeatedly, stores the
 * tree and its summary once the job has ended. Until then folder_outcome shows the running count
 * in place of the last outcome.
 */
#include "ui/folder/folder_basic.h"

#include <fmt/format.h>

#include "engine/errortext.h"
#include "engine/folder_tree.h"
#include "ui/shell/job_bodies.h"

namespace miravel {

void restart_folder_compare(std::optional<FolderCompareSlot>& job, GuiContext& gui, FolderCompareInputs in) {
    restart_job(job, gui, Replaced::Cancel,
                [in = std::move(in)](JobControl& control, std::atomic<std::uint64_t>& ops) {
                    return folder_compare_job(in, control, ops);
                });
}

void poll_folder_compare(std::optional<FolderCompareSlot>& job, GuiContext& gui,
                         std::optional<FolderComparison>& result, BasicOutcome& outcome) {
    auto end = poll_job_slot(job, gui);
    if (!end) return;
    // This state is tested before message is read. On either failure result keeps the tree it had
    // and only outcome changes.
    if (end->state == JobState::Disconnected) {
        outcome = {"A comparação falhou inesperadamente.", true};
        return;
    }
    if (!end->message->ok()) {
        outcome = {end->message->error(), true};
        return;
    }
    result = std::move(*end->message).value();
    StatusCounts counts;
    for (const CompareNode& child : result->root.children) count_by_status(child, counts);
    outcome = {fmt::format("{} iguais, {} diferentes, {} só na esquerda, {} só na direita, {} erros.",
                           format_count(counts.same), format_count(counts.different), format_count(counts.left_only),
                           format_count(counts.right_only), format_count(counts.errors)),
               false};
}

BasicOutcome folder_outcome(const std::optional<FolderCompareSlot>& job, const BasicOutcome& outcome) {
    // With no job in the slot the last outcome stands unchanged.
    if (!job) return outcome;
    return {fmt::format("Comparando… {} itens vistos.", format_count(job->control->count.load())), false};
}

}  // namespace miravel
