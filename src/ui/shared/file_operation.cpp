/*
 * Carries a plan of file operations from its summary to its outcome. The confirmation dialog shows
 * the summary and hands over the operations once accepted; the start function gives them to a job
 * kept in the caller's slot, and polling turns the job's end into lines of text and empties the
 * slot. An occupied slot means that a job is under way, which is what stops a second one from
 * starting. The banner functions show the progress meanwhile.
 */
#include "ui/shared/file_operation.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>

#include "ui/core/fonts.h"
#include "ui/core/modal_dialog.h"
#include "ui/widgets/widget_paint.h"
#include "ui/widgets/widgets.h"
#include "ui/core/toolkit_text.h"

namespace miravel {

namespace {

void text_line(std::string_view s) { plain_text(s); }

}  // namespace

// The counts cover the whole plan, while the listing at the end stops at kListedOperations. A copy
// that replaces a file is counted twice: 3 copies to the right, 1 of them replacing, give a line
// with 3 and another with 1.
std::vector<SummaryLine> plan_summary_lines(const std::vector<PlanOp>& ops,
                                            const std::vector<std::string>& read_errors, bool use_trash) {
    std::uint64_t to_right = 0, to_left = 0, replaced = 0, del_left = 0, del_right = 0, mkdirs = 0;
    for (const PlanOp& op : ops) {
        switch (op.kind) {
            case OpKind::CopyToRight: ++to_right; break;
            case OpKind::CopyToLeft: ++to_left; break;
            case OpKind::DeleteLeft: ++del_left; break;
            case OpKind::DeleteRight: ++del_right; break;
            case OpKind::MkdirRight:
            case OpKind::MkdirLeft: ++mkdirs; break;
        }
        // The flag is also set on deleting a file present on both sides;
        // only a copy replaces anything.
        const bool copy = op.kind == OpKind::CopyToRight || op.kind == OpKind::CopyToLeft;
        if (copy && op.replaces) ++replaced;
    }
    std::vector<SummaryLine> lines;
    auto count = [&](std::uint64_t n, const char* what) {
        // A zero count adds no line, so the summary names just what will happen.
        if (n) lines.push_back({SummaryLine::Style::Plain, fmt::format("• {} {}", n, what)});
    };
    count(to_right, "arquivo(s) copiados para a direita");
    count(to_left, "arquivo(s) copiados para a esquerda");
    count(replaced, "arquivo(s) existentes serão SUBSTITUÍDOS");
    count(del_left, "item(ns) EXCLUÍDOS na esquerda");
    count(del_right, "item(ns) EXCLUÍDOS na direita");
    count(mkdirs, "pasta(s) vazias criadas");
    // What becomes of the old files matters when something is replaced or deleted; a plan of new
    // copies and folders gets neither line.
    if (replaced || del_left || del_right) {
        if (use_trash)
            lines.push_back({SummaryLine::Style::Plain, "O que for substituído ou excluído vai para a Lixeira."});
        else
            lines.push_back({SummaryLine::Style::Warning,
                             "A Lixeira está desativada nas Opções: não será possível recuperar."});
    }
    if (!read_errors.empty())
        lines.push_back({SummaryLine::Style::Notice,
                         fmt::format("{} trecho(s) com erro de leitura serão ignorados.", read_errors.size())});
    lines.push_back({SummaryLine::Style::Space, {}});
    // With 5 operations more than kListedOperations, the first kListedOperations are listed and
    // the last line says 5 more.
    const std::size_t listed = std::min(ops.size(), kListedOperations);
    for (std::size_t i = 0; i < listed; ++i) {
        const PlanOp& op = ops[i];
        std::string line = op_kind_label(op.kind);
        line += "  ";
        line += op.rel_path;
        if (op.is_dir) line += '/';
        lines.push_back({SummaryLine::Style::Operation, std::move(line)});
    }
    if (ops.size() > kListedOperations)
        lines.push_back({SummaryLine::Style::Weak, fmt::format("… e mais {} operações", ops.size() - kListedOperations)});
    return lines;
}

// Builds the lines anew at each call and draws them in order. Each case pops the colour or font it
// pushed, so no style leaks into the next line or the caller's window.
void plan_summary_panel(Color warning, Color notice, const std::vector<PlanOp>& ops,
                        const std::vector<std::string>& read_errors, bool use_trash) {
    for (const SummaryLine& line : plan_summary_lines(ops, read_errors, use_trash)) {
        switch (line.style) {
            case SummaryLine::Style::Plain: text_line(line.text); break;
            case SummaryLine::Style::Warning:
            case SummaryLine::Style::Notice:
                ImGui::PushStyleColor(ImGuiCol_Text, (line.style == SummaryLine::Style::Warning ? warning : notice).vec4());
                text_line(line.text);
                ImGui::PopStyleColor();
                break;
            case SummaryLine::Style::Space: ImGui::Dummy(ImVec2(1, 6)); break;
            case SummaryLine::Style::Operation:
                ImGui::PushFont(font_for(TextStyle::Monospace));
                text_line(line.text);
                ImGui::PopFont();
                break;
            case SummaryLine::Style::Weak:
                ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
                text_line(line.text);
                ImGui::PopStyleColor();
                break;
        }
    }
}

void op_summary_body(const Palette& palette, const PendingOperation& pending, bool use_trash) {
    plan_summary_panel(palette[12], palette[24], pending.ops, pending.read_errors, use_trash);
}

// Meant to be called in each frame while something is pending. Nothing is returned when there is
// no pending operation, no answer yet, or a refusal; the caller can tell a refusal by pending
// having become empty. An accepted empty plan still returns a vector, an empty one.
std::optional<std::vector<PlanOp>> confirmation_dialog(GuiContext& gui, const Palette& palette, bool use_trash,
                                                       std::optional<PendingOperation>& pending,
                                                       const std::string& confirm_label) {
    if (!pending) return std::nullopt;
    const std::vector<std::string> buttons = {confirm_label, "Cancelar"};
    const PendingOperation& shown = *pending;
    const auto answer = modal_dialog(gui, shown.heading, buttons, [&] { op_summary_body(palette, shown, use_trash); });
    if (!answer) return std::nullopt;
    // Either answer empties pending, so the question isn't asked again in the next frame. The
    // reference shown must not be used from here on.
    PendingOperation taken = std::move(*pending);
    pending.reset();
    // Answer 0 is the confirm button, the first in the list; any other index discards the
    // operations.
    if (*answer != 0) return std::nullopt;
    return std::move(taken.ops);
}

// When a job already holds the slot it returns false, the operations passed in are dropped and
// op_total keeps the running job's count.
bool start_file_operations(std::optional<FileOperationsSlot>& slot, GuiContext& gui, std::vector<PlanOp> ops,
                           bool use_trash, std::uint64_t& op_total) {
    if (slot) return false;
    // Taken before the move below, which leaves the vector without its contents.
    op_total = ops.size();
    // The job receives the opposite of use_trash: false when the Trash is in use.
    FileOperationsInputs in{std::move(ops), !use_trash};
    // The job owns its inputs, moved into the lambda, so it doesn't depend on anything local to
    // this call.
    slot.emplace(spawn_job<FileOperationsMessage>(
        gui, [in = std::move(in)](JobControl& control, std::atomic<std::uint64_t>& done) {
            return file_operations_job(in, control, done);
        }));
    return true;
}

// Returns the outcome once: while the job is pending the slot stays and nothing comes back, and
// the call that sees its end empties the slot, so later calls return nothing and a new job may
// start.
std::optional<std::vector<std::string>> poll_file_operations(std::optional<FileOperationsSlot>& slot,
                                                             GuiContext& gui, std::string_view lost_line) {
    if (!slot) return std::nullopt;
    JobPoll<FileOperationsMessage> poll = poll_file_operations_job(*slot, gui);
    if (poll.state == JobState::Pending) return std::nullopt;
    slot.reset();
    // A job that ended without a message has no outcome to describe, so the caller's own line
    // stands in for it.
    if (poll.state == JobState::Disconnected) return std::vector<std::string>{std::string(lost_line)};
    return plan_outcome_lines(*poll.message);
}

// The first line is present even when nothing was done. With 3 done and the job cancelled, it says
// that 3 were completed before the interruption; errors come next, then the folders that were
// kept.
std::vector<std::string> plan_outcome_lines(const PlanOutcome& outcome) {
    std::vector<std::string> lines;
    lines.push_back(fmt::format("{} operação(ões) concluída(s){}", outcome.done,
                                outcome.cancelled ? " antes da interrupção" : ""));
    for (const std::string& e : outcome.errors) lines.push_back("ERRO: " + e);
    for (const std::string& n : outcome.notes) lines.push_back("Pasta mantida porque ainda tem itens: " + n);
    return lines;
}

void folder_banner(const Palette& palette, std::size_t fill_slot, std::string_view text) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // The fill must lie under the text, but its height is known only after the text has been
    // wrapped. The text is therefore drawn first into channel 1, the fill afterwards into channel
    // 0, and the merge puts channel 0 beneath. ImGui's draw list can't nest splits, so nothing
    // drawn in between may split it again.
    painter->ChannelsSplit(2);
    painter->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(min.x + 10.0f, min.y + 5.0f));
    ImGui::BeginGroup();
    wrapped_label(text, ImGui::GetFont(), ImGui::GetFontSize(), palette[7], std::max(width - 20.0f, 1.0f));
    ImGui::EndGroup();
    // The 5 pixels above the text and 5 below: a text 18 high gives a banner 28 high.
    const float height = ImGui::GetItemRectSize().y + 10.0f;
    painter->ChannelsSetCurrent(0);
    painter->AddRectFilled(min, ImVec2(min.x + width, min.y + height), palette.u32(fill_slot));
    painter->ChannelsMerge();
    ImGui::SetCursorScreenPos(ImVec2(min.x, min.y + height));
    // ImGui extends a window's contents by items, not by moving the cursor, so an item without
    // height closes the banner.
    ImGui::Dummy(ImVec2(1.0f, 0.0f));
}

// The count is read atomically because the job advances it while the interface draws; it is the
// value at this instant.
std::string file_operation_banner_text(const FileOperationsSlot& slot, std::uint64_t op_total) {
    return fmt::format("Gravando: {} de {} operações…", slot.ops_done->load(), op_total);
}

}  // namespace miravel
