// The frame: command routing and disabled-when-unhandled, accelerators, the View toggles, the message
// pane's prompts and idle message, tooltips, lock indicators, and the toolbar's docking.
#include "AfxTestApp.h"

#include <gtest/gtest.h>

namespace {

// The tests drive the frame through the host's menus, keys and clicks, or by direct messages and
// idle calls. They read the outcome from g_events, the pane texts and the item states. The app is
// not running until StartApp succeeds, so each test asserts that before it touches Frame().
class CFrameWndTest : public AfxFixture {
protected:
    // The state bits of the item with that command in the popup at barPosition, after it was opened.
    UINT MenuState(int barPosition, UINT nID) {
        // barPosition must be that of the popup that holds nID. For a command it can't find,
        // GetMenuState returns (UINT)-1, in which MF_GRAYED and MF_CHECKED both read as set.
        HMENU hMenu = Host().OpenMenu(Frame()->m_hWnd, barPosition);
        UINT state = GetMenuState(hMenu, nID, MF_BYCOMMAND);
        Host().CloseMenu(Frame()->m_hWnd);
        return state;
    }
    // The host's click, hover and tooltip calls take a button's position, not its command, so IDs
    // are converted here.
    int ButtonIndex(UINT nID) const { return Frame()->m_wndToolBar.CommandToIndex(nID); }
    HWND Toolbar() const { return Frame()->m_wndToolBar.m_hWnd; }
};

TEST_F(CFrameWndTest, CommandsAreRoutedViewDocumentTemplateFrameApplication) {
    ASSERT_TRUE(StartApp());
    struct Case {
        UINT nID;
        std::vector<std::string> expected;
    } cases[] = {
        {ID_TEST_VIEW, {"view"}},
        {ID_TEST_DOC, {"document"}},
        {ID_TEST_TEMPLATE, {"template"}},
        {ID_TEST_FRAME, {"frame"}},
        {ID_TEST_APP, {"application"}},
        {ID_TEST_SHARED, {"view shared"}},                       // the first in the route wins
        {ID_TEST_DECLINED, {"view declined", "frame declined"}}, // a declining handler passes it on
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.nID);
        // Emptied for each case, because the comparison below is exact: it takes in the order of
        // the handlers and fails on any extra one. For ID_TEST_DECLINED the view must come before
        // the frame.
        g_events.commands.clear();
        ASSERT_TRUE(Host().ChooseMenuCommand(Frame()->m_hWnd, each.nID));
        EXPECT_EQ(g_events.commands, each.expected);
    }
}

TEST_F(CFrameWndTest, CommandsNobodyHandlesAreDisabled) {
    ASSERT_TRUE(StartApp());
    // Popup 1 also holds ID_TEST_FRAME, which has a handler, so its check below shows that the
    // graying goes by command and not by popup.
    EXPECT_TRUE(MenuState(1, ID_EDIT_UNDO) & MF_GRAYED);
    EXPECT_TRUE(MenuState(1, ID_EDIT_CUT) & MF_GRAYED);
    EXPECT_FALSE(MenuState(1, ID_TEST_FRAME) & MF_GRAYED);
    EXPECT_FALSE(MenuState(0, ID_FILE_SAVE) & MF_GRAYED);
    EXPECT_FALSE(Host().ChooseMenuCommand(Frame()->m_hWnd, ID_EDIT_UNDO));

    // Menu items are checked after their popup opens, but toolbar buttons get their state during
    // idle work. Without this call the button states below would not yet reflect the handlers.
    App()->OnIdle(0);
    EXPECT_FALSE(Frame()->m_wndToolBar.GetButtonState(ID_EDIT_CUT) & TBSTATE_ENABLED);
    EXPECT_FALSE(Frame()->m_wndToolBar.GetButtonState(ID_FILE_PRINT) & TBSTATE_ENABLED);
    EXPECT_TRUE(Frame()->m_wndToolBar.GetButtonState(ID_FILE_NEW) & TBSTATE_ENABLED);
    EXPECT_TRUE(Frame()->m_wndToolBar.GetButtonState(ID_TEST_FRAME) & TBSTATE_ENABLED);
    EXPECT_FALSE(Host().ClickToolbarButton(Toolbar(), ButtonIndex(ID_EDIT_CUT)));
    EXPECT_TRUE(Host().ClickToolbarButton(Toolbar(), ButtonIndex(ID_TEST_FRAME)));
    // The click's command is handled when the queue is pumped. The list compared next covers both
    // clicks, so a single "frame" also shows that the click on Cut left nothing behind.
    Host().Pump();
    EXPECT_EQ(g_events.commands, std::vector<std::string>{"frame"});
}

