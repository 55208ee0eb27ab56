// The headless host's own behaviour: the pump, the virtual clock, waits, scripted input and faults.
#include "support/HeadlessFixture.h"

#include <gmock/gmock.h>

using felvaro::test::HeadlessFixture;
using felvaro::test::TestWindow;

namespace {

class HeadlessHostTest : public HeadlessFixture {};

TEST_F(HeadlessHostTest, PumpStopsAtQuitAndRemembersTheCode) {
    TestWindow window;
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW);
    PostMessage(hWnd, WM_APP, 0, 0);
    PostQuitMessage(7);
    PostMessage(hWnd, WM_APP + 1, 0, 0);
    Host().Pump();
    EXPECT_TRUE(Host().QuitReceived());
    EXPECT_EQ(Host().QuitCode(), 7);
    EXPECT_EQ(window.Count(WM_APP), 1);
    EXPECT_EQ(window.Count(WM_APP + 1), 1) << "posted messages come before WM_QUIT";
}

TEST_F(HeadlessHostTest, APaintThatNeverValidatesIsReportedInsteadOfLoopingForever) {
    TestWindow window;
    window.On(WM_PAINT, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    window.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Host().Pump();
    ASSERT_EQ(Host().Failures().size(), 1u);
    Host().ClearFailures();
}

TEST_F(HeadlessHostTest, RunForTicksEveryTimerAsOftenAsItsIntervalAllows) {
    TestWindow window;
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW);
    SetTimer(hWnd, 1, 100, nullptr);
    SetTimer(hWnd, 2, 250, nullptr);
    Host().RunFor(1000);
    int fast = 0;
    int slow = 0;
    for (const auto& msg : window.Received(WM_TIMER)) {
        (msg.wParam == 1 ? fast : slow)++;
    }
    EXPECT_EQ(fast, 10);
    EXPECT_EQ(slow, 4);
    EXPECT_EQ(Host().Now(), 1000u);
}

TEST_F(HeadlessHostTest, AWaitWithNothingScriptedIsRecordedAndEndsTheLoop) {
    MSG msg;
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(Host().Failures().size(), 1u);
    Host().ClearFailures();

    bool ran = false;
    Host().PushWaitAction([&] {
        ran = true;
        PostMessage(nullptr, WM_APP, 0, 0);
    });
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), TRUE);
    EXPECT_TRUE(ran);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
}

TEST_F(HeadlessHostTest, KeysGoToTheFocusWindow) {
    TestWindow first;
    TestWindow second;
    HWND one = first.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND child = second.Create(WS_CHILD | WS_VISIBLE, one, 10, 10, 5);
    SetFocus(child);
    Host().PressKey(VK_F6, FSHIFT);
    Host().Pump();
    EXPECT_EQ(first.Count(WM_KEYDOWN), 0);
    EXPECT_EQ(second.Count(WM_KEYDOWN), 2) << "Shift, then F6";
    Host().PressKey(VK_BACK, FALT);
    Host().Pump();
    EXPECT_EQ(second.Count(WM_SYSKEYDOWN), 2) << "Alt and the key with it";
}

TEST_F(HeadlessHostTest, WindowCreationCanBeMadeToFail) {
    Host().FailNextWindowCreation(STATUSCLASSNAME);
    TestWindow frame;
    HWND hFrame = frame.Create(WS_OVERLAPPEDWINDOW);
    ASSERT_NE(hFrame, nullptr) << "another class is not affected";
    EXPECT_EQ(
        CreateWindowEx(0, STATUSCLASSNAME, nullptr, WS_CHILD, 0, 0, 0, 0, hFrame, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_NE(
        CreateWindowEx(0, STATUSCLASSNAME, nullptr, WS_CHILD, 0, 0, 0, 0, hFrame, nullptr, nullptr, nullptr),
        nullptr);
}

TEST_F(HeadlessHostTest, TheWaitCursorIsShownAndRemoved) {
    EXPECT_EQ(Host().CursorId(), 32512);
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    EXPECT_EQ(Host().CursorId(), 32514);
    SetCursor(previous != nullptr ? previous : arrow);
    EXPECT_EQ(Host().CursorId(), 32512);
    EXPECT_EQ(Host().CursorHistory(), (std::vector<WORD>{32514, 32512}));
}

TEST_F(HeadlessHostTest, ARestartKeepsNothingButSettingsAndResources) {
    TestWindow window;
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW);
    WriteSettingsString("Company", "App", "S", "E", "kept");
    RestartHost();
    EXPECT_FALSE(IsWindow(hWnd));
    char value[8];
    GetSettingsString("Company", "App", "S", "E", "", value, sizeof(value));
    EXPECT_STREQ(value, "kept");
}

} // namespace
