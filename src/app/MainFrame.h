// The main frame: the menu, a flat dockable toolbar at the top, the status bar with the lock-key panes,
// and the view (created by the framework) in what the bars leave.
#pragma once

#include "afx/afxext.h"
#include "afx/afxwin.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)

public:
    // Keeps the framework's default frame: overlapped, resizable, captioned "<document> - Felvaro".
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // The status bar's panes: the message pane, then CAP, NUM and SCRL.
    static const UINT s_Indicators[4];

protected:
    CMainFrame() = default; // created by the framework from the run-time class

    // The view (through the base), then the toolbar and the status bar, then docking. -1 when any of
    // them cannot be made, so that no frame is left without a bar.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);

    // Declared in this order: built status bar first, destroyed toolbar first.
    CStatusBar m_StatusBar;
    CToolBar m_ToolBar;

    DECLARE_MESSAGE_MAP()
};
