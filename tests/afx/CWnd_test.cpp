// Framework windows: message-map dispatch and chaining to the base map, Default() reaching the default
// procedure, creation failing from OnCreate, and the application's wait cursor.
#include "AfxTestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;

class CBaseTestWnd : public CWnd {
public:
    int m_nCreateAnswer = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct) {
        g_calls.push_back("base create");
        return CWnd::OnCreate(lpCreateStruct) == -1 ? -1 : m_nCreateAnswer;
    }
    afx_msg void OnSize(UINT nType, int cx, int cy) {
        g_calls.push_back("base size " + std::to_string(nType) + " " + std::to_string(cx) + "x" +
                          std::to_string(cy));
    }
    afx_msg void OnTimer(UINT_PTR nIDEvent) { g_calls.push_back("base timer " + std::to_string(nIDEvent)); }
    afx_msg void OnDestroy() {
        g_calls.push_back("base destroy");
        CWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseTestWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

// Takes WM_TIMER itself (passing it on with Default()); WM_SIZE and WM_CREATE come from the base map.
class CDerivedTestWnd : public CBaseTestWnd {
public:
    BOOL m_bEraseAnswer = TRUE;
    BOOL m_bPassEraseOn = FALSE;

protected:
    afx_msg void OnTimer(UINT nIDEvent) {
        g_calls.push_back("derived timer " + std::to_string(nIDEvent));
        Default();
    }
    afx_msg BOOL OnEraseBkgnd(CDC* pDC) {
        g_calls.push_back(pDC->GetSafeHdc() != nullptr ? "erase with dc" : "erase without dc");
        return m_bPassEraseOn ? CWnd::OnEraseBkgnd(pDC) : m_bEraseAnswer;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedTestWnd, CBaseTestWnd)
ON_WM_TIMER()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class CWndTest : public AfxFixture {
protected:
    void SetUp() override {
        AfxFixture::SetUp();
        g_calls.clear();
    }

    BOOL CreateTestWindow(CWnd& window) {
        return window.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)),
                               "test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr);
    }
};

TEST_F(CWndTest, MessagesReachTheMostDerivedHandlerThenTheBaseMap) {
    CDerivedTestWnd window;
    ASSERT_TRUE(CreateTestWindow(window));
    Host().SetClientSize(window.m_hWnd, 80, 30);
    window.SetTimer(7, 100, nullptr);
    Host().Advance(100);
    Host().Pump();
    window.DestroyWindow();
    EXPECT_EQ(window.m_hWnd, nullptr);
    std::vector<std::string> expected = {"base create", "base size 0 80x30", "derived timer 7",
                                         "base destroy"};
    std::vector<std::string> relevant;
    for (const std::string& call : g_calls) {
        if (call.rfind("erase", 0) != 0 && call != "base size 0 64x48") {
            relevant.push_back(call);
        }
    }
    EXPECT_EQ(relevant, expected);
}

TEST_F(CWndTest, DefaultHandsTheCurrentMessageToTheDefaultProcedure) {
    // WM_SETTEXT is in no map: the default procedure keeps the text. An erase handler that passes its
    // message on lets the default procedure fill the background (it answers TRUE for a class brush).
    CDerivedTestWnd window;
    ASSERT_TRUE(CreateTestWindow(window));
    window.SetWindowText("kept by the default procedure");
    CString text;
    window.GetWindowText(text);
    EXPECT_EQ(text, "kept by the default procedure");

    window.m_bPassEraseOn = TRUE;
    window.m_bEraseAnswer = FALSE;
    HDC hDC = ::GetDC(window.m_hWnd);
    EXPECT_EQ(::SendMessage(window.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hDC), 0), TRUE);
    ::ReleaseDC(window.m_hWnd, hDC);
    EXPECT_EQ(g_calls.back(), "erase with dc");
}

TEST_F(CWndTest, OnCreateAnsweringMinusOneFailsTheCreation) {
    CBaseTestWnd window;
    window.m_nCreateAnswer = -1;
    EXPECT_FALSE(CreateTestWindow(window));
    EXPECT_EQ(window.m_hWnd, nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"base create", "base destroy"}));
}

TEST_F(CWndTest, ViewPaintReachesOnDrawWithThePaintDC) {
    ASSERT_TRUE(StartApp());
    g_events.nDraws = 0;
    View()->Invalidate(FALSE);
    EXPECT_EQ(g_events.nDraws, 0); // not before the queue is empty
    Host().Pump();
    EXPECT_EQ(g_events.nDraws, 1);
    EXPECT_EQ(g_events.hWndDrawnInto, View()->m_hWnd);
    Host().Pump();
    EXPECT_EQ(g_events.nDraws, 1); // the paint validated the view
}

TEST_F(CWndTest, WaitCursorNestsAndRestores) {
    CTestApp app;
    WORD before = Host().CursorId();
    app.BeginWaitCursor();
    app.BeginWaitCursor();
    EXPECT_EQ(Host().CursorId(), LOWORD(reinterpret_cast<UINT_PTR>(IDC_WAIT)));
    app.EndWaitCursor();
    EXPECT_EQ(Host().CursorId(), LOWORD(reinterpret_cast<UINT_PTR>(IDC_WAIT)));
    app.EndWaitCursor();
    EXPECT_EQ(Host().CursorId(), before);
    app.EndWaitCursor(); // one too many changes nothing
    EXPECT_EQ(Host().CursorId(), before);
}

} // namespace
