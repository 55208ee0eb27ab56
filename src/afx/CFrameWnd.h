// A frame window: a top-level window with a menu, accelerators, control bars, a message pane and one
// or more views, which routes commands to its active view first.
#pragma once

#include "afx/CRect.h"
#include "afx/CWnd.h"
#include "afx/afxres.h"

#include <vector>

class CControlBar;
class CDocument;
class CMenu;
class CView;
struct CCreateContext;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)

public:
    CFrameWnd() = default;

    static const CRect rectDefault;

    // Creates the frame with the menu, accelerators, icon and title (the first field of the string)
    // of resource nIDResource. pContext names the view to create inside OnCreate.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);

    virtual CView* GetActiveView() const { return m_pViewActive; }
    virtual void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void ActivateFrame(int nCmdShow = -1);
    // Places the bars along the edges and the view in the rest.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // The caption: "<document title> - <application title>" (FWS_ADDTOTITLE), else the title alone.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void UpdateFrameTitleForDocument(LPCTSTR lpszDocName);

    // The edges (CBRS_ALIGN_xxx) of this frame that accept docking bars.
    void EnableDocking(DWORD dwDockStyle);
    // Docks the bar at the edge named by nDockBarID (AFX_IDW_DOCKBAR_xxx), or with 0 at the first of
    // top, bottom, left, right that both the bar and the frame allow.
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    void FloatControlBar(CControlBar* pBar, CPoint point);
    // The bar whose window id is nID, null if none.
    CControlBar* GetControlBar(UINT nID) const;
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    DWORD GetDockStyle() const { return m_dwDockStyle; }

    // The prompt of command nID: the part of its string before '\n'.
    virtual void GetMessageString(UINT nID, CString& rMessage) const;
    void SetMessageText(LPCTSTR lpszText);
    // The status bar (window id AFX_IDW_STATUS_BAR), null if none.
    CWnd* GetMessageBar() const;

    BOOL IsFrameWnd() const override { return TRUE; }
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Active view (and through it the document and its template), then the frame, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void PostNcDestroy() override;

    HACCEL m_hAccelTable = nullptr;
    // Menu items that nobody handles are shown disabled.
    BOOL m_bAutoMenuEnable = TRUE;
    CString m_strTitle;

protected:
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    int OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    afx_msg BOOL OnBarCheck(UINT nID);
    afx_msg void OnUpdateKeyIndicator(CCmdUI* pCmdUI);

    UINT m_nIDHelp = 0;
    UINT m_nIDTracking = 0;
    UINT m_nIDLastMessage = 0;
    CView* m_pViewActive = nullptr;
    std::vector<CControlBar*> m_listControlBars;
    DWORD m_dwDockStyle = 0;
    DWORD m_dwFrameStyle = 0; // the FWS_xxx bits the window was created with

    DECLARE_MESSAGE_MAP()

private:
    void ApplyBarDocking(CControlBar* pBar);
    BOOL OnToolbarHotItem(const NMHDR* pHeader);
    BOOL OnToolTipText(NMHDR* pHeader);
};
