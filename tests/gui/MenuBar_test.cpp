// The menu bar built from the frame's menu: chosen by keyboard and by mouse, grayed items, check marks.
#include "GuiTestApp.h"

#include <QMenuBar>

namespace {

// Drives the program's menus through real X server input and checks what comes out at the other
// end. Each test opens a menu, waits until its popup is up, picks an item or dismisses the menu,
// then waits for the effect: the frame's command counter in g_gui, a posted WM_COMMAND, or the
// toolbar's visibility. Where something must not happen, SettleInput first drains the input, since
// a wait alone cannot prove absence.
class MenuBarTest : public GuiAppFixture {};

TEST_F(MenuBarTest, CommandChosenWithTheKeyboardReachesTheFrame) {
    PressKeys("alt+t");
    // The popup must be up before the next key is sent, or "c" would not go to the menu.
    ASSERT_TRUE(WaitUntil([] { return OpenPopup() != nullptr; })) << "Alt+T did not open the Test menu";
    PressKeys("c");
    ASSERT_TRUE(WaitUntil([] { return g_gui.commands == 1; }));
    EXPECT_EQ(OpenPopup(), nullptr);
}

TEST_F(MenuBarTest, CommandChosenWithTheMouseReachesTheFrame) {
    QMenu* popup = OpenMenuByMouse("&Test");
    ASSERT_NE(popup, nullptr);
    QAction* count = PopupAction(popup, "Count");
    ASSERT_NE(count, nullptr);
    // The keys after the tab are the item's shortcut, which Qt's menus draw in their shortcut column.
    EXPECT_EQ(count->text(), "&Count");
    EXPECT_EQ(count->shortcut(), QKeySequence("Ctrl+K"));
    ClickAt(CenterOf(popup, popup->actionGeometry(count)));
    ASSERT_TRUE(WaitUntil([] { return g_gui.commands == 1; }));
    // The wait above ends at the first command; settling lets a second one caused by the same
    // click arrive before the count is checked again.
    SettleInput();
    EXPECT_EQ(g_gui.commands, 1);
}

TEST_F(MenuBarTest, GrayedItemDoesNothing) {
    QMenu* popup = OpenMenuByMouse("&Edit");
    ASSERT_NE(popup, nullptr);
    // Nobody handles Undo: the framework grays it as the popup opens.
    QAction* undo = PopupAction(popup, "Undo");
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled());
    // Asserted rather than expected because the next line indexes the list.
    ASSERT_EQ(popup->actions().size(), 3);
    EXPECT_TRUE(popup->actions()[1]->isSeparator());
    ClickAt(CenterOf(popup, popup->actionGeometry(undo)));
    SettleInput();
    // Commands from menus are posted, so the loop would have recorded one; the high word 0 marks a
    // menu as the source.
    EXPECT_FALSE(LoopSaw(WM_COMMAND, MAKEWPARAM(ID_EDIT_UNDO, 0)));
    PressKeys("Escape");
    EXPECT_TRUE(WaitUntil([] { return OpenPopup() == nullptr; }));
}

TEST_F(MenuBarTest, CheckMarkFollowsTheToolbarToggle) {
    // The passes depend on each other: the first click hides the toolbar, so the second starts
    // with it hidden and shows it again.
    for (bool shownBefore : {true, false}) {
        SCOPED_TRACE(shownBefore ? "toolbar shown" : "toolbar hidden");
        QMenu* popup = OpenMenuByMouse("&View");
        ASSERT_NE(popup, nullptr);
        QAction* toolbar = PopupAction(popup, "Toolbar");
        ASSERT_NE(toolbar, nullptr);
        EXPECT_EQ(toolbar->isChecked(), shownBefore);
        ClickAt(CenterOf(popup, popup->actionGeometry(toolbar)));
        EXPECT_TRUE(WaitUntil([&] { return ToolbarWidget()->isVisible() == !shownBefore; }));
        EXPECT_EQ(IsWindowVisible(ToolbarHandle()) != FALSE, !shownBefore);
    }
}

// However the menus close, the frame has the keyboard again at once: an accelerator works without a
// click into the window first.
TEST_F(MenuBarTest, AcceleratorWorksAgainOnceTheMenusClose) {
    enum class Close { Escape, ClickOnStatusBar };
    const struct {
        const char* name;
        bool byMouse;
        Close close;
    } cases[] = {
        {"opened by mouse, closed with Escape", true, Close::Escape},
        {"opened by mouse, closed by a click on the status bar", true, Close::ClickOnStatusBar},
        {"opened with Alt+T, closed with Escape", false, Close::Escape},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // The program runs on through all cases, so the counter goes 0, 1, 2, 3 and each case
        // compares with its own start.
        int before = g_gui.commands;
        if (each.byMouse) {
            ASSERT_NE(OpenMenuByMouse("&Test"), nullptr);
        } else {
            PressKeys("alt+t");
            ASSERT_TRUE(WaitUntil([] { return OpenPopup() != nullptr; })) << "Alt+T did not open the menu";
        }
        if (each.close == Close::Escape) {
            PressKeys("Escape");
        } else {
            QWidget* statusBar = StatusBarWidget();
            ClickAt(statusBar->mapToGlobal(QPoint(statusBar->width() / 4, statusBar->height() / 2)));
        }
        ASSERT_TRUE(WaitUntil([] { return OpenPopup() == nullptr; })) << "the menu did not close";
        // Sent without activating the frame first, which would hide a lost keyboard focus.
        PressKeys("ctrl+k");
        EXPECT_TRUE(WaitUntil([&] { return g_gui.commands == before + 1; }))
            << "the accelerator did nothing after the menu closed";
    }
}

} // namespace
