#include "ui/hex/hex.h"

#include <fmt/format.h>

#include "engine/errortext.h"
#include "engine/textfile.h"
#include "ui/shell/sessions.h"

namespace miravel {

HexView::HexView(Session session)
    : left_path(session_slot(session, 0)), right_path(session_slot(session, 1)), session_(std::move(session)) {}

std::string HexView::title() const { return session_title(session_); }

std::optional<Session> HexView::session() const {
    Session s = session_;
    s.kind = SessionKind::Hex;
    s.paths = {left_path, right_path};
    return s;
}

void HexView::ui(GuiContext& gui, ViewContext& ctx) {
    if (auto end = poll_job_slot(job, gui)) {
        if (end->state == JobState::Disconnected) {
            outcome = {"A comparação falhou inesperadamente.", true};
        } else if (!end->message->ok()) {
            outcome = {end->message->error(), true};
        } else {
            result = std::move(*end->message).value();
            outcome = {result->diff_count == 0
                           ? std::string("Os arquivos são idênticos.")
                           : fmt::format("{} posições diferentes em {} linhas de 16 bytes.",
                                         format_count(result->diff_count), format_count(result->diff_rows.size())),
                       false};
        }
    }
    basic_view_ui(ctx.palette, kind_label(SessionKind::Hex), {{"Esquerda:", left_path}, {"Direita:", right_path}},
                  job ? BasicOutcome{"Comparando…", false} : outcome);
}

void hex_start_compare(HexView& tab, GuiContext& gui) {
    tab.result.reset();
    tab.outcome = {};
    // The worker never reads the cancel flag: a replaced comparison runs to
    // its end and its message is discarded.
    restart_job(tab.job, gui, Replaced::LetRun,
                [left = tab.left_path, right = tab.right_path, align = tab.align](
                    JobControl& control, std::atomic<std::uint64_t>& files_read) -> Result<HexDiff> {
                    control.progress.total = 2;
                    control.progress.set_path(left);
                    auto a = read_file_limited(left, kBinaryCap);
                    if (!a) return make_err(a.error());
                    ++files_read;
                    control.progress.set_path(right);
                    auto b = read_file_limited(right, kBinaryCap);
                    if (!b) return make_err(b.error());
                    ++files_read;
                    return hex_diff(std::move(*a), std::move(*b), align);
                });
}

}  // namespace miravel
