// The view object, its diagnostics and its frame-move timer.
#include "view3d/ZYRD3DView8.h"

#include "diag/HResultName.h"
#include "view3d/ViewFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace felvaro::test {
namespace {

using ::testing::ElementsAre;

using ViewObjectTest = ViewFixture;

TEST_F(ViewObjectTest, FreshViewIsClosed) {
    RecordingView& view = View();
    EXPECT_EQ(view.m_nFrameMoveInterval, 0u);
    EXPECT_EQ(view.m_nFrameMoveTimer, 0u);
    EXPECT_EQ(view.m_szTrace[0], '\0');
    EXPECT_EQ(view.m_ClearColor, 0u);
    EXPECT_EQ(view.m_pD3D, nullptr);
    EXPECT_EQ(view.m_pDevice, nullptr);
    // The caps pointer refers to one of the view's own members from the start, so it is not null
    // even before a device is chosen.
    EXPECT_EQ(view.m_pCaps, &view.m_CapsREF);
    EXPECT_EQ(view.m_DisplayMode.Width, 0u);
    EXPECT_EQ(view.m_PresentParams.hDeviceWindow, nullptr);
    EXPECT_EQ(view.m_fWidth, 0.0f);
    EXPECT_EQ(view.m_fHeight, 0.0f);
    // A closed view starts with a failure code, so it does not pass for a view with a ready
    // device.
    EXPECT_EQ(view.m_hrDevice, D3DERR_INVALIDDEVICE);
    EXPECT_EQ(view.m_bInitPending, TRUE);
    EXPECT_EQ(view.m_nResetTimer, 0u);
    EXPECT_TRUE(m_graphics.Direct3Ds().empty()) << "creating the window opens nothing";
}

TEST_F(ViewObjectTest, IsCreatableByItsRunTimeClass) {
    const CRuntimeClass* runtimeClass = RUNTIME_CLASS(CZYRD3DView8);
    EXPECT_STREQ(runtimeClass->m_lpszClassName, "CZYRD3DView8");
    // Each class has a single run-time class object, so comparing addresses is enough to prove the
    // direct base.
    EXPECT_EQ(runtimeClass->m_pBaseClass, RUNTIME_CLASS(CView));
    CObject* created = runtimeClass->CreateObject();
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsKindOf(RUNTIME_CLASS(CZYRD3DView8)));
    // Deleted through the CObject pointer, which relies on the virtual destructor of CObject.
    delete created;
}

// ---- Trace

TEST_F(ViewObjectTest, TraceReplacesTheLineAndEndsItWithANewline) {
    View().Trace("%s: %d x %d", "Open3D", 640, 480);
    EXPECT_EQ(TraceLine(), "Open3D: 640 x 480\n");
    // Shorter than the line before it, so any leftover of the old text would show up in the
    // comparison.
    View().Trace("short");
    EXPECT_EQ(TraceLine(), "short\n");
    View().Trace(nullptr);
    EXPECT_EQ(TraceLine(), "short\n") << "a null format writes nothing";
}

TEST_F(ViewObjectTest, TraceCutsAnOverlongLineKeepingItsNewline) {
    // A marker: a write past the end of the trace buffer would change this value, which is checked
    // again at the end.
    View().m_ClearColor = 0x12345678; // the field after the buffer
    View().Trace("%s", std::string(3000, 'x').c_str());
    std::string line = TraceLine();
    EXPECT_EQ(line.size(), ZYRD_TRACE_BUFFER_SIZE - 1);
    // A buffer of N bytes holds N - 2 characters of text, the newline and the terminator. The text
    // gives way, not the newline, and the string length is N - 1.
    EXPECT_EQ(line, std::string(ZYRD_TRACE_BUFFER_SIZE - 2, 'x') + "\n");
    EXPECT_EQ(View().m_ClearColor, 0x12345678u);
}

// ---- ReportError

struct ReportCase {
    const char* name;
    const char* where;
    const char* what;
    HRESULT code;
    const char* line;
};

