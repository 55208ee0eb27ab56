/*
 * Runs a frame window from creation to deletion: it loads its menu, icon and accelerators, hosts a
 * view, lays out control bars and keeps caption and status text current. LoadFrame leads through
 * Create to WM_CREATE, where the context passed along tells OnCreateClient which view to build;
 * InitialUpdateFrame then activates and shows the result. Commands go to the active view first,
 * then the frame, then the application. Prompts from menus and toolbars meet in
 * OnSetMessageString, which records the last message id. The frame deletes itself in
 * PostNcDestroy, so it must not be touched after a failed creation or a close.
 */
#include "afx/CFrameWnd.h"

#include "afx/AfxDiagnostics.h"
#include "afx/AfxStrings.h"
#include "afx/CCmdUI.h"
#include "afx/CCreateContext.h"
#include "afx/CDocument.h"
#include "afx/CMenu.h"
#include "afx/CStatusBar.h"
#include "afx/CToolBar.h"
#include "afx/CView.h"
#include "afx/CWinApp.h"
#include "afx/afxpriv.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_INITMENUPOPUP()
ON_WM_MENUSELECT()
ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu)
ON_COMMAND_EX(ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, &CFrameWnd::OnUpdateControlBarMenu)
ON_COMMAND_EX(ID_VIEW_TOOLBAR, &CFrameWnd::OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, &CFrameWnd::OnUpdateKeyIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, &CFrameWnd::OnUpdateKeyIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, &CFrameWnd::OnUpdateKeyIndicator)
END_MESSAGE_MAP()

namespace {

// System commands (SC_SIZE, SC_MOVE, ...) are 16 ids apart, the low four bits being the window system's
// own. The first 31 of them have prompts, at AFX_IDS_SCFIRST onwards in the same order; the string after
// those (AFX_IDS_MDICHILD) is not one.
constexpr UINT SystemCommandStep = 16;
constexpr UINT SystemCommandPromptCount = 31;
constexpr UINT FirstSystemCommand = SC_SIZE;
// The end is exclusive: 31 * 16 is 0x1F0, so with SC_SIZE at 0xF000 the range stops before 0xF1F0.
constexpr UINT SystemCommandEnd = FirstSystemCommand + SystemCommandPromptCount * SystemCommandStep;

} // namespace

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// One resource id names the title string, icon, menu and accelerator table. A missing menu makes
// Create fail; a missing string, icon or accelerator table is not checked for here.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    CString fullString;
    if (fullString.LoadString(nIDResource)) {
        int newline = fullString.Find('\n');
        // Only the first field of the string is the title: "Main\nNote" gives "Main".
        m_strTitle = newline < 0 ? fullString : fullString.Left(newline);
    }
    HINSTANCE hInstance = AfxGetInstanceHandle();
    HICON hIcon = ::LoadIcon(hInstance, MAKEINTRESOURCE(nIDResource));
    LPCTSTR lpszClass =
        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                            reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)), hIcon);
    if (!Create(lpszClass, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource),
                0, pContext)) {
        return FALSE; // the frame has deleted itself
    }
    m_hAccelTable = ::LoadAccelerators(hInstance, MAKEINTRESOURCE(nIDResource));
    // Without a context nobody else is expected to start the views, so they get their initial
    // update here. With one, as from CDocTemplate::CreateNewFrame, that is left to
    // InitialUpdateFrame, once the caller is ready.
    if (pContext == nullptr) {
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    }
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
    HMENU hMenu = nullptr;
    if (lpszMenuName != nullptr) {
        hMenu = ::LoadMenu(AfxGetInstanceHandle(), lpszMenuName);
        if (hMenu == nullptr) {
            AfxRecordResourceFailure("menu", lpszMenuName, "not found");
            // No window exists yet, so no destruction message will arrive to free the frame.
            // Calling PostNcDestroy directly keeps the rule that a failed Create has deleted the
            // object; no member may be used after it.
            PostNcDestroy();
            return FALSE;
        }
    }
    m_strTitle = lpszWindowName;
    // rectDefault holds CW_USEDEFAULT corners, so its width must not be computed.
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int width = CW_USEDEFAULT;
    int height = CW_USEDEFAULT;
    if (CRect(rect) != rectDefault) {
        x = rect.left;
        y = rect.top;
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
    }
    // On failure the frame may already be deleted, so the code below works only with the local
    // hMenu. The context travels as the creation parameter and comes back in OnCreate.
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, width, height,
                  pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, hMenu, pContext)) {
        // A window that existed took its menu with it; one never made did not.
        if (hMenu != nullptr && ::IsMenu(hMenu)) {
            ::DestroyMenu(hMenu);
        }
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (cs.lpszClass == nullptr) {
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
    }
    // Frames that show the document name get it in front of the title by default. The bit has to
    // be set before the window is made, because OnCreateHelper copies the style bits from the
    // creation structure.
    if (cs.style & FWS_ADDTOTITLE) {
        cs.style |= FWS_PREFIXTITLE;
    }
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    return OnCreateHelper(lpCreateStruct, static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams));
}

