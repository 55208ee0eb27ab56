// The fixture of the 3D view's tests: a headless host, an application object (for the wait cursor), a
// 64x48 view window inside a parent window, and the graphics fake in place of Direct3DCreate8. The view
// records its hooks into the fake's call log, so their order among the device calls shows.
#pragma once

#include "afx/CDC.h"
#include "afx/CWinApp.h"
#include "afx/CWnd.h"
#include "afx/afxpriv.h"
#include "afx/afxres.h"
#include "support/FakeGraphics.h"
#include "view3d/ViewFaults.h"
#include "view3d/ZYRD3DView8.h"
#include "win32/headless/HeadlessHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace felvaro::test {

// An application object that counts the wait cursor it is asked for.
class WaitCursorApp : public CWinApp {
public:
    WaitCursorApp() : CWinApp("View3DTest") {}
    void DoWaitCursor(int nCode) override {
        if (nCode == 1 || nCode == -1) {
            m_waitCursorDepth += nCode;
            ++m_waitCursorCalls;
        }
        CWinApp::DoWaitCursor(nCode);
    }
    int m_waitCursorDepth = 0;
    int m_waitCursorCalls = 0;
};

// A derived view that records each hook, answers with the results the test sets, and opens the base's
// fields and handlers to the test.
class RecordingView : public CZYRD3DView8 {
public:
    explicit RecordingView(FakeCallLog* log) : m_log(log) {}

    using CZYRD3DView8::m_bInitPending;
    using CZYRD3DView8::m_CapsHAL;
    using CZYRD3DView8::m_CapsREF;
    using CZYRD3DView8::m_ClearColor;
    using CZYRD3DView8::m_DisplayMode;
    using CZYRD3DView8::m_fHalfHeight;
    using CZYRD3DView8::m_fHalfWidth;
    using CZYRD3DView8::m_fHeight;
    using CZYRD3DView8::m_fWidth;
    using CZYRD3DView8::m_hrDevice;
    using CZYRD3DView8::m_nFrameMoveInterval;
    using CZYRD3DView8::m_nFrameMoveTimer;
    using CZYRD3DView8::m_nResetTimer;
    using CZYRD3DView8::m_pCaps;
    using CZYRD3DView8::m_pD3D;
    using CZYRD3DView8::m_pDevice;
    using CZYRD3DView8::m_PresentParams;
    using CZYRD3DView8::m_szTrace;
    using CZYRD3DView8::m_Viewport;
    using CZYRD3DView8::OnEraseBkgnd;
    using CZYRD3DView8::OnSize;
    using CZYRD3DView8::OnTimer;

    struct HookResults {
        HRESULT init = S_OK;
        HRESULT invalidate = S_OK;
        HRESULT restore = S_OK;
        HRESULT destroy = S_OK;
        HRESULT render = S_OK;
    } m_results;
    // How often each hook ran.
    std::map<std::string, int> m_hookCounts;
    // The trace line as each hook found it, latest call of each.
    std::map<std::string, std::string> m_traceAtHook;
    // Runs inside RestoreDeviceObjects before it answers (a test may throw from here).
    std::function<void()> m_onRestore;
    // Messages the window received, and those that reached the default window procedure.
    std::vector<UINT> m_messages;
    std::vector<UINT> m_defaultMessages;
    std::vector<UINT_PTR> m_timerTicks; // the ids of WM_TIMER, in order

    HRESULT InitDeviceObjects() override { return Note("InitDeviceObjects", m_results.init); }
    HRESULT InvalidateDeviceObjects() override {
        return Note("InvalidateDeviceObjects", m_results.invalidate);
    }
    HRESULT RestoreDeviceObjects() override {
        Note("RestoreDeviceObjects", S_OK);
        if (m_onRestore) {
            m_onRestore();
        }
        return m_results.restore;
    }
    HRESULT DestroyDeviceObjects() override { return Note("DestroyDeviceObjects", m_results.destroy); }
    HRESULT Render() override { return Note("Render", m_results.render); }
    HRESULT FrameMove() override {
        Note("FrameMove", S_OK);
        return CZYRD3DView8::FrameMove();
    }
    void PreDraw3D(CDC* pDC) override {
        Note("PreDraw3D", S_OK);
        CZYRD3DView8::PreDraw3D(pDC);
    }
    void PostDraw3D(CDC* pDC) override {
        Note("PostDraw3D", S_OK);
        CZYRD3DView8::PostDraw3D(pDC);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        m_messages.push_back(message);
        if (message == WM_TIMER) {
            m_timerTicks.push_back(wParam);
        }
        return CZYRD3DView8::WindowProc(message, wParam, lParam);
    }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        m_defaultMessages.push_back(message);
        return CZYRD3DView8::DefWindowProc(message, wParam, lParam);
    }