TEST_F(CFrameWndTest, AcceleratorOfADisabledCommandDoesNothing) {
    ASSERT_TRUE(StartApp());
    // F9's command has a handler, but its update handler disables it; it is in no menu.
    Host().PressKey(VK_F9);
    Host().Pump();
    EXPECT_TRUE(g_events.commands.empty());
    // The same key is tried again with only this flag changed. That ties the silence above to the
    // update handler and not to a missing accelerator.
    g_events.bLockedEnabled = TRUE;
    Host().PressKey(VK_F9);
    Host().Pump();
    EXPECT_EQ(g_events.commands, std::vector<std::string>{"locked"});
    // Ctrl+Z: Undo has no handler.
    int nInitialUpdates = g_events.nInitialUpdates;
    // Both keys are pressed before one pump, with the counter read beforehand. If Ctrl+Z also
    // created a document, the count would rise by 2 instead of 1.
    Host().PressKey('Z', FCONTROL);
    Host().PressKey('N', FCONTROL);
    Host().Pump();
    EXPECT_EQ(g_events.nInitialUpdates, nInitialUpdates + 1); // only Ctrl+N did something
}

// An update handler that calls ContinueRouting hands the item on to the next target with an update
// handler, whose answer then stands; that one does not hand it on, so the route ends there, and the
// command's handler further on does not make the item enabled.
TEST_F(CFrameWndTest, UpdateHandedOnIsAnsweredByTheNextTargetOnly) {
    ASSERT_TRUE(StartApp());
    g_events.updates.clear();
    const UINT state = MenuState(1, ID_TEST_HANDED_ON);
    EXPECT_EQ(g_events.updates, (std::vector<std::string>{"view", "frame"}));
    EXPECT_TRUE(state & MF_CHECKED);
    EXPECT_TRUE(state & MF_GRAYED);
    EXPECT_FALSE(Host().ChooseMenuCommand(Frame()->m_hWnd, ID_TEST_HANDED_ON));
    EXPECT_TRUE(g_events.commands.empty());
}

// Keeps what an update handler passes to Enable instead of applying it to a menu item or button,
// so a handler's answer can be read without any user interface.
class CRecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        m_bEnabled = bOn;
        // Set as the base class does, to mark that a handler has decided the state.
        m_bEnableChanged = TRUE;
    }
    // Starts as TRUE, so a FALSE afterwards can only come from a call to Enable.
    BOOL m_bEnabled = TRUE;
};

TEST_F(CFrameWndTest, PaneSwitchingWithOneViewIsDisabled) {
    ASSERT_TRUE(StartApp());
    for (UINT nID : {ID_NEXT_PANE, ID_PREV_PANE}) {
        SCOPED_TRACE(nID);
        CRecordingCmdUI state;
        // No menu or toolbar fills in the command here, so it is set by hand for a handler that
        // serves both IDs.
        state.m_nID = nID;
        // The view's own update handler answers, and finds no other pane to go to.
        EXPECT_TRUE(Frame()->OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr));
        EXPECT_FALSE(state.m_bEnabled);
    }
}

