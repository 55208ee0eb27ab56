// Window timers: ids, replacement, ticks through the queue, failure.
#include "WindowFixture.h"
#include "win32/WindowSystemFaults.h"

namespace {

using namespace felvaro::test;
using ::testing::ElementsAre;

// Starts every test with a window already created by SetUp. The base SetUp has to run first.
class TimersTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        CreateSettled(WS_OVERLAPPEDWINDOW);
    }
    // Lists the timer ids in the order the window received the ticks, since WM_TIMER carries the
    // id in wParam.
    std::vector<WPARAM> TickIds() const {
        std::vector<WPARAM> ids;
        for (const auto& msg : m_window.Received(WM_TIMER)) {
            ids.push_back(msg.wParam);
        }
        return ids;
    }
};

TEST_F(TimersTest, TicksArriveAsTimerMessagesWithTheReturnedId) {
    UINT_PTR id = SetTimer(m_hWnd, 54239, 100, nullptr);
    EXPECT_EQ(id, 54239u);
    Host().RunFor(99);
    EXPECT_EQ(m_window.Count(WM_TIMER), 0);
    Host().RunFor(1);
    EXPECT_THAT(TickIds(), ElementsAre(WPARAM{54239}));
    // The clock goes from 100 to 1100 ms, adding ten ticks to the first one.
    Host().RunFor(1000);
    EXPECT_EQ(m_window.Count(WM_TIMER), 11);
}

TEST_F(TimersTest, SettingARunningIdReplacesThatTimer) {
    SetTimer(m_hWnd, 5, 100, nullptr);
    Host().RunFor(60);
    // The replacement comes at 60 ms, which moves the first tick from 100 to 160. At 120 nothing
    // has arrived, and at 160 there is one.
    EXPECT_EQ(SetTimer(m_hWnd, 5, 100, nullptr), 5u);
    Host().RunFor(60);
    EXPECT_EQ(m_window.Count(WM_TIMER), 0) << "the interval starts again at the replacement";
    Host().RunFor(40);
    EXPECT_EQ(m_window.Count(WM_TIMER), 1);
    // This runs to 660 ms, with ticks at 160, 260, 360, 460, 560 and 660. A surviving first timer
    // would add more.
    Host().RunFor(500);
    EXPECT_EQ(m_window.Count(WM_TIMER), 6) << "one timer, not two";
}

TEST_F(TimersTest, TimersOfDifferentIdsAndWindowsAreSeparate) {
    TestWindow other;
    HWND otherWindow = other.Create(WS_OVERLAPPEDWINDOW);
    SetTimer(m_hWnd, 1, 100, nullptr);
    SetTimer(m_hWnd, 2, 300, nullptr);
    // Id 1 is used in both windows, so this would replace the first timer if ids were not kept per
    // window.
    SetTimer(otherWindow, 1, 300, nullptr);
    Host().RunFor(300);
    EXPECT_THAT(TickIds(), ElementsAre(WPARAM{1}, WPARAM{1}, WPARAM{1}, WPARAM{2}));
    EXPECT_EQ(other.Count(WM_TIMER), 1);
}

// However late the loop comes round (a whole number of intervals, or a fraction of one more), the timer
// ticks once and its next tick stays on the grid of intervals counted from SetTimer, not from the late tick.
TEST_F(TimersTest, ALateTimerDeliversOneTickAndKeepsItsPhase) {
    struct Case {
        DWORD lateMs; // the loop first comes round this long after SetTimer
    };
    for (const Case& each : {Case{1000}, Case{150}, Case{199}, Case{1030}}) {
        SCOPED_TRACE(each.lateMs);
        constexpr DWORD IntervalMs = 100;
        const int before = m_window.Count(WM_TIMER);
        SetTimer(m_hWnd, 1, IntervalMs, nullptr);
        Host().Advance(each.lateMs);
        Host().Pump();
        EXPECT_EQ(m_window.Count(WM_TIMER), before + 1);
        const DWORD nextDueMs = (each.lateMs / IntervalMs + 1) * IntervalMs; // from SetTimer
        Host().Advance(nextDueMs - each.lateMs - 1);
        Host().Pump();
        EXPECT_EQ(m_window.Count(WM_TIMER), before + 1) << "no tick before the next interval ends";
        Host().Advance(1);
        Host().Pump();
        EXPECT_EQ(m_window.Count(WM_TIMER), before + 2) << "the timer keeps its phase";
    }
}

