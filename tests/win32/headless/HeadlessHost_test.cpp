// The headless host's own behaviour: the pump, the virtual clock, waits, scripted input and faults.
#include "support/HeadlessFixture.h"
#include "win32/WindowSystemFaults.h"

#include <gmock/gmock.h>

using felvaro::test::HeadlessFixture;
using felvaro::test::TestWindow;

namespace {

// Each test makes ordinary Win32 calls, such as PostMessage, SetTimer, GetMessage or
// CreateWindowEx, and checks what the host returned by Host() did with them. Results are read back
// from that host or from a TestWindow, which keeps the messages it received. Time is virtual, so a
// timer test states how far the clock moves. Problems the host notices collect in Failures(), and
// a test that provokes one on purpose checks the count and then clears the list.
class HeadlessHostTest : public HeadlessFixture {};

TEST_F(HeadlessHostTest, PumpStopsAtQuitAndRemembersTheCode) {
    TestWindow window;
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW);
    PostMessage(hWnd, WM_APP, 0, 0);
    // Quitting sets a state on the queue rather than adding a message at this point, so the WM_APP
    // + 1 posted afterwards is still delivered.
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
    // Returning 0 without BeginPaint or ValidateRect leaves the update region in place, so
    // WM_PAINT falls due again each time the queue runs empty.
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
    // The ticks due exactly at the end count too: 1000 / 100 gives 10 and 1000 / 250 gives 4.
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
    // FALSE is also what GetMessage returns for WM_QUIT, so an ordinary message loop ends here
    // instead of hanging.
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(Host().Failures().size(), 1u);
    Host().ClearFailures();

    bool ran = false;
    // The action runs inside the GetMessage call below, once that finds the queue empty, and the
    // message it posts is what ends the wait.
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
    // The frame is the parent and must see none of the keys, which shows that they follow the
    // focus and not the top-level window.
    SetFocus(child);
    Host().PressKey(VK_F6, FSHIFT);
    Host().Pump();
    EXPECT_EQ(first.Count(WM_KEYDOWN), 0);
    EXPECT_EQ(second.Count(WM_KEYDOWN), 2) << "Shift, then F6";
    // With Alt down, keys arrive as WM_SYSKEYDOWN, a separate message from the WM_KEYDOWN counted
    // above.
    Host().PressKey(VK_BACK, FALT);
    Host().Pump();
    EXPECT_EQ(second.Count(WM_SYSKEYDOWN), 2) << "Alt and the key with it";
}

