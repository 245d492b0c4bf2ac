// The folder merge tab as a user drives it through the program: "Gravar
// saída", the confirmation, the write and its log line.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/trash_home.h"
#include "support/test_support.h"
#include "ui/dirmerge/dirmerge.h"
#include "ui/harness.h"
#include "ui/core/sessions.h"
#include "ui/widgets/accessibility.h"

namespace miravel {
namespace {

using test::Headless;
using test::settle;
using test::read_file;
using test::TempDir;
using test::write_file;

TEST(FolderMergeFlow, WriteTheOutputAfterTheConfirmation) {
    (void)test::test_trash();
    TempDir d;
    for (const char* side : {"L", "B", "R"}) std::filesystem::create_directories(d.file(side));
    // The left side alone differs from the base, so the merge proposes the left file and nothing
    // is left pending.
    write_file(d.file("B/a.txt"), "base\n");
    write_file(d.file("L/a.txt"), "esquerda\n");
    write_file(d.file("R/a.txt"), "base\n");
    Headless h;
    App& app = h.start();
    Session s = session_for_kind(SessionKind::FolderMerge);
    s.paths = {d.file("L"), d.file("B"), d.file("R")};
    s.output = d.file("saida");
    app.open_session(s, true, h.gui());
    auto& tab = dynamic_cast<FolderMergeView&>(*app.tabs().back());
    // The items are there once the compare job has ended and its result has been polled.
    ASSERT_TRUE(settle(h, tab));
    ASSERT_TRUE(tab.items) << tab.error.value_or("");

    h.frame();
    auto button = described_item(ItemRole::Button, "Gravar saída");
    ASSERT_TRUE(button);
    h.click(button->centre());
    h.frames(2);  // the dialog takes its size
    ASSERT_TRUE(h.dialog_visible("Gravar a mesclagem"));
    auto cancel = h.dialog_button("Gravar a mesclagem", {"Gravar", "Cancelar"}, 1);
    ASSERT_TRUE(cancel);
    // Cancelling must close the dialog and leave the disk as it was, so the output folder doesn't
    // exist yet.
    h.click(*cancel);
    EXPECT_FALSE(tab.confirm_write);
    EXPECT_FALSE(std::filesystem::exists(d.file("saida")));

    h.frame();
    // The button is looked up again from the frame just drawn instead of reusing the earlier
    // position.
    h.click(described_item(ItemRole::Button, "Gravar saída")->centre());
    h.frames(2);
    auto write = h.dialog_button("Gravar a mesclagem", {"Gravar", "Cancelar"}, 0);
    ASSERT_TRUE(write);
    h.click(*write);
    // This time it is the write job that has to end before the output and the log are read.
    ASSERT_TRUE(settle(h, tab));
    EXPECT_EQ(read_file(d.file("saida/a.txt")), "esquerda\n");
    ASSERT_EQ(tab.log.size(), 1u);
    // Skips the ten characters of the stamp: eight for HH:MM:SS and two spaces.
    EXPECT_EQ(tab.log[0].substr(10), "1 arquivo(s) gravado(s) na saída; 0 pendente(s)");
    // The write must leave the inputs as they were.
    EXPECT_EQ(read_file(d.file("L/a.txt")), "esquerda\n");
    EXPECT_EQ(read_file(d.file("B/a.txt")), "base\n");
}

// The masks field ends where the row of folders above it ends, short of the
// window's edge.
TEST(FolderMergeFlow, TheMasksFieldKeepsTheRowsMargin) {
    Headless h;
    App& app = h.start();
    // Opened with empty paths, since the layout is all that matters here.
    app.open_session(session_for_kind(SessionKind::FolderMerge), false, h.gui());
    h.frames(2);
    const auto masks = described_item(ItemRole::TextField, "Filtros:");
    const auto right = described_item(ItemRole::Button, "Procurar: Direita");
    ASSERT_TRUE(masks);
    ASSERT_TRUE(right);
    // Half a pixel of tolerance absorbs rounding in the layout.
    EXPECT_NEAR(masks->max.x, right->max.x, 0.5f);
    // At least eight pixels must remain to the right of the field.
    EXPECT_LT(masks->max.x, ImGui::GetIO().DisplaySize.x - 8.0f);
}

}  // namespace
}  // namespace miravel