TEST_F(CFrameWndTest, ViewCommandsToggleTheBarsWithACheckMark) {
    ASSERT_TRUE(StartApp());
    struct Case {
        UINT nID;
        CControlBar* pBar;
    } cases[] = {{ID_VIEW_TOOLBAR, &Frame()->m_wndToolBar}, {ID_VIEW_STATUS_BAR, &Frame()->m_wndStatusBar}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.nID);
        CRect viewBefore;
        // Measured anew for each bar. The case before has shown its bar again by then, so the
        // height gained below comes from this bar alone.
        View()->GetClientRect(&viewBefore);
        EXPECT_TRUE(MenuState(2, each.nID) & MF_CHECKED);
        ASSERT_TRUE(Host().ChooseMenuCommand(Frame()->m_hWnd, each.nID));
        EXPECT_FALSE(each.pBar->IsVisible());
        EXPECT_FALSE(MenuState(2, each.nID) & MF_CHECKED);
        CRect viewHidden;
        View()->GetClientRect(&viewHidden);
        EXPECT_GT(viewHidden.Height(), viewBefore.Height()); // the view took the bar's place
        // The second choice brings the bar back, which both checks the toggle's other direction
        // and restores the layout for the next case.
        ASSERT_TRUE(Host().ChooseMenuCommand(Frame()->m_hWnd, each.nID));
        EXPECT_TRUE(each.pBar->IsVisible());
        EXPECT_TRUE(MenuState(2, each.nID) & MF_CHECKED);
    }
}

TEST_F(CFrameWndTest, MessagePaneShowsPromptsAndOtherwiseTheIdleMessage) {
    ASSERT_TRUE(StartApp());
    EXPECT_EQ(PaneText(0), "Ready");
    HMENU hFileMenu = Host().OpenMenu(Frame()->m_hWnd, 0);
    // Positions count separators too: in this popup 0 is New, 3 is Save As, 4 is a separator and 5
    // is the grayed placeholder for recent files.
    Host().HoverMenuItem(Frame()->m_hWnd, hFileMenu, 0);
    EXPECT_EQ(PaneText(0), "Create a new document");
    // Nothing highlighted but the popup's title, or a separator: no prompt, so the idle message.
    Host().HoverMenuItem(Frame()->m_hWnd, ::GetMenu(Frame()->m_hWnd), 0);
    EXPECT_EQ(PaneText(0), "Ready");
    Host().HoverMenuItem(Frame()->m_hWnd, hFileMenu, 4);
    EXPECT_EQ(PaneText(0), "Ready");
    // A grayed item shows its prompt all the same.
    Host().HoverMenuItem(Frame()->m_hWnd, hFileMenu, 5);
    EXPECT_EQ(PaneText(0), "Open this document");
    // An item with a command but no string empties the pane. Only the lack of a command brings
    // back "Ready", as for the separator above.
    Host().HoverMenuItem(Frame()->m_hWnd, hFileMenu, 3); // Save As has no string
    EXPECT_EQ(PaneText(0), "");
    Host().CloseMenu(Frame()->m_hWnd);
    EXPECT_EQ(PaneText(0), "Ready");

    Host().HoverToolbarButton(Toolbar(), ButtonIndex(ID_FILE_OPEN));
    EXPECT_EQ(PaneText(0), "Open an existing document");
    // Index -1 stands for no button, as when the mouse leaves the toolbar.
    Host().HoverToolbarButton(Toolbar(), -1);
    EXPECT_EQ(PaneText(0), "Ready");
}

TEST_F(CFrameWndTest, SystemCommandsShowThePromptOfTheirSlot) {
    ASSERT_TRUE(StartApp());
    HMENU hMenu = ::GetMenu(Frame()->m_hWnd);
    // System commands lie 16 apart from SC_SIZE (0xF000), and the slot is the distance divided by
    // 16. SC_CLOSE (0xF060) gives slot 6 and SC_RESTORE (0xF120) slot 18. The last case gives slot
    // 31, one past the final slot, 30, and must show nothing.
    struct Case {
        const char* name;
        UINT nItemID;
        const char* expected;
    } cases[] = {
        {"an early slot", SC_CLOSE, "Close the active window"},
        {"a later slot", SC_RESTORE, "Restore the window to normal size"},
        {"past the last slot, not the next string's prompt", SC_SIZE + 31 * 16, ""},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // MF_SYSMENU in the high word marks the ID as a system command. SendMessage returns after
        // the frame has handled the message, so the pane can be read at once.
        Frame()->SendMessage(WM_MENUSELECT, MAKEWPARAM(each.nItemID, MF_SYSMENU),
                             reinterpret_cast<LPARAM>(hMenu));
        EXPECT_EQ(PaneText(0), each.expected);
    }
}

