// The dialogs of the tabs, opened by a click whose press and release come in
// one batch of events: whole once the window has nothing more to draw.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"
#include "ui/core/sessions.h"
#include "ui/folder/folder.h"
#include "ui/harness.h"
#include "ui/textcmp/textcmp.h"
#include "ui/widgets/accessibility.h"

namespace miravel {
namespace {

using test::Headless;
using test::settle;
using test::TempDir;
using test::write_file;

struct Case {
    SessionKind kind;
    const char* button;  // a toolbar button
    const char* dialog;  // the title of the dialog it opens
};

TEST(DialogSettle, TabDialogsOpenedByAClickAreWholeWhenTheWindowIdles) {
    TempDir d;
    std::filesystem::create_directories(d.file("L"));
    std::filesystem::create_directories(d.file("R"));
    write_file(d.file("L/only_left.py"), "print()\n");
    write_file(d.file("a.txt"), "um\ndois\n");
    write_file(d.file("b.txt"), "um\ntrês\n");
    const Case cases[] = {
        {SessionKind::Folder, "Copiar →", "Copiar para a direita"},
        {SessionKind::Folder, "Regras", "Regras de comparação"},
        {SessionKind::FolderSync, "Sincronizar agora", "Sincronizar: Atualizar a direita"},
        {SessionKind::Text, "Regras", "O que é diferença importante"},
    };
    for (const Case& c : cases) {
        Headless h;
        App& app = h.start();
        Session s = session_for_kind(c.kind);
        if (c.kind == SessionKind::Text)
            s.paths = {d.file("a.txt"), d.file("b.txt")};
        else
            s.paths = {d.file("L"), d.file("R")};
        app.open_session(s, true, h.gui());
        Tab& tab = *app.tabs().back();
        ASSERT_TRUE(settle(h, tab)) << c.button;
        if (auto* folder = dynamic_cast<FolderView*>(&tab)) folder->selection = {"only_left.py"};
        h.frame();
        h.idle();
        const auto button = described_item(ItemRole::Button, c.button);
        ASSERT_TRUE(button) << c.button;
        ASSERT_TRUE(button->enabled) << c.button;
        EXPECT_LT(h.click_and_idle(button->centre()), 10) << c.dialog;  // settled, not cut off
        EXPECT_TRUE(h.dialog_whole(c.dialog)) << c.dialog;
    }
}

}  // namespace
}  // namespace miravel