// Returning -1 from WM_CREATE makes the window system abandon the window, so a failed view makes
// the whole frame creation fail.
int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
    // Kept in a member because the caption methods test these bits later.
    m_dwFrameStyle = static_cast<DWORD>(lpcs->style) & (FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
    if (CWnd::OnCreate(lpcs) == -1) {
        return -1;
    }
    if (!OnCreateClient(lpcs, pContext)) {
        return -1;
    }
    // Posted, not sent, so the idle prompt is handled only after creation has returned to the
    // message loop. A status bar added by a derived class during its own OnCreate is then there to
    // receive it.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    // Having no context or no view class is not an error: the frame is simply created without a
    // view.
    if (pContext != nullptr && pContext->m_pNewViewClass != nullptr) {
        if (CreateView(pContext, AFX_IDW_PANE_FIRST) == nullptr) {
            return FALSE;
        }
    }
    return TRUE;
}

// Returns a view that is a child window of this frame, or null. Before Create is called a bad
// object must be deleted here; from Create on, the view looks after its own deletion.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    CObject* pObject = pContext->m_pNewViewClass->CreateObject();
    CWnd* pView = DYNAMIC_DOWNCAST(CWnd, pObject);
    if (pView == nullptr) {
        AfxRecordFailureReason("the view class %s cannot be created as a window",
                               pContext->m_pNewViewClass->m_lpszClassName);
        delete pObject;
        return nullptr;
    }
    // A view that fails to be created has deleted itself.
    if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext)) {
        return nullptr;
    }
    ::SetFrameClientWindow(m_hWnd, pView->m_hWnd);
    return pView;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld) {
        return;
    }
    // The member changes before any view is notified, so code run from OnActivateView already
    // finds the new active view. With bNotify FALSE this is the only effect, and the focus stays
    // where it was.
    m_pViewActive = pViewNew;
    if (!bNotify) {
        return;
    }
    // The old view hears of its deactivation before the new one is activated, and the focus moves
    // last. Either pointer may be null.
    if (pViewOld != nullptr) {
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    }
    if (pViewNew != nullptr) {
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
        ::SetFocus(pViewNew->m_hWnd);
    }
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* pView = GetActiveView();
    return pView != nullptr ? pView->GetDocument() : nullptr;
}

