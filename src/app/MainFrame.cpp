#include "app/MainFrame.h"

#include "res/resource.h"

namespace {

constexpr DWORD ToolBarStyle =
    WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
constexpr DWORD StatusBarStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM;
static_assert(ToolBarStyle == 0x50402834 && StatusBarStyle == 0x50008200);

// The framework's View toggles find each bar by its window id, which is therefore the toggle's command.
static_assert(AFX_IDW_TOOLBAR == ID_VIEW_TOOLBAR && AFX_IDW_STATUS_BAR == ID_VIEW_STATUS_BAR);

} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

const UINT CMainFrame::s_Indicators[4] = {
    ID_SEPARATOR,
    ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,
    ID_INDICATOR_SCRL,
};

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    if (!m_ToolBar.CreateEx(this, TBSTYLE_FLAT, ToolBarStyle, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
        !m_ToolBar.LoadToolBar(IDR_MAIN)) {
        return -1;
    }
    if (!m_StatusBar.Create(this, StatusBarStyle, AFX_IDW_STATUS_BAR) ||
        !m_StatusBar.SetIndicators(s_Indicators, sizeof s_Indicators / sizeof s_Indicators[0])) {
        return -1;
    }
    m_ToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_ToolBar);
    return 0;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    return CFrameWnd::PreCreateWindow(cs) ? TRUE : FALSE;
}