TEST_F(HeadlessHostTest, WindowCreationAndTimersFailAsThePlanSays) {
    // Counting starts once the rule is set: the frame is creation 1, the first status bar is
    // creation 2 and fails, and the next one succeeds again.
    Host().Faults().Fail(WindowSystemFaults::WindowCreation, FaultRule::Once(2));
    TestWindow frame;
    HWND hFrame = frame.Create(WS_OVERLAPPEDWINDOW);
    ASSERT_NE(hFrame, nullptr) << "only the second creation fails";
    EXPECT_EQ(
        CreateWindowEx(0, STATUSCLASSNAME, nullptr, WS_CHILD, 0, 0, 0, 0, hFrame, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_NE(
        CreateWindowEx(0, STATUSCLASSNAME, nullptr, WS_CHILD, 0, 0, 0, 0, hFrame, nullptr, nullptr, nullptr),
        nullptr);

    Host().Faults().Fail(WindowSystemFaults::SetTimer, FaultRule::Every(2));
    // A braced list is evaluated from left to right, so the calls are numbered 1 to 4 in this
    // order; calls 2 and 4 fail and return 0.
    const UINT_PTR ids[] = {SetTimer(hFrame, 1, 100, nullptr), SetTimer(hFrame, 2, 100, nullptr),
                            SetTimer(hFrame, 3, 100, nullptr), SetTimer(hFrame, 4, 100, nullptr)};
    EXPECT_EQ(std::vector<UINT_PTR>(std::begin(ids), std::end(ids)), (std::vector<UINT_PTR>{1, 0, 3, 0}));
}

TEST_F(HeadlessHostTest, InstalledHostsPlanIsInForceUntilTheHostGoes) {
    EXPECT_EQ(ActiveFaultPlan(), &Host().Faults());
    {
        HeadlessHost other;
        other.Install();
        EXPECT_EQ(ActiveFaultPlan(), &other.Faults());
    }
    // When the inner host goes, no plan is in force, not even the outer host's, so that host has
    // to be installed again.
    EXPECT_EQ(ActiveFaultPlan(), nullptr);
    Host().Install();
}

TEST_F(HeadlessHostTest, TheWaitCursorIsShownAndRemoved) {
    EXPECT_EQ(Host().CursorId(), 32512);
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    EXPECT_EQ(Host().CursorId(), 32514);
    // SetCursor returns null when no cursor was set before, hence the fallback to the arrow.
    SetCursor(previous != nullptr ? previous : arrow);
    EXPECT_EQ(Host().CursorId(), 32512);
    // The history holds only the changes, not the arrow shown at the start.
    EXPECT_EQ(Host().CursorHistory(), (std::vector<WORD>{32514, 32512}));
}

// The client area as ARGB, top row first, as the test reads it back.
std::vector<DWORD> ShownPixels(HeadlessHost& host, HWND hWnd, int widthPx, int heightPx) {
    std::vector<DWORD> shown;
    // Pixel (x, y) lands at index y * widthPx + x; a width or height of zero gives an empty
    // vector.
    for (int y = 0; y < heightPx; ++y) {
        for (int x = 0; x < widthPx; ++x) {
            shown.push_back(host.SurfacePixel(hWnd, x, y));
        }
    }
    return shown;
}

TEST_F(HeadlessHostTest, AFrameIsShownScaledToTheClientAreaByTheNearestPixel) {
    // A 3 by 2 frame in rows of 4 pixels (the last one padding); pixel values 1..6 name the frame pixels.
    const DWORD frame[] = {1, 2, 3, 0xBAD, 4, 5, 6, 0xBAD};
    constexpr DWORD A = 0xFF000000; // the surface shows every frame pixel opaque
    struct Case {
        const char* name;
        int widthPx;
        int heightPx;
        std::vector<DWORD> shown;
    };
    const Case cases[] = {
        {"same size", 3, 2, {A | 1, A | 2, A | 3, A | 4, A | 5, A | 6}},
        {"doubled", 6, 4, {A | 1, A | 1, A | 2, A | 2, A | 3, A | 3, A | 1, A | 1,
                           A | 2, A | 2, A | 3, A | 3, A | 4, A | 4, A | 5, A | 5,
                           A | 6, A | 6, A | 4, A | 4, A | 5, A | 5, A | 6, A | 6}},
        // Columns 0 0 1 2 (x * 3 / 4), rows 0 0 1 (y * 2 / 3).
        {"uneven",
         4,
         3,
         {A | 1, A | 1, A | 2, A | 3, A | 1, A | 1, A | 2, A | 3, A | 4, A | 4, A | 5, A | 6}},
        // Columns 0 1 (x * 3 / 2), row 0.
        {"smaller", 2, 1, {A | 1, A | 2}},
        // A client area of one dimension only has no pixels to show the frame in.
        {"no width", 0, 2, {}},
        {"no height", 3, 0, {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        TestWindow window;
        HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW, nullptr, each.widthPx, each.heightPx);
        // The last argument is the row pitch in bytes, here 16, so the second row starts at
        // frame[4] and the padding must never show.
        ASSERT_TRUE(PresentToWindow(hWnd, frame, 3, 2, 4 * sizeof(DWORD)));
        EXPECT_EQ(ShownPixels(Host(), hWnd, each.widthPx, each.heightPx), each.shown);
        // The host keeps the frame at its own 3 by 2 size without the padding, whatever the client
        // area, even an empty one.
        EXPECT_EQ(Host().PresentedFrame(hWnd)->pixels, (std::vector<DWORD>{1, 2, 3, 4, 5, 6}));
        DestroyWindow(hWnd);
    }
}

TEST_F(HeadlessHostTest, DrawingOverAFrameKeepsTheRestOfItUntilTheWindowIsResized) {
    TestWindow window;
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW, nullptr, 2, 2);
    const DWORD first[] = {0x10, 0x20, 0x30, 0x40};
    ASSERT_TRUE(PresentToWindow(hWnd, first, 2, 2, 2 * sizeof(DWORD)));
    HDC hdc = GetDC(hWnd);
    RECT topLeft{0, 0, 1, 1};
    // FillRect leaves out the right and bottom edges, so {0, 0, 1, 1} covers a single pixel.
    FillRect(hdc, &topLeft, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(ShownPixels(Host(), hWnd, 2, 2),
              (std::vector<DWORD>{0xFFFFFFFF, 0xFF000020, 0xFF000030, 0xFF000040}));

    const DWORD second[] = {0x50, 0x60, 0x70, 0x80};
    // A new frame replaces the whole surface, including the pixel drawn white.
    ASSERT_TRUE(PresentToWindow(hWnd, second, 2, 2, 2 * sizeof(DWORD)));
    EXPECT_EQ(ShownPixels(Host(), hWnd, 2, 2),
              (std::vector<DWORD>{0xFF000050, 0xFF000060, 0xFF000070, 0xFF000080}));

    Host().SetClientSize(hWnd, 3, 3);
    EXPECT_EQ(ShownPixels(Host(), hWnd, 3, 3), std::vector<DWORD>(9, 0)) << "the frame no longer fits";
    RECT corner{2, 2, 3, 3};
    // The device context was obtained before the resize and still draws on the new surface: pixel
    // (2, 2) is index 2 * 3 + 2 = 8.
    FillRect(hdc, &corner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(hWnd, hdc);
    std::vector<DWORD> expected(9, 0);
    expected[8] = 0xFFFFFFFF;
    EXPECT_EQ(ShownPixels(Host(), hWnd, 3, 3), expected);
}

TEST_F(HeadlessHostTest, ARestartKeepsNothingButSettingsAndResources) {
    TestWindow window;
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW);
    WriteSettingsString("Company", "App", "S", "E", "kept");
    RestartHost();
    // Handles from before the restart are dead, while the setting written before it can still be
    // read.
    EXPECT_FALSE(IsWindow(hWnd));
    char value[8];
    GetSettingsString("Company", "App", "S", "E", "", value, sizeof(value));
    EXPECT_STREQ(value, "kept");
}

} // namespace
