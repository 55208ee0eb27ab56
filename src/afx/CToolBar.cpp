/*
 * Wraps a native toolbar control whose buttons come from a toolbar resource and a bitmap with the
 * same id. The control itself holds the buttons and their states, so the queries here are messages
 * to it, while the class keeps the image size and the picture count. CreateEx must come first;
 * LoadToolBar then runs SetSizes, LoadBitmap and SetButtons in that order, as the picture count
 * depends on the image size and the buttons on the pictures. On update passes OnUpdateCmdUI offers
 * each button's command to the handlers, and CToolCmdUI writes their answers back as button
 * states.
 */
#include "afx/CToolBar.h"

#include "afx/AfxDiagnostics.h"
#include "afx/AfxStrings.h"
#include "afx/CCmdUI.h"
#include "afx/CFrameWnd.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

// A button's state as its command's update handlers set it.
class CToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        UINT state = Bar()->GetButtonState(m_nID);
        // A button disabled while pressed would otherwise stay pressed.
        UINT newState = bOn ? (state | TBSTATE_ENABLED) : (state & ~(TBSTATE_ENABLED | TBSTATE_PRESSED));
        SetState(state, newState);
    }
    // Checked and indeterminate exclude each other, so both bits are cleared before one is set. 1
    // is checked, 2 indeterminate, and any other value neither.
    void SetCheck(int nCheck) override {
        UINT state = Bar()->GetButtonState(m_nID);
        UINT newState = state & ~(TBSTATE_CHECKED | TBSTATE_INDETERMINATE);
        if (nCheck == 1) {
            newState |= TBSTATE_CHECKED;
        } else if (nCheck == 2) {
            newState |= TBSTATE_INDETERMINATE;
        }
        SetState(state, newState);
    }
    void SetText(LPCTSTR) override {} // buttons show images only

private:
    CToolBar* Bar() const { return static_cast<CToolBar*>(m_pOther); }
    // TB_SETSTATE replaces the whole state, so newState must carry over the bits that are to stay.
    // An equal state is not sent, as update passes run often and need not touch the control each
    // time.
    void SetState(UINT state, UINT newState) {
        if (newState != state) {
            ::SendMessage(m_pOther->m_hWnd, TB_SETSTATE, m_nID, MAKELPARAM(newState, 0));
        }
    }
};

// A style with no alignment bit, or with several, ends up at the top.
UINT DockEdgeOfStyle(DWORD dwStyle) {
    switch (dwStyle & CBRS_ALIGN_ANY) {
    case CBRS_ALIGN_BOTTOM:
        return DOCK_BOTTOM;
    case CBRS_ALIGN_LEFT:
        return DOCK_LEFT;
    case CBRS_ALIGN_RIGHT:
        return DOCK_RIGHT;
    default:
        return DOCK_TOP;
    }
}

} // namespace

// The border rectangle is not used. Docking is first set to no allowed edges and the bar is then
// placed, which gives a bar that stays at its starting edge.
BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect, UINT nID) {
    DWORD dwCtrlBits = dwCtrlStyle;
    if (dwStyle & CBRS_TOOLTIPS) {
        dwCtrlBits |= TBSTYLE_TOOLTIPS;
    }
    if (!CreateBar(TOOLBARCLASSNAME, pParentWnd, dwStyle, dwCtrlBits, nID)) {
        AfxRecordFailureReason("the toolbar window could not be created");
        return FALSE;
    }
    // The control has to know the size of TBBUTTON before it is given bitmaps or buttons.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    // Its name titles it while it floats.
    CString title;
    // A caption that is already there is kept, and a missing title string does not fail the
    // creation.
    if (::GetWindowTextLength(m_hWnd) == 0 && AfxLoadString(AFX_IDS_TOOLBAR_TITLE, title)) {
        ::SetWindowText(m_hWnd, title);
    }
    ::SetToolbarDocking(m_hWnd, 0);
    ::DockToolbar(m_hWnd, DockEdgeOfStyle(dwStyle));
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
    HINSTANCE hInstance = AfxGetInstanceHandle();
    HRSRC hResource = ::FindResource(hInstance, MAKEINTRESOURCE(nIDResource), RT_TOOLBAR);
    if (hResource == nullptr) {
        AfxRecordResourceFailure("toolbar", MAKEINTRESOURCE(nIDResource), "not found");
        return FALSE;
    }
    const auto* pWords = static_cast<const WORD*>(::LockResource(::LoadResource(hInstance, hResource)));
    // The size is counted in 16-bit words: a resource with three ids needs 4 + 3 = 7 of them. The
    // test for the four header words comes before pWords[3] is read, so a short resource is not
    // read past its end.
    DWORD nWords = ::SizeofResource(hInstance, hResource) / sizeof(WORD);
    // version, width, height, count, then count ids.
    if (pWords == nullptr || nWords < 4 || pWords[0] != 1 || nWords < 4u + pWords[3]) {
        AfxRecordResourceFailure("toolbar", MAKEINTRESOURCE(nIDResource), "is malformed");
        return FALSE;
    }
    std::vector<UINT> ids(pWords + 4, pWords + 4 + pWords[3]);
    // Buttons are seven pixels larger than their image each way: 16 by 15 gives 23 by 22. This
    // comes before LoadBitmap, which uses m_sizeImage to count the pictures.
    SetSizes(CSize(pWords[1] + 7, pWords[2] + 7), CSize(pWords[1], pWords[2]));
    if (!LoadBitmap(nIDResource)) {
        return FALSE;
    }
    // Every button needs its picture.
    auto nButtons = std::count_if(ids.begin(), ids.end(), [](UINT nID) { return nID != ID_SEPARATOR; });
    // Separators take no picture, so five ids with one separator among them need four. Spare
    // pictures are accepted.
    if (nButtons > m_nImages) {
        AfxRecordFailureReason("bitmap resource %u has %d pictures for %d toolbar buttons", nIDResource,
                               m_nImages, static_cast<int>(nButtons));
        return FALSE;
    }
    return SetButtons(ids.data(), static_cast<int>(ids.size()));
}

