// The octahedron program's main frame: its menu and the view, with a status bar whose second pane shows
// the view's frame rate.
#pragma once

#include "afx/afxext.h"
#include "afx/afxwin.h"

class COctahedronFrame : public CFrameWnd {
    DECLARE_DYNCREATE(COctahedronFrame)

public:
    CStatusBar& StatusBar() { return m_StatusBar; }

protected:
    COctahedronFrame() = default; // created by the framework from the run-time class

    // The view (through the base), then the status bar; -1 when either cannot be made.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()

    CStatusBar m_StatusBar;
};
