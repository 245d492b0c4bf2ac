// The confirmation text of a plan and the log lines of its outcome.

#include "ui/shared/file_operation.h"

#include <gtest/gtest.h>

namespace miravel {
namespace {

// Checks the two text builders for a file plan: plan_summary_lines turns the operations into
// styled lines for the confirmation, and plan_outcome_lines turns the result of a run into plain
// log strings. Plans are made in memory with the op helper, and the texts helper strips the styles
// so that a whole summary can be compared as one list. The expected strings are the Portuguese
// wording shown to the user, compared exactly, so a change of wording, spacing or line order has
// to be made here too.
PlanOp op(OpKind kind, std::string rel, bool replaces = false, bool is_dir = false) {
    PlanOp o;
    o.kind = kind;
    o.rel_path = std::move(rel);
    o.replaces = replaces;
    o.is_dir = is_dir;
    return o;
}

std::vector<std::string> texts(const std::vector<SummaryLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
}

TEST(PlanSummary, CountsTrashLineSpaceAndOperationsInOrder) {
    // Three copies, one of them replacing, and two deletions, one of them a folder, give the
    // counts 3, 1 and 2. The file b.txt is counted twice, as a copy and as a replacement.
    const std::vector<PlanOp> ops = {op(OpKind::CopyToRight, "a.txt"), op(OpKind::CopyToRight, "b.txt", true),
                                     op(OpKind::CopyToRight, "c/d.txt"), op(OpKind::DeleteRight, "x"),
                                     op(OpKind::DeleteRight, "pasta", false, true)};
    const auto lines = plan_summary_lines(ops, {}, true);
    // The order is fixed: counts, the trash line, an empty spacer, then the operations as the plan
    // lists them. A folder gets a trailing slash, as in "pasta/".
    EXPECT_EQ(texts(lines), (std::vector<std::string>{
                                "• 3 arquivo(s) copiados para a direita", "• 1 arquivo(s) existentes serão SUBSTITUÍDOS",
                                "• 2 item(ns) EXCLUÍDOS na direita", "O que for substituído ou excluído vai para a Lixeira.",
                                "", "copiar →  a.txt", "copiar →  b.txt", "copiar →  c/d.txt", "excluir na direita  x",
                                "excluir na direita  pasta/"}));
    // Three count lines come first here, which puts the trash line at index 3 and the spacer at 4.
    EXPECT_EQ(lines[3].style, SummaryLine::Style::Plain);
    EXPECT_EQ(lines[4].style, SummaryLine::Style::Space);

    // Without the trash the warning takes the line's place.
    const auto off = plan_summary_lines(ops, {"sub: negado"}, false);
    EXPECT_EQ(off[3].text, "A Lixeira está desativada nas Opções: não será possível recuperar.");
    EXPECT_EQ(off[3].style, SummaryLine::Style::Warning);
    // The read errors are summed up in one line between the trash line and the spacer, so index 4
    // is no longer the spacer.
    EXPECT_EQ(off[4].text, "1 trecho(s) com erro de leitura serão ignorados.");
    EXPECT_EQ(off[4].style, SummaryLine::Style::Notice);
}

TEST(PlanSummary, NewFilesAndFoldersOnlyNeedNoTrashLine) {
    // Nothing is replaced or deleted, so the result must be the same with the trash on or off.
    const std::vector<PlanOp> ops = {op(OpKind::MkdirLeft, "nova", false, true), op(OpKind::CopyToLeft, "nova/a")};
    for (bool trash : {true, false})
        EXPECT_EQ(texts(plan_summary_lines(ops, {}, trash)),
                  (std::vector<std::string>{"• 1 arquivo(s) copiados para a esquerda", "• 1 pasta(s) vazias criadas", "",
                                            "← criar pasta  nova/", "← copiar  nova/a"}));
}

// The plan builders set the replaces flag on every file present on both
// sides, deletions included; only copies replace anything.
TEST(PlanSummary, ReplacementsAreCountedForCopiesOnly) {
    // Both cases that use this line have exactly two replacing copies. The deletion case carries
    // the flag on four operations and still expects no such line.
    const std::string replace_line = "• 2 arquivo(s) existentes serão SUBSTITUÍDOS";
    struct Case {
        const char* name;
        std::vector<PlanOp> ops;
        std::vector<std::string> counts;  // the lines before the trash line
    } cases[] = {
        {"delete on both sides",
         {op(OpKind::DeleteLeft, "a", true), op(OpKind::DeleteLeft, "b", true), op(OpKind::DeleteRight, "a", true),
          op(OpKind::DeleteRight, "b", true)},
         {"• 2 item(ns) EXCLUÍDOS na esquerda", "• 2 item(ns) EXCLUÍDOS na direita"}},
        {"copy over existing files",
         {op(OpKind::CopyToLeft, "a", true), op(OpKind::CopyToLeft, "b", true), op(OpKind::CopyToLeft, "c")},
         {"• 3 arquivo(s) copiados para a esquerda", replace_line}},
        {"mirror: copies and a deletion",
         {op(OpKind::CopyToRight, "a", true), op(OpKind::DeleteRight, "b", true), op(OpKind::CopyToRight, "c", true)},
         {"• 2 arquivo(s) copiados para a direita", replace_line, "• 1 item(ns) EXCLUÍDOS na direita"}},
    };
    for (const Case& c : cases) {
        auto lines = texts(plan_summary_lines(c.ops, {}, true));
        // Needs at least one line beyond the counts, because the slice and the index below would
        // otherwise run past the end.
        ASSERT_GT(lines.size(), c.counts.size()) << c.name;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.counts.size()), c.counts) << c.name;
        // Finding the trash line straight after the expected counts also proves that no further
        // count line slipped in.
        EXPECT_EQ(lines[c.counts.size()], "O que for substituído ou excluído vai para a Lixeira.") << c.name;
    }
}

