/*
 * Keeps a list of panes in m_panes and mirrors it to a native status-bar control. Text and style
 * are changed in the list first and then sent to the window, so the list can be read even for a
 * pane whose text is hidden. SetIndicators builds the list, UpdateAllPanes turns widths into pane
 * edges, and ShowPaneText sends one pane's text. On an update pass OnUpdateCmdUI walks the panes
 * with a CStatusCmdUI, whose calls come back through SetPaneStyle and SetPaneText. Create must
 * come before SetIndicators, which measures text with the window's device context.
 */
#include "afx/CStatusBar.h"

#include "afx/AfxDiagnostics.h"
#include "afx/CCmdUI.h"
#include "afx/CDC.h"
#include "afx/CFrameWnd.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_SIZE()
ON_MESSAGE(WM_SETTEXT, &CStatusBar::OnSetText)
END_MESSAGE_MAP()

namespace {

// Room around a pane's text for its border and a gap: at least three pixels on each side, and three
// spaces of the bar's font, so that the room grows with the font and the screen's scale as the text does.
constexpr int s_nMinPanePadding = 6;
constexpr LPCTSTR s_lpszPanePadding = "   ";

// A pane's state as its command's update handlers set it: disabled hides its text.
class CStatusCmdUI : public CCmdUI {
public:
    // Touches just the SBPS_DISABLED bit. The pane keeps its text meanwhile, so enabling it again
    // brings the same text back.
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        auto* pStatusBar = static_cast<CStatusBar*>(m_pOther);
        int nIndex = static_cast<int>(m_nIndex);
        UINT nStyle = pStatusBar->GetPaneStyle(nIndex);
        UINT nNewStyle = bOn ? (nStyle & ~static_cast<UINT>(SBPS_DISABLED)) : (nStyle | SBPS_DISABLED);
        if (nNewStyle != nStyle) {
            pStatusBar->SetPaneStyle(nIndex, nNewStyle);
        }
    }
    // Any nonzero check, the indeterminate 2 included, shows as a popped-out pane.
    void SetCheck(int nCheck) override {
        auto* pStatusBar = static_cast<CStatusBar*>(m_pOther);
        int nIndex = static_cast<int>(m_nIndex);
        UINT nStyle = pStatusBar->GetPaneStyle(nIndex);
        pStatusBar->SetPaneStyle(nIndex, nCheck != 0 ? (nStyle | SBPS_POPOUT) : (nStyle & ~SBPS_POPOUT));
    }
    // The pane keeps the width measured in SetIndicators; a longer text does not widen it.
    void SetText(LPCTSTR lpszText) override {
        static_cast<CStatusBar*>(m_pOther)->SetPaneText(static_cast<int>(m_nIndex), lpszText);
    }
};

} // namespace

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    if (!CreateBar(STATUSCLASSNAME, pParentWnd, dwStyle, CCS_BOTTOM, nID)) {
        AfxRecordFailureReason("the status bar window could not be created");
        return FALSE;
    }
    return TRUE;
}

// The panes are built in a local list that replaces m_panes at the end, so a missing string leaves
// the old panes in place.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    // Each indicator pane is as wide as its text in the bar's own font.
    CClientDC dc(this);
    // Three spaces measuring 12 pixels give 12; a small font where they take 5 gets the minimum of
    // 6.
    m_cxPanePadding = std::max(s_nMinPanePadding, static_cast<int>(dc.GetTextExtent(s_lpszPanePadding).cx));
    std::vector<Pane> panes;
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane = {lpIDArray[i], SBPS_NORMAL, 0, CString()};
        if (pane.nID != ID_SEPARATOR) {
            if (!pane.strText.LoadString(pane.nID)) {
                AfxRecordFailureReason("string resource %u of status-bar pane %d not found", pane.nID, i);
                return FALSE;
            }
            pane.cxText = dc.GetTextExtent(pane.strText).cx;
        } else if (i == 0) {
            // A separator in first place stretches. A later one keeps a text width of 0 and so
            // takes up the padding alone.
            pane.nStyle = SBPS_NOBORDERS | SBPS_STRETCH;
        }
        panes.push_back(pane);
    }
    m_panes = std::move(panes);
    UpdateAllPanes(TRUE, TRUE);
    return TRUE;
}

