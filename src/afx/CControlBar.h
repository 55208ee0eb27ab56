// The base of the frame's bars (toolbar, status bar): its CBRS_xxx style, docking and idle updates.
#pragma once

#include "afx/CWnd.h"
#include "afx/afxres.h"

class CFrameWnd;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)

public:
    ~CControlBar() override;

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle & CBRS_ALL; }
    // The edges (CBRS_ALIGN_xxx) this bar may be docked at; 0: it stays where it is.
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetDockStyle() const { return m_dwDockStyle; }
    // Shown, whether or not its frame is.
    BOOL IsVisible() const { return (GetStyle() & WS_VISIBLE) ? TRUE : FALSE; }
    CFrameWnd* GetDockingFrame() const { return m_pDockSite; }

    // Updates the states of the bar's items through the commands' update handlers reached from pTarget.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;

    void PostNcDestroy() override;

    BOOL m_bAutoDelete = FALSE;

protected:
    CControlBar() = default;

    // Creates the bar's control window (class lpszClass) as a child of the frame and registers the bar
    // with the frame. The CBRS_xxx bits of dwStyle become the bar style; the rest the window style.
    BOOL CreateBar(LPCTSTR lpszClass, CWnd* pParentWnd, DWORD dwStyle, DWORD dwCtrlStyle, UINT nID);

    afx_msg void OnDestroy();
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;

    DECLARE_MESSAGE_MAP()
};