// Completes a frame once its document is ready. With bMakeVisible FALSE the initial update,
// showing and activation are all skipped, while layout, frame counts and caption are still brought
// up to date.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    if (GetActiveView() == nullptr) {
        CWnd* pWnd = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
            // Recorded without notification because the view has not had its initial update yet;
            // OnActivateView is called further down, after the frame is shown.
            SetActiveView(static_cast<CView*>(pWnd), FALSE);
        }
    }
    RecalcLayout();
    if (bMakeVisible) {
        // Views are updated before the frame is shown, so they appear with their contents in
        // place.
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        int nCmdShow = -1;
        CWinApp* pApp = AfxGetApp();
        if (pApp != nullptr && pApp->m_pMainWnd == this) {
            // The start-up show command applies once, to the main window. Resetting it to -1 makes
            // later calls fall back on ActivateFrame's own choice.
            nCmdShow = pApp->m_nCmdShow;
            pApp->m_nCmdShow = -1;
        }
        ActivateFrame(nCmdShow);
        if (CView* pView = GetActiveView()) {
            pView->OnActivateView(TRUE, pView, pView);
        }
    }
    if (pDoc != nullptr) {
        pDoc->UpdateFrameCounts();
    }
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    // -1 means choose by state: a hidden frame is shown normally and a minimized one restored. A
    // frame already visible and not minimized keeps -1, so ShowWindow is not called and its size
    // stays as it is.
    if (nCmdShow == -1) {
        if (!IsWindowVisible()) {
            nCmdShow = SW_SHOWNORMAL;
        } else if (IsIconic()) {
            nCmdShow = SW_RESTORE;
        }
    }
    if (nCmdShow != -1) {
        ShowWindow(nCmdShow);
    }
}

void CFrameWnd::RecalcLayout(BOOL) {
    ::RecalcFrameLayout(m_hWnd);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    // Without FWS_ADDTOTITLE the caption belongs to whoever set it and is left alone.
    if ((m_dwFrameStyle & FWS_ADDTOTITLE) == 0) {
        return;
    }
    CDocument* pDocument = GetActiveDocument();
    UpdateFrameTitleForDocument(
        bAddToTitle && pDocument != nullptr ? static_cast<LPCTSTR>(pDocument->GetTitle()) : nullptr);
}

// For the document "Note" and the title "Editor" the caption is "Note - Editor" with
// FWS_PREFIXTITLE and "Editor - Note" without. A null or empty name leaves the bare title.
void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName) {
    CString text;
    if (lpszDocName == nullptr || *lpszDocName == '\0') {
        text = m_strTitle;
    } else if (m_dwFrameStyle & FWS_PREFIXTITLE) {
        text = CString(lpszDocName) + " - " + m_strTitle;
    } else {
        text = m_strTitle + " - " + lpszDocName;
    }
    CString current;
    GetWindowText(current);
    // An unchanged caption is not set again, which spares a needless repaint.
    if (current != text) {
        SetWindowText(text);
    }
}

// The window system's docking edges for CBRS_ALIGN_xxx bits.
static UINT DockEdgesFromAlign(DWORD dwAlign) {
    UINT edges = 0;
    if (dwAlign & CBRS_ALIGN_TOP) {
        edges |= DOCK_TOP;
    }
    if (dwAlign & CBRS_ALIGN_BOTTOM) {
        edges |= DOCK_BOTTOM;
    }
    if (dwAlign & CBRS_ALIGN_LEFT) {
        edges |= DOCK_LEFT;
    }
    if (dwAlign & CBRS_ALIGN_RIGHT) {
        edges |= DOCK_RIGHT;
    }
    return edges;
}

