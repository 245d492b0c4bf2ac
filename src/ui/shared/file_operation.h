#pragma once
// From a parked plan to its outcome, for every folder tab that copies and
// deletes: the confirmation text and dialog, the run on a worker, the
// progress banner and the lines the outcome leaves in the log.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fileops.h"
#include "platform/gui_context.h"
#include "ui/shared/folder_shared.h"
#include "ui/core/job_bodies.h"
#include "ui/core/theme.h"

namespace miravel {

// Operations listed in a confirmation; the rest are counted.
inline constexpr std::size_t kListedOperations = 200;

// One line of the confirmation text.
struct SummaryLine {
    enum class Style : std::uint8_t { Plain, Warning, Notice, Space, Operation, Weak };
    Style style = Style::Plain;
    std::string text;
};

// The confirmation text of a plan: the counts, the trash line, the read
// errors, a space, the first 200 operations, and how many more.
std::vector<SummaryLine> plan_summary_lines(const std::vector<PlanOp>& ops,
                                            const std::vector<std::string>& read_errors, bool use_trash);
// Draws that text with the warning (slot 12) and notice (slot 24) colours.
void plan_summary_panel(Color warning, Color notice, const std::vector<PlanOp>& ops,
                        const std::vector<std::string>& read_errors, bool use_trash);
void op_summary_body(const Palette& palette, const PendingOperation& pending, bool use_trash);

// The confirmation dialog while `pending` is present. The first button
// gives the plan's operations and takes `pending` out; the second button,
// Escape or the backdrop drop it.
std::optional<std::vector<PlanOp>> confirmation_dialog(GuiContext& gui, const Palette& palette, bool use_trash,
                                                       std::optional<PendingOperation>& pending,
                                                       const std::string& confirm_label);

// Starts the run in `slot` unless one is there already; `op_total` becomes
// the number of operations. False when refused.
bool start_file_operations(std::optional<FileOperationsSlot>& slot, GuiContext& gui, std::vector<PlanOp> ops,
                           bool use_trash, std::uint64_t& op_total);

// One look at the run: nothing while it goes on; at its end the lines to
// log (without times), `lost_line` when the worker ended without a word.
std::optional<std::vector<std::string>> poll_file_operations(std::optional<FileOperationsSlot>& slot,
                                                             GuiContext& gui, std::string_view lost_line);

// "{} operação(ões) concluída(s)[ antes da interrupção]", "ERRO: …" per
// error, "Pasta mantida porque ainda tem itens: …" per note.
std::vector<std::string> plan_outcome_lines(const PlanOutcome& outcome);

// A full-width banner in slot 7 on a fill: slot 25 for a file operation,
// slot 10 for a folder scan.
void folder_banner(const Palette& palette, std::size_t fill_slot, std::string_view text);
// "Gravando: {} de {} operações…" with the running job's counter.
std::string file_operation_banner_text(const FileOperationsSlot& slot, std::uint64_t op_total);

}  // namespace miravel