TEST(PlanSummary, ListsAtMostTwoHundredOperations) {
    // Exactly 200 operations still fit, so the last line is an operation and not the "e mais"
    // line.
    std::vector<PlanOp> ops(200, op(OpKind::DeleteLeft, "f"));
    auto lines = plan_summary_lines(ops, {}, true);
    EXPECT_EQ(lines.back().text, "excluir na esquerda  f");
    // The 201st operation is cut from the list and reported as 1 more, while the count at the top
    // still covers all 201.
    ops.push_back(op(OpKind::DeleteLeft, "g"));
    lines = plan_summary_lines(ops, {}, true);
    EXPECT_EQ(lines.back().text, "… e mais 1 operações");
    EXPECT_EQ(lines.back().style, SummaryLine::Style::Weak);
    EXPECT_EQ(lines[lines.size() - 2].text, "excluir na esquerda  f");
    EXPECT_EQ(lines.front().text, "• 201 item(ns) EXCLUÍDOS na esquerda");
}

TEST(PlanOutcomeLines, CountThenErrorsThenKeptFolders) {
    // An interrupted run reports its count with a different ending, even when nothing was done.
    PlanOutcome stopped;
    stopped.cancelled = true;
    EXPECT_EQ(plan_outcome_lines(stopped), (std::vector<std::string>{"0 operação(ões) concluída(s) antes da interrupção"}));

    PlanOutcome failed;
    failed.done = 1;
    failed.errors = {"Não foi possível copiar a para b: negado", "Não foi possível excluir c: negado"};
    failed.notes = {"/d/pasta"};
    EXPECT_EQ(plan_outcome_lines(failed),
              (std::vector<std::string>{"1 operação(ões) concluída(s)", "ERRO: Não foi possível copiar a para b: negado",
                                        "ERRO: Não foi possível excluir c: negado",
                                        "Pasta mantida porque ainda tem itens: /d/pasta"}));
}

}  // namespace
}  // namespace miravel