// The code is printed in hexadecimal without padding, so S_FALSE appears as 0x1. A code with no
// entry in the name table is still reported with its number, under the name 'Unknown'.
const ReportCase s_reportCases[] = {
    {"NoAdapter", "Open3D", "GetAdapterCount (no adapters)", E_FAIL,
     "ERROR: Open3D: GetAdapterCount (no adapters) returned 0x80004005 ('E_FAIL')\n"},
    {"DeviceLost", "OnDraw", "Render", D3DERR_DEVICELOST,
     "ERROR: OnDraw: Render returned 0x88760868 ('D3DERR_DEVICELOST')\n"},
    {"NoLeadingZeros", "Where", "What", S_FALSE, "ERROR: Where: What returned 0x1 ('S_FALSE')\n"},
    {"UnknownCode", "Where", "What", 0x7FFFFFFF, "ERROR: Where: What returned 0x7FFFFFFF ('Unknown')\n"},
};

TEST_F(ViewObjectTest, ReportErrorWritesTheLineNamingTheCode) {
    for (const ReportCase& report : s_reportCases) {
        SCOPED_TRACE(report.name);
        View().ReportError(report.where, report.what, report.code);
        EXPECT_EQ(ErrorLine(), report.line);
    }
}

TEST_F(ViewObjectTest, ReportErrorWithCodeZeroKeepsTheLine) {
    View().ReportError("OnDraw", "Render", D3DERR_DEVICELOST);
    // Success writes nothing and does not clear the buffer either, so the last real error stays
    // readable.
    View().ReportError("Open3D", "InitDeviceObjects", S_OK);
    EXPECT_EQ(ErrorLine(), "ERROR: OnDraw: Render returned 0x88760868 ('D3DERR_DEVICELOST')\n");
}

// The longest texts the program reports with, against every name a code can have.
TEST_F(ViewObjectTest, EveryReportLineOfTheProgramFitsTheBuffer) {
    const char* where = "RestoreDeviceObjects";
    const char* what = "GetAdapterCount (no adapters)";
    for (const HResultRow& row : HResultTable()) {
        auto code = static_cast<HRESULT>(row.code);
        // S_OK writes no line, so the buffer would still hold the previous row's text and the
        // comparison would fail.
        if (code == S_OK) {
            continue;
        }
        // The expected line is built separately in an array larger than the view's buffer, so a
        // line that the view had to cut would differ from it.
        char expected[512];
        std::snprintf(expected, sizeof expected, "ERROR: %s: %s returned 0x%X ('%s')\n", where, what,
                      row.code, row.name);
        View().ReportError(where, what, code);
        ASSERT_EQ(ErrorLine(), expected) << row.name;
    }
}

TEST_F(ViewObjectTest, OverlongReportIsCutKeepingItsNewline) {
    // With this name the full line would take 447 characters: 7 for the prefix, 400 for the name
    // and 40 for the rest. That is more than the buffer holds.
    std::string where(400, 'w');
    View().ReportError(where.c_str(), "Render", E_FAIL);
    std::string line = ErrorLine();
    // Stops the test on a wrong length, since back() below needs a line that is not empty.
    ASSERT_EQ(line.size(), ZYRD_ERROR_BUFFER_SIZE - 1);
    EXPECT_EQ(line.substr(0, 7), "ERROR: ");
    EXPECT_EQ(line.back(), '\n');
}

// The lines a failed open writes reach the standard error too, when the program's diagnostics are
// echoed there, and still fill their buffers as before.
TEST_F(ViewObjectTest, FailedOpenIsEchoedToTheStandardErrorWhenFelvaroTraceAsks) {
    m_graphics.Settings().adapterCount = 0;
    auto openCapturingErrors = [&](const char* trace) {
        // The variable changes between two openings in one process, so the view's diagnostics must
        // follow its current value and not one remembered from the first use.
        setenv("FELVARO_TRACE", trace, 1);
        testing::internal::CaptureStderr();
        SendInitialUpdate();
        std::string errors = testing::internal::GetCapturedStderr();
        unsetenv("FELVARO_TRACE");
        return errors;
    };
    const std::string name = std::string(program_invocation_short_name) + ": ";
    const std::string report =
        "ERROR: Open3D: GetAdapterCount (no adapters) returned 0x80004005 ('E_FAIL')\n";
    const std::string lastReport = "ERROR: OnInitialUpdate: Open3D returned 0x80004005 ('E_FAIL')\n";

    std::string errors = openCapturingErrors("1");
    // The trace line ends in a pointer value that differs from run to run, so only its beginning
    // is compared.
    EXPECT_EQ(errors.rfind(name + "Open3D: Direct3D = 0x", 0), 0u) << "the trace line first: " << errors;
    // The leading newline ties the two reports to the end of the trace line. With the count of
    // three newlines below, nothing else can have been printed. The inner failure comes first,
    // then the caller's report of it.
    EXPECT_NE(errors.find("\n" + name + report + name + lastReport), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 3) << errors;
    EXPECT_EQ(ErrorLine(), lastReport) << "the buffer keeps its line";

    // Returns the view to its closed state, so that the second initial update opens from the
    // beginning and fails in the same way.
    View().Close3D();
    EXPECT_EQ(openCapturingErrors("0"), "");
    EXPECT_EQ(ErrorLine(), lastReport);
}