// When several panes share an id, such as separators, the first one is returned.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].nID == nIDFind) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].nID : 0;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].nStyle : 0;
}

// An unchanged style returns early, which spares the control a redraw on update passes that change
// nothing.
void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
    if (nIndex < 0 || nIndex >= GetCount() || m_panes[static_cast<size_t>(nIndex)].nStyle == nStyle) {
        return;
    }
    m_panes[static_cast<size_t>(nIndex)].nStyle = nStyle;
    ShowPaneText(nIndex);
}

CString CStatusBar::GetPaneText(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].strText : CString();
}

// TRUE means that the index is valid, not that the text changed. With bUpdate FALSE the text is
// stored but not sent to the control.
BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate) {
    if (nIndex < 0 || nIndex >= GetCount()) {
        return FALSE;
    }
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    CString text(lpszNewText);
    if (pane.strText == text) {
        return TRUE;
    }
    pane.strText = text;
    if (bUpdate) {
        ShowPaneText(nIndex);
    }
    return TRUE;
}

// The index is not checked here, so callers must pass a valid one. SB_SETTEXT takes the pane
// number in the low byte of wParam and the drawing type in the bits above, which is why the two
// can be joined with an or.
void CStatusBar::ShowPaneText(int nIndex) {
    const Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    LPCTSTR lpszShown = (pane.nStyle & SBPS_DISABLED) ? "" : static_cast<LPCTSTR>(pane.strText);
    UINT nType = (pane.nStyle & SBPS_NOBORDERS) ? SBT_NOBORDERS : 0;
    if (pane.nStyle & SBPS_POPOUT) {
        nType |= SBT_POPOUT;
    }
    SendMessage(SB_SETTEXT, static_cast<WPARAM>(nIndex) | nType, reinterpret_cast<LPARAM>(lpszShown));
}

void CStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText) {
    // WM_SIZE can arrive before SetIndicators has run; without panes, rightEdges.back() below
    // would have no element to refer to.
    if (m_hWnd == nullptr || m_panes.empty()) {
        return;
    }
    if (bUpdateRects) {
        CRect client;
        GetClientRect(&client);
        int fixedWidth = 0;
        for (const Pane& pane : m_panes) {
            if (!(pane.nStyle & SBPS_STRETCH)) {
                fixedWidth += pane.cxText + m_cxPanePadding;
            }
        }
        // In a 400-pixel bar with padding 6, a stretching pane and indicators of 30 and 40 pixels,
        // the fixed width is 36 + 46 = 82 and the stretching pane gets 318. The edges become 318,
        // 354 and -1. A bar narrower than its indicators gives the stretching pane 0, not a
        // negative width.
        int stretchWidth = std::max(0, client.Width() - fixedWidth);
        std::vector<int> rightEdges;
        int right = 0;
        for (const Pane& pane : m_panes) {
            right += (pane.nStyle & SBPS_STRETCH) ? stretchWidth : pane.cxText + m_cxPanePadding;
            rightEdges.push_back(right);
        }
        // An edge of -1 makes the last pane reach the right end of the bar.
        rightEdges.back() = -1;
        SendMessage(SB_SETPARTS, rightEdges.size(), reinterpret_cast<LPARAM>(rightEdges.data()));
    }
    if (bUpdateText) {
        for (int i = 0; i < GetCount(); ++i) {
            ShowPaneText(i);
        }
    }
}

// Edges depend on the bar's width but texts do not, so the texts are not sent again.
void CStatusBar::OnSize(UINT nType, int cx, int cy) {
    CControlBar::OnSize(nType, cx, cy);
    UpdateAllPanes(TRUE, FALSE);
}

// The message is not passed on to the control. Without panes the text is dropped, and the result
// is still TRUE.
LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
    // The window text of a status bar is its message pane's text.
    if (GetCount() > 0) {
        SetPaneText(0, reinterpret_cast<LPCTSTR>(lParam));
    }
    return TRUE;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
    CStatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    // m_nIndex is both the loop counter and the pane number that the CStatusCmdUI overrides read,
    // so it has to stay in step with m_nID.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        state.m_nID = m_panes[state.m_nIndex].nID;
        if (state.m_nID != ID_SEPARATOR) {
            // Panes are never disabled for want of a handler.
            state.DoUpdate(pTarget, FALSE);
        }
    }
}
