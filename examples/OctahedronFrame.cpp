#include "OctahedronFrame.h"

#include "resource.h"

namespace {

// The message pane, then the frame rate, whose text the view gives in its update handler.
const UINT s_Indicators[] = {ID_SEPARATOR, ID_INDICATOR_FRAMERATE};

} // namespace

IMPLEMENT_DYNCREATE(COctahedronFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(COctahedronFrame, CFrameWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

int COctahedronFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    if (!m_StatusBar.Create(this) ||
        !m_StatusBar.SetIndicators(s_Indicators, sizeof s_Indicators / sizeof s_Indicators[0])) {
        return -1;
    }
    return 0;
}
