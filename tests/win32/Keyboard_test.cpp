// Accelerator tables and key states.
#include "WindowFixture.h"

namespace {

using namespace felvaro::test;

// Sends key presses through the host's queue and checks which commands and key messages reach the
// window. SetUp installs a pump filter that offers each message to TranslateAccelerator, and
// Commands collects the ids of the WM_COMMAND messages that result. PressKey only queues, so a
// test has to call Pump before it looks at the outcome.
const ACCEL s_accelerators[] = {
    {FVIRTKEY | FCONTROL, 'N', FileNew},        {FVIRTKEY | FCONTROL, 'Z', EditUndo},
    {FVIRTKEY | FALT, VK_BACK, EditUndo},       {FVIRTKEY | FSHIFT, VK_DELETE, EditCut},
    {FVIRTKEY | FCONTROL, VK_INSERT, EditCopy}, {FVIRTKEY, VK_F6, NextPane},
    {FVIRTKEY | FSHIFT, VK_F6, PreviousPane},
};

// A flat list: MF_END closes a level, and the items of a popup follow it directly. The count
// passed to LoadMenuIndirect must match.
const MENUITEMTEMPLATE s_menu[] = {
    {MF_POPUP | MF_END, 0, "&Edit"},
    {0, EditUndo, "&Undo\tCtrl+Z"},
    {MF_END, EditCut, "Cu&t\tCtrl+X"},
};

class KeyboardTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        m_table = CreateAcceleratorTable(s_accelerators, sizeof(s_accelerators) / sizeof(s_accelerators[0]));
        CreateSettled(WS_OVERLAPPEDWINDOW | WS_VISIBLE, LoadMenuIndirect(s_menu, 3));
        // TRUE marks the message as consumed, so a translated key does not reach the window as
        // WM_KEYDOWN.
        Host().SetPumpFilter(
            [this](MSG* msg) { return TranslateAccelerator(m_hWnd, m_table, msg) != 0 ? TRUE : FALSE; });
    }
    std::vector<WORD> Commands() const {
        std::vector<WORD> commands;
        for (const auto& msg : m_window.Received(WM_COMMAND)) {
            EXPECT_EQ(HIWORD(msg.wParam), 1) << "commands from accelerators say so";
            commands.push_back(LOWORD(msg.wParam));
        }
        return commands;
    }
    HACCEL m_table = nullptr;
};

struct KeyCase {
    const char* name;
    UINT key;
    UINT modifiers;
    WORD command; // 0: none
};

TEST_F(KeyboardTest, KeysMatchOnlyWithExactlyTheirModifiers) {
    const KeyCase cases[] = {
        {"Ctrl+N", 'N', FCONTROL, FileNew},
        {"N alone", 'N', 0, 0},
        {"Ctrl+Shift+N", 'N', FCONTROL | FSHIFT, 0},
        {"Alt+Backspace", VK_BACK, FALT, EditUndo},
        {"Shift+Delete", VK_DELETE, FSHIFT, EditCut},
        {"Ctrl+Insert", VK_INSERT, FCONTROL, EditCopy},
        {"F6", VK_F6, 0, NextPane},
        {"Shift+F6", VK_F6, FSHIFT, PreviousPane},
        {"Ctrl+F6", VK_F6, FCONTROL, 0},
    };
    for (const KeyCase& each : cases) {
        SCOPED_TRACE(each.name);
        // Commands reads what has been received so far, so the previous case's command has to go
        // first.
        m_window.ClearMessages();
        Host().PressKey(each.key, each.modifiers);
        Host().Pump();
        std::vector<WORD> expected;
        if (each.command != 0) {
            expected.push_back(each.command);
        }
        EXPECT_EQ(Commands(), expected);
    }
}

TEST_F(KeyboardTest, AMenuItemIsUpdatedFirstAndAGrayedOneSendsNothing) {
    // The item is grayed only here, in the handler. The accelerator can be refused only if this
    // message is sent before the item's state is looked at.
    m_window.On(WM_INITMENUPOPUP, [](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT {
        EnableMenuItem(reinterpret_cast<HMENU>(wParam), EditUndo, MF_BYCOMMAND | MF_GRAYED);
        return 0;
    });
    Host().PressKey('Z', FCONTROL);
    Host().Pump();
    EXPECT_EQ(m_window.Count(WM_INITMENU), 1);
    EXPECT_EQ(m_window.Count(WM_INITMENUPOPUP), 1);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(m_window.Count(WM_KEYDOWN), 1) << "the Z itself was consumed: only Ctrl reached the window";
}

TEST_F(KeyboardTest, KeyStateFollowsTheMessagesAsTheyAreHandled) {
    SHORT controlDuringN = 0;
    // With the filter in place Ctrl+N would be turned into a command and the handler below would
    // not see the N.
    Host().SetPumpFilter(nullptr);
    m_window.On(WM_KEYDOWN, [&](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT {
        if (wParam == 'N') {
            controlDuringN = GetKeyState(VK_CONTROL);
        }
        return 0;
    });
    Host().PressKey('N', FCONTROL);
    // The high bit means the key is down; it must follow the messages handled, not those still
    // waiting in the queue.
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0) << "nothing handled yet";
    Host().Pump();
    EXPECT_NE(controlDuringN & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0) << "released again";
}

TEST_F(KeyboardTest, LockKeysReportTheHostsToggleState) {
    Host().SetKeyToggled(VK_CAPITAL, true);
    Host().SetKeyToggled(VK_SCROLL, true);
    // The lowest bit is the toggle state, separate from the high bit for a key held down.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);
    EXPECT_EQ(GetKeyState(VK_SCROLL) & 1, 1);
    Host().SetKeyToggled(VK_CAPITAL, false);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
}

TEST_F(KeyboardTest, KeysGoNowhereWhileTheWindowIsDisabled) {
    EnableWindow(m_hWnd, FALSE);
    Host().PressKey('N', FCONTROL);
    Host().Pump();
    EXPECT_EQ(m_window.Count(WM_KEYDOWN), 0);
    EXPECT_TRUE(Commands().empty());
}

} // namespace