TEST_F(CFrameWndTest, TooltipsAreTheTextAfterTheNewline) {
    ASSERT_TRUE(StartApp());
    // The part of the same string before the newline is the prompt: New's is "Create a new
    // document" in the message pane.
    EXPECT_EQ(Host().ToolbarTooltip(Toolbar(), ButtonIndex(ID_FILE_NEW)), "New");
    EXPECT_EQ(Host().ToolbarTooltip(Toolbar(), ButtonIndex(ID_TEST_FRAME)), "Frame");
    EXPECT_EQ(Host().ToolbarTooltip(Toolbar(), ButtonIndex(ID_FILE_PRINT)), ""); // no string, no tooltip
}

TEST_F(CFrameWndTest, IndicatorPanesShowTheirTextWhileTheLockIsOn) {
    ASSERT_TRUE(StartApp());
    Host().SetKeyToggled(VK_CAPITAL, true);
    Host().SetKeyToggled(VK_SCROLL, true);
    // The panes follow the keys only when idle work runs, so each change of a key needs an OnIdle
    // before the texts are read.
    App()->OnIdle(0);
    EXPECT_EQ(PaneText(1), "CAP");
    EXPECT_EQ(PaneText(2), "");
    EXPECT_EQ(PaneText(3), "SCRL");
    // Only Caps Lock changes here. Pane 3 must keep its text, which shows that each pane follows
    // its own key.
    Host().SetKeyToggled(VK_CAPITAL, false);
    App()->OnIdle(0);
    EXPECT_EQ(PaneText(1), "");
    EXPECT_EQ(PaneText(3), "SCRL");
}

TEST_F(CFrameWndTest, MessageLoopUpdatesTheBarsWhenIdle) {
    ASSERT_TRUE(StartApp());
    Host().SetKeyToggled(VK_NUMLOCK, true);
    std::string shownWhileWaiting;
    // The loop runs its idle work before it waits for the next message.
    Host().PushWaitAction([&] {
        // The text is copied while the frame still exists, as the close posted next ends the loop.
        // Without that message Run would have no reason to return.
        shownWhileWaiting = PaneText(2);
        Frame()->PostMessage(WM_CLOSE);
    });
    EXPECT_EQ(App()->Run(), 0);
    EXPECT_EQ(shownWhileWaiting, "NUM");
}

TEST_F(CFrameWndTest, ToolbarStartsDockedAtTheTopAndCanMove) {
    ASSERT_TRUE(StartApp());
    EXPECT_EQ(GetToolbarDockState(Toolbar(), nullptr), static_cast<UINT>(DOCK_TOP));
    // An exact comparison, so an added style fails as surely as a missing one.
    EXPECT_EQ(Frame()->m_wndToolBar.GetBarStyle(),
              static_cast<DWORD>(CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                 CBRS_FLYBY | CBRS_SIZE_DYNAMIC));
    Frame()->DockControlBar(&Frame()->m_wndToolBar, AFX_IDW_DOCKBAR_LEFT);
    EXPECT_EQ(GetToolbarDockState(Toolbar(), nullptr), static_cast<UINT>(DOCK_LEFT));
    Frame()->FloatControlBar(&Frame()->m_wndToolBar, CPoint(100, 100));
    EXPECT_EQ(GetToolbarDockState(Toolbar(), nullptr), static_cast<UINT>(DOCK_FLOAT));
    // The frame must still find the bar by its ID while it floats outside the frame's dock bars.
    EXPECT_EQ(Frame()->GetControlBar(AFX_IDW_TOOLBAR), &Frame()->m_wndToolBar);
    EXPECT_EQ(Frame()->GetControlBar(AFX_IDW_STATUS_BAR), &Frame()->m_wndStatusBar);
}

} // namespace