// Other kinds of bar, such as a status bar, are left out. A toolbar may use only the edges that
// both it and the frame allow; with none in common, 0 is passed and floating is not offered
// either.
void CFrameWnd::ApplyBarDocking(CControlBar* pBar) {
    if (!pBar->IsKindOf(RUNTIME_CLASS(CToolBar))) {
        return;
    }
    // A bar that may dock at some edge may also be dragged off and float.
    UINT edges = DockEdgesFromAlign(pBar->GetDockStyle() & m_dwDockStyle);
    ::SetToolbarDocking(pBar->m_hWnd, edges != 0 ? edges | DOCK_FLOAT : 0);
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
    // Masking keeps just the edge bits. The bars already listed are updated at once because their
    // permitted edges depend on this member too.
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
    for (CControlBar* pBar : m_listControlBars) {
        ApplyBarDocking(pBar);
    }
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT) {
    static const struct {
        UINT nDockBarID;
        DWORD dwAlign;
    } s_dockBars[] = {{AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP},
                      {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
                      {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
                      {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT}};
    // This mask steers the automatic choice below; an edge named through nDockBarID is used
    // without consulting it.
    DWORD dwAllowed = pBar->GetDockStyle() & m_dwDockStyle;
    DWORD dwAlign = 0;
    for (const auto& dockBar : s_dockBars) {
        if (nDockBarID == dockBar.nDockBarID) {
            dwAlign = dockBar.dwAlign;
        }
    }
    if (dwAlign == 0) {
        // The edge the bar is aligned to, else the first edge both allow.
        dwAlign = pBar->GetBarStyle() & CBRS_ALIGN_ANY & dwAllowed;
        for (const auto& dockBar : s_dockBars) {
            // x & (x - 1) clears the lowest set bit, so a non-zero result means several edges:
            // 0110 & 0101 is 0100, whereas 0100 & 0011 is 0. With no edge or several, the first
            // allowed one in table order wins: top, bottom, left, right.
            if ((dwAlign == 0 || (dwAlign & (dwAlign - 1)) != 0) && (dwAllowed & dockBar.dwAlign)) {
                dwAlign = dockBar.dwAlign;
                break;
            }
        }
    }
    if (dwAlign == 0) {
        // Bar and frame share no edge, so the bar stays as it is.
        return;
    }
    ApplyBarDocking(pBar);
    ::DockToolbar(pBar->m_hWnd, DockEdgesFromAlign(dwAlign));
    // Old edge bits and the floating mark are cleared first, so the style names exactly one edge.
    // The remaining style bits are preserved.
    pBar->SetBarStyle((pBar->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | dwAlign);
    RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point) {
    ::FloatToolbar(pBar->m_hWnd, point);
    // The edge bits stay set while the bar floats, so a later DockControlBar without a dock bar id
    // returns it to the same edge if that is still allowed.
    pBar->SetBarStyle(pBar->GetBarStyle() | CBRS_FLOATING);
    RecalcLayout();
}

// Bars are found by control id. The View menu handlers pass their command id here, so a bar must
// be created with the id of the command that toggles it.
CControlBar* CFrameWnd::GetControlBar(UINT nID) const {
    for (CControlBar* pBar : m_listControlBars) {
        if (static_cast<UINT>(pBar->GetDlgCtrlID()) == nID) {
            return pBar;
        }
    }
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL) {
    // SW_SHOWNA shows the bar without activating it. The layout is redone either way, since
    // showing or hiding changes the room left for the view.
    pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

void CFrameWnd::AddControlBar(CControlBar* pBar) {
    // The list holds plain pointers, each at most once; a bar has to be removed before it is
    // destroyed, or EnableDocking and GetControlBar would follow a dead pointer.
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), pBar) == m_listControlBars.end()) {
        m_listControlBars.push_back(pBar);
    }
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
    m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), pBar),
                            m_listControlBars.end());
}

// An id without a string gives an empty message, which clears the previous prompt instead of
// leaving it standing.
void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const {
    CString fullString;
    if (AfxLoadString(nID, fullString)) {
        rMessage = AfxPromptPart(fullString);
    } else {
        rMessage.Empty();
    }
}

CWnd* CFrameWnd::GetMessageBar() const {
    return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE);
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText) {
    CWnd* pMessageBar = GetMessageBar();
    // A status bar takes the text in its first pane, and another kind of window takes it as its
    // window text. With no message bar nothing happens.
    if (CStatusBar* pStatusBar = DYNAMIC_DOWNCAST(CStatusBar, pMessageBar)) {
        pStatusBar->SetPaneText(0, lpszText);
    } else if (pMessageBar != nullptr) {
        pMessageBar->SetWindowText(lpszText);
    }
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    UINT nIDLast = m_nIDLastMessage;
    CString message;
    // Text in lParam takes precedence over the id in wParam; with both zero the line is cleared. A
    // sent lParam must stay valid only during the call, as the text is copied into message first.
    if (lParam != 0) {
        message = reinterpret_cast<LPCTSTR>(lParam);
    } else if (wParam != 0) {
        GetMessageString(static_cast<UINT>(wParam), message);
    }
    SetMessageText(message);
    m_nIDLastMessage = static_cast<UINT>(wParam);
    m_nIDTracking = static_cast<UINT>(wParam);
    // Answers the id shown before, so a sender can put that message back later.
    return nIDLast;
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
    if (nFlags == MENUSELECT_CLOSED && hSysMenu == nullptr) {
        // The menus closed.
        m_nIDTracking = AFX_IDS_IDLEMESSAGE;
    } else if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP))) {
        // Nothing with a prompt is highlighted (a popup's title, a separator): the idle message.
        m_nIDTracking = AFX_IDS_IDLEMESSAGE;
    } else if (nItemID >= FirstSystemCommand && nItemID < SystemCommandEnd) {
        // Integer division drops the low four bits: SC_MOVE is 0xF010, so 0x10 / 16 gives the
        // second prompt, and 0xF012 gives the same one.
        m_nIDTracking = AFX_IDS_SCFIRST + (nItemID - FirstSystemCommand) / SystemCommandStep;
    } else {
        m_nIDTracking = nItemID;
    }
    // Moving between items that share a prompt id, such as two separators, sends nothing.
    // OnSetMessageString then makes both ids equal again.
    if (m_nIDTracking != m_nIDLastMessage) {
        SendMessage(WM_SETMESSAGESTRING, m_nIDTracking);
    }
}

