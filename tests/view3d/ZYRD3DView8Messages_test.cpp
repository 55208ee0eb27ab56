// How window messages drive the view: a frame per paint, no background erase, timer dispatch by id, and a
// reset when the client size changes.
#include "view3d/ZYRD3DView8.h"

#include "view3d/ViewFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The fake device logs each call under its interface and method name, and answers are set under
// the same text. One constant for both keeps a setup and the log check that follows it from
// drifting apart.
constexpr const char* TestCooperativeLevel = "IDirect3DDevice8::TestCooperativeLevel";
constexpr const char* Reset = "IDirect3DDevice8::Reset";

// ---- Painting

struct FrameCase {
    const char* name;
    // Runs after the device has opened and before the paint, so what it sets affects the frame and
    // not the opening.
    void (*arrange)(FakeGraphics& graphics, RecordingView& view);
    std::vector<std::string> calls; // after the two status tests
    const char* errorLine;
};

// GoogleTest finds this overload by the argument's namespace and prints the case name in failures,
// instead of dumping the bytes of the struct.
void PrintTo(const FrameCase& value, std::ostream* os) {
    *os << value.name;
}

// The cases differ in where the frame stops. A failed Render still ends the scene and presents it,
// because BeginScene succeeded and must be paired; its error is only reported.
const FrameCase s_frameCases[] = {
    {"Ready",
     [](FakeGraphics&, RecordingView&) {},
     {"PreDraw3D", "IDirect3DDevice8::Clear", "IDirect3DDevice8::BeginScene", "Render",
      "IDirect3DDevice8::EndScene", "IDirect3DDevice8::Present", "PostDraw3D"},
     ""},
    {"NotReady",
     [](FakeGraphics& graphics, RecordingView&) {
         // A lost device still gets both status tests, but nothing follows them, not even the
         // PreDraw3D hook.
         graphics.SetResult(TestCooperativeLevel, D3DERR_DEVICELOST);
     },
     {},
     ""},
    {"BeginSceneFails",
     [](FakeGraphics& graphics, RecordingView&) {
         // No scene was begun, so neither Render, EndScene nor Present may follow. PostDraw3D
         // still runs, which keeps it paired with PreDraw3D.
         graphics.SetResult("IDirect3DDevice8::BeginScene", D3DERR_INVALIDCALL);
     },
     {"PreDraw3D", "IDirect3DDevice8::Clear", "IDirect3DDevice8::BeginScene", "PostDraw3D"},
     "ERROR: OnDraw: BeginScene returned 0x8876086C ('D3DERR_INVALIDCALL')\n"},
    {"RenderFails",
     [](FakeGraphics&, RecordingView& view) { view.m_results.render = E_FAIL; },
     {"PreDraw3D", "IDirect3DDevice8::Clear", "IDirect3DDevice8::BeginScene", "Render",
      "IDirect3DDevice8::EndScene", "IDirect3DDevice8::Present", "PostDraw3D"},
     "ERROR: OnDraw: Render returned 0x80004005 ('E_FAIL')\n"},
};

class FrameTest : public ViewFixture, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTest, PaintDrawsOneFrameWhenReady) {
    const FrameCase& frame = GetParam();
    OpenReady();
    frame.arrange(m_graphics, View());
    Paint();
    // Both status tests lead in every case, the lost device included, so the table lists just what
    // comes after them.
    std::vector<std::string> expected = {TestCooperativeLevel, TestCooperativeLevel};
    expected.insert(expected.end(), frame.calls.begin(), frame.calls.end());
    // The whole log is compared in order, so an extra call fails the test as surely as a missing
    // one.
    EXPECT_THAT(Log().Names(), ElementsAreArray(expected));
    EXPECT_EQ(ErrorLine(), frame.errorLine);
}

