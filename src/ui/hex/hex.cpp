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
    if (job) {
        JobPoll<Result<HexDiff>> poll = poll_job(*job, gui);
        if (poll.state != JobState::Pending) job.reset();
        if (poll.state == JobState::Disconnected) {
            outcome = {"A comparação falhou inesperadamente.", true};
        } else if (poll.state == JobState::Ready) {
            if (!poll.message->ok()) {
                outcome = {poll.message->error(), true};
            } else {
                result = std::move(*poll.message).value();
                outcome = {result->diff_count == 0
                               ? std::string("Os arquivos são idênticos.")
                               : fmt::format("{} posições diferentes em {} linhas de 16 bytes.",
                                             format_count(result->diff_count), format_count(result->diff_rows.size())),
                           false};
            }
        }
    }
    basic_view_ui(ctx.palette, kind_label(SessionKind::Hex), {{"Esquerda:", left_path}, {"Direita:", right_path}},
                  job ? BasicOutcome{"Comparando…", false} : outcome);
}

void hex_start_compare(HexView& tab, GuiContext& gui) {
    tab.result.reset();
    tab.outcome = {};
    tab.job = spawn_job<Result<HexDiff>>(
        gui, [left = tab.left_path, right = tab.right_path, align = tab.align](
                 JobControl&, std::atomic<std::uint64_t>&) -> Result<HexDiff> {
            auto a = read_file_limited(left, kBinaryCap);
            if (!a) return make_err(a.error());
            auto b = read_file_limited(right, kBinaryCap);
            if (!b) return make_err(b.error());
            return hex_diff(std::move(*a), std::move(*b), align);
        });
}

}  // namespace miravel