// Brings a menu's items up to date just before it opens, by routing an update request for each
// command. The system menu is skipped because the window system maintains it.
void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu) {
    if (bSysMenu) {
        return;
    }
    CCmdUI state;
    state.m_pMenu = pMenu;
    state.m_nIndexMax = pMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        // A popup reports an id of -1, not 0, so it passes the separator test and is recognised by
        // its submenu handle.
        state.m_nID = pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0) {
            continue; // a separator
        }
        CMenu subMenu(pMenu->GetSubMenu(static_cast<int>(state.m_nIndex)));
        if (subMenu.m_hMenu != nullptr) {
            // A popup title takes the state of its first item, but is never disabled for lack of a handler.
            state.m_pSubMenu = &subMenu;
            state.m_nID = subMenu.GetMenuItemID(0);
            if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) {
                continue;
            }
            state.DoUpdate(this, FALSE);
        } else {
            state.m_pSubMenu = nullptr;
            // Items with no handler are greyed only when m_bAutoMenuEnable is set and the id is
            // below 0xF000, where the system commands begin.
            state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        }
        // An update handler may have inserted or deleted items (the recent-file list does).
        UINT nCount = pMenu->GetMenuItemCount();
        if (nCount < state.m_nIndexMax) {
            // Steps back by the number of items removed: if 10 items become 8 while index 5 is
            // handled, the index becomes 3. Items there that still carry the id just handled are
            // then passed over, and the loop's own increment follows.
            state.m_nIndex -= (state.m_nIndexMax - nCount);
            while (state.m_nIndex < nCount &&
                   pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID) {
                state.m_nIndex++;
            }
        }
        // Taking the new count also brings in items added behind the current one.
        state.m_nIndexMax = nCount;
    }
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
    CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
    if (pBar == nullptr) {
        // No bar has this id here, so another handler gets the chance to update the item.
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->SetCheck(pBar->IsVisible() ? 1 : 0);
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
    CControlBar* pBar = GetControlBar(nID);
    if (pBar == nullptr) {
        // FALSE reports the command as not handled, so routing goes on to the next target.
        return FALSE;
    }
    ShowControlBar(pBar, !pBar->IsVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
    int virtualKey = 0;
    switch (pCmdUI->m_nID) {
    case ID_INDICATOR_CAPS:
        virtualKey = VK_CAPITAL;
        break;
    case ID_INDICATOR_NUM:
        virtualKey = VK_NUMLOCK;
        break;
    case ID_INDICATOR_SCRL:
        virtualKey = VK_SCROLL;
        break;
    default:
        pCmdUI->ContinueRouting();
        return;
    }
    // The low bit of GetKeyState is the on/off state of a toggle key; whether the key is held down
    // is in the high bit and does not matter here.
    pCmdUI->Enable((::GetKeyState(virtualKey) & 1) != 0);
}

// Asks first, destroys afterwards: a refusal from CanCloseFrame, or from SaveAllModified when no
// document is active, leaves everything open.
void CFrameWnd::OnClose() {
    CDocument* pDocument = GetActiveDocument();
    if (pDocument != nullptr && !pDocument->CanCloseFrame(this)) {
        return;
    }
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        if (pDocument == nullptr && !pApp->SaveAllModified()) {
            return;
        }
        // Closing the documents destroys their frames, this one included; that ends the program.
        pApp->CloseAllDocuments(FALSE);
        // A cleared m_pMainWnd means this frame has gone with its document. Neither members nor
        // pDocument may be used then, and the test reads only pApp.
        if (pApp->m_pMainWnd == nullptr) {
            return;
        }
    }
    // Closing the document destroys its frames, this one among them, so the method must return at
    // once and not go on to DestroyWindow.
    if (pDocument != nullptr && pDocument->m_bAutoDelete) {
        pDocument->OnCloseDocument();
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    if (m_hAccelTable != nullptr) {
        ::DestroyAcceleratorTable(m_hAccelTable);
        // Cleared so that PreTranslateMessage stops using the destroyed table.
        m_hAccelTable = nullptr;
    }
    CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy() {
    // Frames must therefore be created with new, never on the stack or as a member, and nothing
    // may use the object after this call.
    delete this;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
    // Only keyboard messages are offered to the accelerator table. A translated key has already
    // become a command, so TRUE keeps it from also being dispatched as typing.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable != nullptr &&
        ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg)) {
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// The first target to handle the command ends the search, so a view can override a command that
// the frame or the application also handles.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    CView* pView = GetActiveView();
    if (pView != nullptr && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader != nullptr) {
        if ((pHeader->code == TBN_HOTITEMCHANGE && OnToolbarHotItem(pHeader)) ||
            (pHeader->code == TTN_NEEDTEXT && OnToolTipText(pHeader))) {
            *pResult = 0;
            return TRUE;
        }
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

BOOL CFrameWnd::OnToolbarHotItem(const NMHDR* pHeader) {
    // A window without a permanent CControlBar object yields null and the notification is
    // declined, as it is for a bar lacking CBRS_FLYBY.
    auto* pBar = DYNAMIC_DOWNCAST(CControlBar, FromHandlePermanent(pHeader->hwndFrom));
    if (pBar == nullptr || (pBar->GetBarStyle() & CBRS_FLYBY) == 0) {
        return FALSE;
    }
    const auto* pHotItem = reinterpret_cast<const NMTBHOTITEM*>(pHeader);
    // Leaving the bar, or a hot item of 0, brings back the idle message; otherwise the button's
    // command id selects its prompt, the same one its menu item shows.
    BOOL bOnButton = pHotItem->idNew != 0 && (pHotItem->dwFlags & HICF_LEAVING) == 0;
    SendMessage(WM_SETMESSAGESTRING, bOnButton ? static_cast<WPARAM>(pHotItem->idNew) : AFX_IDS_IDLEMESSAGE);
    return TRUE;
}

BOOL CFrameWnd::OnToolTipText(NMHDR* pHeader) {
    auto* pBar = DYNAMIC_DOWNCAST(CControlBar, FromHandlePermanent(pHeader->hwndFrom));
    if (pBar == nullptr || (pBar->GetBarStyle() & CBRS_TOOLTIPS) == 0) {
        return FALSE;
    }
    auto* pInfo = reinterpret_cast<NMTTDISPINFO*>(pHeader);
    CString fullString;
    CString tip;
    if (AfxLoadString(static_cast<UINT>(pHeader->idFrom), fullString)) {
        tip = AfxTooltipPart(fullString);
    }
    // Copied into the structure's own buffer because tip ends with this method while the tooltip
    // reads the text afterwards. Longer text is cut to fit and still terminated; a missing string
    // gives an empty tip.
    std::snprintf(pInfo->szText, sizeof pInfo->szText, "%s", static_cast<LPCTSTR>(tip));
    pInfo->lpszText = pInfo->szText;
    // A null instance marks lpszText as real text, not a string resource to load.
    pInfo->hinst = nullptr;
    return TRUE;
}
