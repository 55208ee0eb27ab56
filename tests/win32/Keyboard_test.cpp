// Accelerator tables and key states.
#include "support/HeadlessFixture.h"

#include <gmock/gmock.h>

using felvaro::test::HeadlessFixture;
using felvaro::test::TestWindow;

namespace {

constexpr WORD Undo = 57643;
constexpr WORD Cut = 57635;
constexpr WORD Copy = 57634;
constexpr WORD NewFile = 57600;
constexpr WORD NextPane = 57680;
constexpr WORD PreviousPane = 57681;

const ACCEL s_accelerators[] = {
    {FVIRTKEY | FCONTROL, 'N', NewFile},      {FVIRTKEY | FCONTROL, 'Z', Undo},
    {FVIRTKEY | FALT, VK_BACK, Undo},         {FVIRTKEY | FSHIFT, VK_DELETE, Cut},
    {FVIRTKEY | FCONTROL, VK_INSERT, Copy},   {FVIRTKEY, VK_F6, NextPane},
    {FVIRTKEY | FSHIFT, VK_F6, PreviousPane},
};

const MENUITEMTEMPLATE s_menu[] = {
    {MF_POPUP | MF_END, 0, "&Edit"},
    {0, Undo, "&Undo\tCtrl+Z"},
    {MF_END, Cut, "Cu&t\tCtrl+X"},
};

class KeyboardTest : public HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        m_table = CreateAcceleratorTable(s_accelerators, sizeof(s_accelerators) / sizeof(s_accelerators[0]));
        HMENU menu = LoadMenuIndirect(s_menu, 3);
        m_hWnd = m_window.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 64, 48,
                                 reinterpret_cast<UINT_PTR>(menu));
        Host().SetPumpFilter(
            [this](MSG* msg) { return TranslateAccelerator(m_hWnd, m_table, msg) != 0 ? TRUE : FALSE; });
        Host().Pump();
        m_window.ClearMessages();
    }
    std::vector<WORD> Commands() const {
        std::vector<WORD> commands;
        for (const auto& msg : m_window.Received(WM_COMMAND)) {
            EXPECT_EQ(HIWORD(msg.wParam), 1) << "commands from accelerators say so";
            commands.push_back(LOWORD(msg.wParam));
        }
        return commands;
    }
    TestWindow m_window;
    HWND m_hWnd = nullptr;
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
        {"Ctrl+N", 'N', FCONTROL, NewFile},
        {"N alone", 'N', 0, 0},
        {"Ctrl+Shift+N", 'N', FCONTROL | FSHIFT, 0},
        {"Alt+Backspace", VK_BACK, FALT, Undo},
        {"Shift+Delete", VK_DELETE, FSHIFT, Cut},
        {"Ctrl+Insert", VK_INSERT, FCONTROL, Copy},
        {"F6", VK_F6, 0, NextPane},
        {"Shift+F6", VK_F6, FSHIFT, PreviousPane},
        {"Ctrl+F6", VK_F6, FCONTROL, 0},
    };
    for (const KeyCase& each : cases) {
        SCOPED_TRACE(each.name);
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
    m_window.On(WM_INITMENUPOPUP, [](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT {
        EnableMenuItem(reinterpret_cast<HMENU>(wParam), Undo, MF_BYCOMMAND | MF_GRAYED);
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
    Host().SetPumpFilter(nullptr);
    m_window.On(WM_KEYDOWN, [&](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT {
        if (wParam == 'N') {
            controlDuringN = GetKeyState(VK_CONTROL);
        }
        return 0;
    });
    Host().PressKey('N', FCONTROL);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0) << "nothing handled yet";
    Host().Pump();
    EXPECT_NE(controlDuringN & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0) << "released again";
}

TEST_F(KeyboardTest, LockKeysReportTheHostsToggleState) {
    Host().SetKeyToggled(VK_CAPITAL, true);
    Host().SetKeyToggled(VK_SCROLL, true);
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