private:
    HRESULT Note(const char* hook, HRESULT result) {
        ++m_hookCounts[hook];
        m_traceAtHook[hook] = m_szTrace;
        if (m_log != nullptr) {
            m_log->Note(hook);
        }
        return result;
    }

    FakeCallLog* m_log;
};

// Installed before anything else of the fixture exists, so the application and windows find it. Records
// the timers set (id and interval), since a replaced timer cannot be told from the one it replaced.
class InstalledHeadlessHost : public HeadlessHost {
public:
    InstalledHeadlessHost() { Install(); }
    void TimerStarted(HWND /*hWnd*/, UINT_PTR id, UINT elapseMs) override {
        m_timersSet.push_back({id, elapseMs});
    }
    struct TimerSet {
        UINT_PTR id;
        UINT elapseMs;
        bool operator==(const TimerSet&) const = default;
    };
    std::vector<TimerSet> m_timersSet;
};

inline constexpr int ViewWidthPx = 64;
inline constexpr int ViewHeightPx = 48;

class ViewFixture : public ::testing::Test {
protected:
    ViewFixture() {
        m_host.Faults().Replace(ViewFaults::Direct3DCreate, &FakeGraphics::Direct3DCreate8);
        g_szError[0] = '\0';
        m_parent.CreateEx(0, AfxRegisterWndClass(0), "View3DTest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                          ViewWidthPx, ViewHeightPx, nullptr, nullptr);
        m_host.SetClientSize(m_parent.m_hWnd, ViewWidthPx, ViewHeightPx);
        m_view = new RecordingView(&m_graphics.Log());
        RECT rect{0, 0, ViewWidthPx, ViewHeightPx};
        m_view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, &m_parent, AFX_IDW_PANE_FIRST);
        m_host.SetClientSize(m_view->m_hWnd, ViewWidthPx, ViewHeightPx);
        m_host.Pump();
        m_graphics.Log().Clear();
        ForgetMessages();
    }

    ~ViewFixture() override {
        DestroyView();
        EXPECT_TRUE(m_host.Failures().empty())
            << "the host met something unscripted: " << m_host.Failures().front();
        m_parent.DestroyWindow();
    }

    RecordingView& View() { return *m_view; }
    HWND ViewWindow() const { return m_view->m_hWnd; }
    FakeCallLog& Log() { return m_graphics.Log(); }

    // The initial update, as the framework sends it.
    void SendInitialUpdate() { ::SendMessage(ViewWindow(), WM_INITIALUPDATE, 0, 0); }
    // The initial update and the paint it asks for, with the fake answering everything with success;
    // then the records start afresh.
    void OpenReady() {
        SendInitialUpdate();
        m_host.Pump();
        ASSERT_EQ(View().m_hrDevice, S_OK);
        Log().Clear();
        ForgetMessages();
        m_host.m_timersSet.clear();
    }
    // A paint of the whole client area, as the message loop produces it.
    void Paint() {
        ::InvalidateRect(ViewWindow(), nullptr, FALSE);
        m_host.Pump();
    }
    // Lets the virtual clock run, every timer ticking as often as it would.
    void RunFor(DWORD milliseconds) { m_host.RunFor(milliseconds); }
    // The user gives the view a new client size: WM_SIZE.
    void Resize(int widthPx, int heightPx) {
        m_host.SetClientSize(ViewWindow(), widthPx, heightPx);
        m_host.Pump();
    }
    // Destroys the view's window; the framework then deletes the view.
    void DestroyView() {
        if (m_view != nullptr) {
            m_view->DestroyWindow();
            m_view = nullptr;
        }
    }

    void ForgetMessages() {
        m_view->m_messages.clear();
        m_view->m_defaultMessages.clear();
        m_view->m_timerTicks.clear();
    }

    std::string TraceLine() const { return m_view->m_szTrace; }
    static std::string ErrorLine() { return g_szError; }

    InstalledHeadlessHost m_host;
    WaitCursorApp m_app;
    FakeGraphics m_graphics;
    CWnd m_parent;
    RecordingView* m_view = nullptr;
};

} // namespace felvaro::test