// ---- Frame-move timer

TEST_F(ViewObjectTest, FrameMoveTimerTicksUnderItsIdAndRunsFrameMove) {
    EXPECT_EQ(View().StartFrameMoveTimer(100), TRUE);
    EXPECT_EQ(View().m_nFrameMoveTimer, ZYRD_FRAMEMOVE_TIMER_ID);
    EXPECT_EQ(View().m_nFrameMoveInterval, 100u);
    RunFor(300);
    EXPECT_THAT(View().m_timerTicks,
                ElementsAre(ZYRD_FRAMEMOVE_TIMER_ID, ZYRD_FRAMEMOVE_TIMER_ID, ZYRD_FRAMEMOVE_TIMER_ID));
    EXPECT_EQ(Log().Count("FrameMove"), 3u);
}

TEST_F(ViewObjectTest, DefaultFrameMoveRepaintsWithoutErasing) {
    // The qualified name bypasses the recording override and runs the view's own default.
    View().CZYRD3DView8::FrameMove();
    m_host.Pump();
    // An invalidation that asked for an erase would put WM_ERASEBKGND in this list as well.
    EXPECT_THAT(View().m_messages, ElementsAre(WM_PAINT));
}

TEST_F(ViewObjectTest, RestartingReplacesTheRunningTimer) {
    View().StartFrameMoveTimer(100);
    EXPECT_EQ(View().StartFrameMoveTimer(250), TRUE);
    EXPECT_EQ(View().m_nFrameMoveInterval, 250u);
    // The 250 ms timer ticks at 250 and 500. Had the 100 ms timer survived, it would have added
    // five more ticks.
    RunFor(500);
    EXPECT_THAT(View().m_timerTicks, ElementsAre(ZYRD_FRAMEMOVE_TIMER_ID, ZYRD_FRAMEMOVE_TIMER_ID))
        << "only the new interval ticks";
}

TEST_F(ViewObjectTest, StartingWithZeroStopsTheTimer) {
    View().StartFrameMoveTimer(100);
    // Stopping counts as success, although no timer runs afterwards. Unlike a failed start, it
    // also clears the interval.
    EXPECT_EQ(View().StartFrameMoveTimer(0), TRUE);
    EXPECT_EQ(View().m_nFrameMoveTimer, 0u);
    EXPECT_EQ(View().m_nFrameMoveInterval, 0u);
    RunFor(300);
    EXPECT_TRUE(View().m_timerTicks.empty());
}

TEST_F(ViewObjectTest, TimerThatCannotStartIsTracedAndKeepsTheInterval) {
    // Makes the first attempt to set a timer fail.
    m_host.Faults().Fail(WindowSystemFaults::SetTimer, FaultRule::Once(1));
    EXPECT_EQ(View().StartFrameMoveTimer(100), FALSE);
    EXPECT_EQ(TraceLine(), "Failed starting FrameMove timer, 100 ms\n");
    EXPECT_EQ(View().m_nFrameMoveTimer, 0u);
    // The requested interval is stored even though the start failed, while the id of 0 is what
    // marks the timer as not running.
    EXPECT_EQ(View().m_nFrameMoveInterval, 100u);
    // With an id of 0 there is no timer to stop, so this returns without touching the interval,
    // which stopping a running timer would set to 0.
    View().StopFrameMoveTimer();
    EXPECT_EQ(View().m_nFrameMoveInterval, 100u) << "stopping a timer that does not run changes nothing";
    RunFor(300);
    EXPECT_TRUE(View().m_timerTicks.empty());
}

} // namespace
} // namespace felvaro::test