INSTANTIATE_TEST_SUITE_P(OnDraw, FrameTest, ::testing::ValuesIn(s_frameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

using PaintTest = ViewFixture;

TEST_F(PaintTest, FrameIsClearedToTheViewColourAndPresentedWhole) {
    OpenReady();
    View().m_ClearColor = 0xFF336699;
    Paint();
    const FakeCall* clear = Log().Last("IDirect3DDevice8::Clear");
    ASSERT_NE(clear, nullptr);
    // The integer arguments in the order of Clear, with the float depth logged apart: no
    // rectangles (count 0, null list), the flags, the colour, and stencil value 0. The depth of
    // 1.0 checked next is the far plane.
    EXPECT_THAT(clear->args, ElementsAre(0u, 0u, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699u, 0u));
    EXPECT_THAT(clear->floats, ElementsAre(1.0f));
    // Null source, destination, window override and dirty region: the whole back buffer goes to
    // the whole client area of the device's own window.
    EXPECT_THAT(Log().LastCall("IDirect3DDevice8::Present").args, ElementsAre(0u, 0u, 0u, 0u));
}

TEST_F(PaintTest, WithoutADepthBufferTheClearFlagsStayTheSame) {
    // Set before the view opens, since the depth format is settled while the device is being
    // created.
    m_graphics.SetResult("IDirect3D8::CheckDeviceFormat", D3DERR_NOTAVAILABLE);
    OpenReady();
    Paint();
    EXPECT_THAT(Log().LastCall("IDirect3DDevice8::Clear").args,
                ElementsAre(_, _, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, _, _));
}

TEST_F(PaintTest, BackgroundIsNeverErased) {
    HDC dc = ::GetDC(ViewWindow());
    // A nonzero answer tells Windows that the background is dealt with. The message must also stay
    // away from the default procedure, which would fill the area with the class brush and make the
    // view flicker between frames.
    EXPECT_EQ(::SendMessage(ViewWindow(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), TRUE);
    ::ReleaseDC(ViewWindow(), dc);
    EXPECT_THAT(View().m_defaultMessages, IsEmpty());

    ::InvalidateRect(ViewWindow(), nullptr, TRUE);
    // The invalidation asks for an erase, so this pump sends WM_ERASEBKGND along with the paint.
    // The view was not opened in this test, so no frame can cover up a fill: a pixel that is not 0
    // would come from the brush.
    m_host.Pump();
    EXPECT_EQ(m_host.SurfacePixel(ViewWindow(), ViewWidthPx / 2, ViewHeightPx / 2), 0u)
        << "the class brush never filled the client area";
}

// ---- Timer ticks

struct TickCase {
    const char* name;
    UINT resetTimer; // the stored ids when the tick arrives
    UINT frameMoveTimer;
    UINT_PTR id;
    // Whether the tick leads to a status test at all; how many there are is left open.
    bool checksDevice;
    bool movesFrame;
};

void PrintTo(const TickCase& value, std::ostream* os) {
    *os << value.name;
}

// RecoveryIdComparedFirst stores one id in both fields, so the tick matches both and the outcome
// shows which comparison comes first. In IdZeroWithNoTimers the tick's id equals both stored
// values, yet nothing may run, because a stored 0 means that no timer is running.
const TickCase s_tickCases[] = {
    {"RecoveryTick", ZYRD_RESET_TIMER_ID, ZYRD_FRAMEMOVE_TIMER_ID, ZYRD_RESET_TIMER_ID, true, false},
    {"FrameMoveTick", ZYRD_RESET_TIMER_ID, ZYRD_FRAMEMOVE_TIMER_ID, ZYRD_FRAMEMOVE_TIMER_ID, false, true},
    {"RecoveryIdComparedFirst", ZYRD_FRAMEMOVE_TIMER_ID, ZYRD_FRAMEMOVE_TIMER_ID, ZYRD_FRAMEMOVE_TIMER_ID,
     true, false},
    {"ForeignId", ZYRD_RESET_TIMER_ID, ZYRD_FRAMEMOVE_TIMER_ID, 7, false, false},
    {"IdZeroWithNoTimers", 0, 0, 0, false, false},
};

class TickTest : public ViewFixture, public ::testing::WithParamInterface<TickCase> {};

TEST_P(TickTest, TickIsDispatchedByItsIdThenGoesToTheDefaultProcedure) {
    const TickCase& tick = GetParam();
    OpenReady();
    // The ids are written straight into the view, so no real timer runs and the message sent below
    // is the only tick.
    View().m_nResetTimer = tick.resetTimer;
    View().m_nFrameMoveTimer = tick.frameMoveTimer;
    ::SendMessage(ViewWindow(), WM_TIMER, tick.id, 0);
    // The tick is sent and no messages are pumped afterwards. The repaint that a frame move asks
    // for therefore stays pending and cannot add status tests of its own.
    EXPECT_EQ(Log().Count(TestCooperativeLevel) != 0, tick.checksDevice);
    EXPECT_EQ(Log().Count("FrameMove"), tick.movesFrame ? 1u : 0u);
    // Handled or not, the tick is passed on, and exactly once.
    EXPECT_THAT(View().m_defaultMessages, ElementsAre(WM_TIMER));
}

INSTANTIATE_TEST_SUITE_P(OnTimer, TickTest, ::testing::ValuesIn(s_tickCases),
                         [](const ::testing::TestParamInfo<TickCase>& info) { return info.param.name; });

using FrameMoveTest = ViewFixture;

TEST_F(FrameMoveTest, EveryFrameMoveTickLeadsToAFrame) {
    OpenReady();
    View().StartFrameMoveTimer(100);
    // At 100 ms the ticks fall at 100, 200 and 300, giving three frame moves. Three presents as
    // well means that each repaint is served before the next tick; invalidations left waiting
    // would merge into one paint.
    RunFor(300);
    EXPECT_EQ(Log().Count("FrameMove"), 3u);
    EXPECT_EQ(Log().Count("IDirect3DDevice8::Present"), 3u);
}

// ---- Resizing

struct SizeCase {
    const char* name;
    bool ready;
    int widthPx;
    int heightPx;
    bool resets;
};

void PrintTo(const SizeCase& value, std::ostream* os) {
    *os << value.name;
}

// A change in one dimension is enough for a reset. Minimised sends 0 x 0, which counts as a
// changed size like any other. NotReady has a new size too, but the state of the device is what
// holds the reset back.
const SizeCase s_sizeCases[] = {
    {"SameSize", true, ViewWidthPx, ViewHeightPx, false},
    {"NewHeightOnly", true, ViewWidthPx, 60, true},
    {"NewWidthOnly", true, 80, ViewHeightPx, true},
    {"Minimised", true, 0, 0, true},
    {"NotReady", false, 80, 60, false},
};

class SizeTest : public ViewFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeTest, SizeMessageResetsAReadyDeviceWhoseSizeChanged) {
    const SizeCase& size = GetParam();
    OpenReady();
    // The view acts on the status it stored at its last test, so losing the device is not enough:
    // the paint makes the view notice. The log is then emptied of that paint's own status tests.
    if (!size.ready) {
        m_graphics.SetResult(TestCooperativeLevel, D3DERR_DEVICELOST);
        Paint();
        Log().Clear();
    }
    ::SendMessage(ViewWindow(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.widthPx, size.heightPx));

    if (size.resets) {
        // Objects must be let go before Reset and can be rebuilt only after it. The two status
        // tests come last. Other logged calls are filtered out, so this fixes the order of these
        // steps and nothing more.
        EXPECT_THAT(Log().NamesAmong(
                        {"InvalidateDeviceObjects", Reset, "RestoreDeviceObjects", TestCooperativeLevel}),
                    ElementsAre("InvalidateDeviceObjects", Reset, "RestoreDeviceObjects",
                                TestCooperativeLevel, TestCooperativeLevel));
        EXPECT_EQ(m_app.m_waitCursorCalls, 2) << "shown and removed";
    } else {
        EXPECT_THAT(Log().Names(), IsEmpty());
        EXPECT_EQ(m_app.m_waitCursorCalls, 0);
    }
    // Checked on both paths: a cursor left showing would outlive the message.
    EXPECT_EQ(m_app.m_waitCursorDepth, 0);
    EXPECT_THAT(View().m_defaultMessages, ElementsAre(WM_SIZE));
}

INSTANTIATE_TEST_SUITE_P(OnSize, SizeTest, ::testing::ValuesIn(s_sizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

using ResizeTest = ViewFixture;

TEST_F(ResizeTest, ResetTakesTheNewClientSize) {
    OpenReady();
    Resize(100, 30);
    EXPECT_EQ(View().m_fWidth, 100.0f);
    EXPECT_EQ(View().m_fHeight, 30.0f);
    // The halves are derived from the new size, 100 / 2 and 30 / 2, and must be updated together
    // with it.
    EXPECT_EQ(View().m_fHalfWidth, 50.0f);
    EXPECT_EQ(View().m_fHalfHeight, 15.0f);
    // The repaint that follows the resize must not reset the device a second time.
    EXPECT_EQ(Log().Count(Reset), 1u);
}

TEST_F(ResizeTest, SizeBeforeTheInitialUpdateReachesOnlyTheDefaultProcedure) {
    Resize(100, 80);
    // No device has been opened yet, so there is nothing to test or reset.
    EXPECT_THAT(Log().Names(), IsEmpty());
    EXPECT_THAT(View().m_defaultMessages, ElementsAre(WM_SIZE));
}

TEST_F(ResizeTest, SizeWhileNotReadyIsTakenAtTheNextSuccessfulReset) {
    OpenReady();
    m_graphics.SetResult(TestCooperativeLevel, D3DERR_DEVICELOST);
    Paint();
    Resize(100, 80);
    EXPECT_EQ(Log().Count(Reset), 0u);
    // The stored size describes the device's current buffers, not the window, so it keeps its old
    // value until a reset succeeds.
    EXPECT_EQ(View().m_fWidth, 64.0f);

    m_graphics.SetResult(TestCooperativeLevel, D3D_OK);
    // Queued answers are used up before the standing one. The next status test hears that a reset
    // is possible, and the tests after it hear that the device is fine.
    m_graphics.QueueResults(TestCooperativeLevel, {D3DERR_DEVICENOTRESET});
    // Long enough for the recovery timer to tick. That tick resets the device, and the reset picks
    // up the client size that was passed over earlier.
    RunFor(500);
    EXPECT_EQ(Log().Count(Reset), 1u);
    EXPECT_EQ(View().m_fWidth, 100.0f);
    EXPECT_EQ(View().m_fHeight, 80.0f);
}

// A reset that failed for one size (a window too large for the device) is tried again at the next size
// change, without waiting for the recovery timer.
TEST_F(ResizeTest, DeviceThatCouldNotBeResetIsResetAtTheNextSizeChange) {
    OpenReady();
    m_graphics.SetResult(Reset, D3DERR_OUTOFVIDEOMEMORY);
    // With both answers standing, each reset fails and each status test asks for another, so the
    // view cannot recover during this resize.
    m_graphics.SetResult(TestCooperativeLevel, D3DERR_DEVICENOTRESET);
    Resize(32767, 32767);
    ASSERT_NE(View().m_hrDevice, S_OK);

    m_graphics.ClearAnswers();
    // The failures are gone, and a single "not reset" answer is left to start the reset. No time
    // is run after the resize, so the recovery timer has no part in it.
    m_graphics.QueueResults(TestCooperativeLevel, {D3DERR_DEVICENOTRESET});
    Log().Clear();
    Resize(100, 80);
    EXPECT_EQ(Log().Count(Reset), 1u);
    EXPECT_EQ(View().m_hrDevice, S_OK);
    EXPECT_EQ(View().m_fWidth, 100.0f);
    EXPECT_EQ(View().m_fHeight, 80.0f);
}

// A window grown past what the device has memory for stays open and empty; the program says why once,
// not at every retry, and again only after a frame fitted in between.
TEST_F(ResizeTest, AFrameWithoutMemoryIsSaidOnceAndTheWindowStays) {
    OpenReady();
    // Run twice below, before and after a frame that fits, and expected to print the same single
    // line both times.
    auto growPastMemory = [&] {
        m_graphics.SetResult(Reset, E_OUTOFMEMORY);
        m_graphics.SetResult(TestCooperativeLevel, D3DERR_DEVICENOTRESET);
        testing::internal::CaptureStderr();
        Resize(32767, 32767);
        // In an earlier test 500 ms is enough for a recovery attempt, so this spans several
        // failing retries, each a chance to repeat the message.
        RunFor(1500);
        return testing::internal::GetCapturedStderr();
    };
    const std::string line = std::string(program_invocation_short_name) +
                             ": not enough memory to draw a 32767 x 32767 frame; the window stays empty "
                             "until a smaller one fits\n";
    // The complete captured text is compared, so a second copy of the line would fail here.
    EXPECT_EQ(growPastMemory(), line);
    EXPECT_TRUE(::IsWindow(ViewWindow()));
    EXPECT_EQ(View().m_nResetTimer, ZYRD_RESET_TIMER_ID) << "still trying";

    m_graphics.ClearAnswers();
    m_graphics.QueueResults(TestCooperativeLevel, {D3DERR_DEVICENOTRESET});
    Resize(100, 80);
    // The second round means something only if a frame really fitted in between, so the test stops
    // here otherwise.
    ASSERT_EQ(View().m_hrDevice, S_OK);
    EXPECT_EQ(growPastMemory(), line) << "said again after a frame fitted";
}

TEST_F(ResizeTest, FailedResizeResetIsTriedOnceMoreByTheStatusTest) {
    OpenReady();
    std::vector<std::string> errorBeforeEachReset;
    std::vector<HRESULT> answers = {E_FAIL, D3DERR_INVALIDCALL};
    // Records the error line as it stands when each Reset arrives, which shows what had been
    // reported before that attempt.
    m_graphics.SetAnswer(Reset, [&](const FakeCall&) {
        errorBeforeEachReset.push_back(g_szError);
        HRESULT answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    // The status test after the failed resize reset hears that the device still needs one, and
    // makes the second attempt itself.
    m_graphics.QueueResults(TestCooperativeLevel, {D3DERR_DEVICENOTRESET});

    m_host.SetClientSize(ViewWindow(), 80, 60); // no pump: the repaint would test the device again
    EXPECT_EQ(Log().Count(Reset), 2u);
    // The line is empty at the first attempt and holds the first failure at the second, so each
    // failure is reported before the next try. The second report then replaces the first in the
    // buffer.
    EXPECT_THAT(errorBeforeEachReset,
                ElementsAre("", "ERROR: Reset3D: IDirect3DDevice8::Reset returned 0x80004005 ('E_FAIL')\n"));
    EXPECT_EQ(ErrorLine(),
              "ERROR: Reset3D: IDirect3DDevice8::Reset returned 0x8876086C ('D3DERR_INVALIDCALL')\n");
    EXPECT_EQ(View().m_hrDevice, D3DERR_INVALIDCALL);
    EXPECT_EQ(View().m_fWidth, 64.0f) << "no failed reset takes the size";
    EXPECT_EQ(m_app.m_waitCursorDepth, 0);
}

TEST_F(ResizeTest, WaitCursorIsRemovedWhenAnExceptionLeavesTheReset) {
    OpenReady();
    View().m_onRestore = [] { throw std::runtime_error("restore failed"); };
    // Called directly rather than through a message, so the exception reaches the test without
    // crossing the window procedure.
    EXPECT_THROW(View().OnSize(SIZE_RESTORED, 80, 60), std::runtime_error);
    // The second call is made while the exception unwinds, so removing the cursor cannot depend on
    // the reset returning normally.
    EXPECT_EQ(m_app.m_waitCursorCalls, 2);
    EXPECT_EQ(m_app.m_waitCursorDepth, 0);
}

} // namespace
} // namespace felvaro::test