BOOL CToolBar::LoadBitmap(UINT nIDResource) {
    // Decoded here first so that a missing or unreadable bitmap fails the load instead of leaving
    // blank buttons.
    HBITMAP hBitmap = ::LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(nIDResource));
    if (hBitmap == nullptr) {
        AfxRecordResourceFailure("bitmap", MAKEINTRESOURCE(nIDResource), "not found or not readable");
        return FALSE;
    }
    BITMAP bitmap = {};
    int nBytes = ::GetObject(hBitmap, sizeof bitmap, &bitmap);
    ::DeleteObject(hBitmap);
    // The image width must be positive here because the picture count below divides by it.
    if (nBytes == 0 || m_sizeImage.cx <= 0 || bitmap.bmHeight < m_sizeImage.cy) {
        AfxRecordResourceFailure("bitmap", MAKEINTRESOURCE(nIDResource),
                                 "is smaller than one toolbar button");
        return FALSE;
    }
    // Pictures lie side by side, and a remainder is dropped: 100 pixels at 16 each make 6.
    m_nImages = bitmap.bmWidth / m_sizeImage.cx;
    TBADDBITMAP addBitmap = {AfxGetInstanceHandle(), nIDResource};
    // The result is the index of the first added picture, so 0 is a success and -1 the failure.
    return SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(m_nImages), reinterpret_cast<LPARAM>(&addBitmap)) >=
                   0
               ? TRUE
               : FALSE;
}

// m_sizeImage repeats what the control was told, so that LoadBitmap counts pictures of the same
// size.
void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
    m_sizeImage = CSize(sizeImage.cx, sizeImage.cy);
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(sizeImage.cx, sizeImage.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(sizeButton.cx, sizeButton.cy));
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    // Index 0 is deleted each time because the remaining buttons move down by one.
    while (GetCount() > 0) {
        SendMessage(TB_DELETEBUTTON, 0);
    }
    std::vector<TBBUTTON> buttons(static_cast<size_t>(nIDCount));
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON& button = buttons[static_cast<size_t>(i)];
        button = TBBUTTON{};
        if (lpIDArray[i] == ID_SEPARATOR) {
            button.fsStyle = TBSTYLE_SEP;
        } else {
            // The picture number advances for real buttons only: button, separator, button take
            // pictures 0, none and 1.
            button.iBitmap = image++;
            button.idCommand = static_cast<int>(lpIDArray[i]);
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = TBSTYLE_BUTTON;
        }
    }
    // An empty list skips the message and leaves a bar without buttons. On failure the old buttons
    // are already gone and are not brought back.
    if (nIDCount > 0 && !SendMessage(TB_ADDBUTTONS, static_cast<WPARAM>(nIDCount),
                                     reinterpret_cast<LPARAM>(buttons.data()))) {
        return FALSE;
    }
    // New buttons can change the bar's size, so the frame it is docked in must lay itself out
    // again.
    if (m_pDockSite != nullptr) {
        m_pDockSite->RecalcLayout();
    }
    return TRUE;
}

int CToolBar::GetCount() const {
    return static_cast<int>(::SendMessage(m_hWnd, TB_BUTTONCOUNT, 0, 0));
}

// An index the control does not know gives 0, the same value as a separator, so OnUpdateCmdUI
// passes over it.
UINT CToolBar::GetItemID(int nIndex) const {
    TBBUTTON button = {};
    if (!::SendMessage(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(nIndex),
                       reinterpret_cast<LPARAM>(&button))) {
        return 0;
    }
    return (button.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : static_cast<UINT>(button.idCommand);
}

int CToolBar::CommandToIndex(UINT nIDFind) const {
    return static_cast<int>(::SendMessage(m_hWnd, TB_COMMANDTOINDEX, nIDFind, 0));
}

UINT CToolBar::GetButtonState(UINT nID) const {
    LRESULT state = ::SendMessage(m_hWnd, TB_GETSTATE, nID, 0);
    // The control answers -1 for an unknown id; cast directly, that would look like a state with
    // every bit set.
    return state < 0 ? 0 : static_cast<UINT>(state);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        state.m_nID = GetItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID != ID_SEPARATOR) {
            state.DoUpdate(pTarget, bDisableIfNoHndler);
        }
    }
}
