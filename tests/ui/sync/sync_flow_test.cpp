// The synchronisation tab as a user drives it through the program: the
// toolbar button, the confirmation dialog, the run and the new comparison.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/trash_home.h"
#include "support/test_support.h"
#include "ui/harness.h"
#include "ui/core/sessions.h"
#include "ui/sync/sync.h"
#include "ui/widgets/accessibility.h"

namespace miravel {
namespace {

using test::Headless;
using test::settle;
using test::read_file;
using test::TempDir;
using test::write_file;

TEST(SyncFlow, SynchroniseNowConfirmRunAndCompareAgain) {
    (void)test::test_trash();
    TempDir d;
    std::filesystem::create_directories(d.file("R"));
    std::filesystem::create_directories(d.file("L"));
    write_file(d.file("L/novo.txt"), "novo");
    Headless h;
    App& app = h.start();
    Session s = session_for_kind(SessionKind::FolderSync);
    s.paths = {d.file("L"), d.file("R")};
    app.open_session(s, true, h.gui());
    auto& tab = dynamic_cast<SyncView&>(*app.tabs().back());
    ASSERT_TRUE(settle(h, tab));
    ASSERT_EQ(tab.plan.size(), 1u);

    h.frame();
    auto button = described_item(ItemRole::Button, "Sincronizar agora");
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->enabled);
    h.click(button->centre());
    h.frames(2);  // the dialog takes its size
    ASSERT_TRUE(h.dialog_visible("Sincronizar: Atualizar a direita"));
    auto confirm = h.dialog_button("Sincronizar: Atualizar a direita", {"Sincronizar", "Cancelar"}, 0);
    ASSERT_TRUE(confirm);
    h.click(*confirm);
    EXPECT_FALSE(tab.pending);
    ASSERT_TRUE(settle(h, tab));
    EXPECT_EQ(read_file(d.file("R/novo.txt")), "novo");
    ASSERT_EQ(tab.log.size(), 1u);
    EXPECT_EQ(tab.log[0].substr(10), "1 operação(ões) concluída(s)");
    // Compared again: nothing left to do.
    ASSERT_TRUE(tab.comparison);
    EXPECT_TRUE(tab.plan.empty());
    h.frame();
    button = described_item(ItemRole::Button, "Sincronizar agora");
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->enabled);
}

}  // namespace
}  // namespace miravel
