/*
 * Ties a control bar's lifetime to the frame that holds it. CreateBar makes the child window,
 * registers it with the frame and asks for a new layout; destroying the window or the object
 * unregisters it again. At idle time a visible bar refreshes its items against that frame.
 */
#include "afx/CControlBar.h"

#include "afx/CFrameWnd.h"
#include "afx/afxpriv.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_WM_DESTROY()
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CControlBar::~CControlBar() {
    if (m_pDockSite != nullptr) {
        m_pDockSite->RemoveControlBar(this);
    }
}

BOOL CControlBar::CreateBar(LPCTSTR lpszClass, CWnd* pParentWnd, DWORD dwStyle, DWORD dwCtrlStyle, UINT nID) {
    SetBarStyle(dwStyle);
    // CBRS_xxx bits share values with window and control styles: the window never sees them.
    DWORD dwWindowStyle = (dwStyle & ~static_cast<DWORD>(CBRS_ALL)) | dwCtrlStyle | WS_CHILD;
    if (!CreateEx(0, lpszClass, nullptr, dwWindowStyle, CRect(0, 0, 0, 0), pParentWnd, nID)) {
        return FALSE;
    }
    m_pDockSite =
        pParentWnd != nullptr && pParentWnd->IsFrameWnd() ? static_cast<CFrameWnd*>(pParentWnd) : nullptr;
    if (m_pDockSite != nullptr) {
        m_pDockSite->AddControlBar(this);
        // The window was created with an empty rectangle, so the layout is redone now that the
        // frame lists the bar.
        m_pDockSite->RecalcLayout();
    }
    return TRUE;
}

void CControlBar::EnableDocking(DWORD dwDockStyle) {
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
    if (m_pDockSite != nullptr) {
        // The frame knows which of its edges accept bars.
        m_pDockSite->EnableDocking(m_pDockSite->GetDockStyle());
    }
}

void CControlBar::PostNcDestroy() {
    if (m_bAutoDelete) {
        delete this;
    }
}

void CControlBar::OnDestroy() {
    if (m_pDockSite != nullptr) {
        m_pDockSite->RemoveControlBar(this);
        // Cleared so that the destructor does not unregister the bar a second time.
        m_pDockSite = nullptr;
    }
    CWnd::OnDestroy();
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    if (IsVisible()) {
        // A bar whose parent is not a frame has no dock site and uses the enclosing frame.
        CFrameWnd* pTarget = m_pDockSite != nullptr ? m_pDockSite : GetParentFrame();
        if (pTarget != nullptr) {
            OnUpdateCmdUI(pTarget, static_cast<BOOL>(wParam));
        }
    }
    return 0;
}