TEST_F(TimersTest, KillTimerStopsItAndDropsAPendingTick) {
    SetTimer(m_hWnd, 9, 100, nullptr);
    Host().Advance(100);
    MSG msg;
    // PM_NOREMOVE looks at the tick and leaves it pending, so KillTimer has something to drop.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_TRUE(KillTimer(m_hWnd, 9));
    Host().RunFor(500);
    EXPECT_EQ(m_window.Count(WM_TIMER), 0);
    EXPECT_FALSE(KillTimer(m_hWnd, 9));
}

TEST_F(TimersTest, LostTickIsSkippedAndTheNextIntervalTicks) {
    SetTimer(m_hWnd, 9, 100, nullptr);
    Host().Faults().Fail(WindowSystemFaults::TimerTick, FaultRule::Once(2));
    Host().RunFor(300);
    EXPECT_EQ(m_window.Count(WM_TIMER), 2) << "ticks at 100 and 300; the one at 200 was lost";
    EXPECT_EQ(Host().Faults().Calls(WindowSystemFaults::TimerTick), 3u);
}

TEST_F(TimersTest, FailuresReturnZero) {
    Host().Faults().Fail(WindowSystemFaults::SetTimer, FaultRule::Once(1));
    EXPECT_EQ(SetTimer(m_hWnd, 54237, 500, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SYSTEM_RESOURCES));
    Host().RunFor(1000);
    EXPECT_EQ(m_window.Count(WM_TIMER), 0);
    EXPECT_EQ(SetTimer(m_hWnd, 54237, 500, nullptr), 54237u) << "only the next one fails";

    EXPECT_EQ(SetTimer(m_hWnd, 0, 500, nullptr), 0u) << "id 0 could not be told from failure";
    TestWindow other;
    HWND gone = other.Create(WS_OVERLAPPEDWINDOW);
    DestroyWindow(gone);
    EXPECT_EQ(SetTimer(gone, 1, 500, nullptr), 0u);
}

// A timer procedure is a plain function and cannot capture test state, so it reports through these
// variables. The test resets the count before using it.
int s_procTicks = 0;
UINT_PTR s_procId = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR id, DWORD) {
    s_procTicks++;
    s_procId = id;
}

TEST_F(TimersTest, ATimerProcedureGetsTheTickInsteadOfTheWindow) {
    s_procTicks = 0;
    // Without a window the id passed in is ignored and the returned one identifies the timer.
    UINT_PTR threadTimer = SetTimer(nullptr, 0, 100, CountTick);
    ASSERT_NE(threadTimer, 0u);
    SetTimer(m_hWnd, 3, 100, CountTick);
    Host().RunFor(100);
    // The thread timer and the window's timer both tick at 100 ms and share this procedure, hence
    // two.
    EXPECT_EQ(s_procTicks, 2);
    EXPECT_EQ(m_window.Count(WM_TIMER), 0);
    EXPECT_NE(SetTimer(nullptr, 0, 100, CountTick), threadTimer) << "each thread timer gets an id of its own";
}

TEST_F(TimersTest, TickCountFollowsTheHostClock) {
    DWORD start = GetTickCount();
    Host().Advance(1234);
    // The unsigned difference stays right even if the tick count wraps around between the two
    // readings.
    EXPECT_EQ(GetTickCount() - start, 1234u);
}

} // namespace
