/*
 * Connects a child window with a document and a frame. Creation adds the view to the document
 * named in the create parameters; on the way out the frame first drops it as active view, then the
 * destructor takes it off the document's list. A document change just invalidates the window, and
 * the drawing follows with WM_PAINT through OnPrepareDC and OnDraw. The object deletes itself once
 * its window is gone.
 */
#include "afx/CView.h"

#include "afx/CCmdUI.h"
#include "afx/CCreateContext.h"
#include "afx/CDC.h"
#include "afx/CDocument.h"
#include "afx/CFrameWnd.h"
#include "afx/afxpriv.h"
#include "afx/afxres.h"

#include <vector>

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
ON_UPDATE_COMMAND_UI(ID_NEXT_PANE, &CView::OnUpdateNextPaneMenu)
ON_COMMAND_EX(ID_NEXT_PANE, &CView::OnNextPaneCmd)
ON_UPDATE_COMMAND_UI(ID_PREV_PANE, &CView::OnUpdateNextPaneMenu)
ON_COMMAND_EX(ID_PREV_PANE, &CView::OnNextPaneCmd)
END_MESSAGE_MAP()

CView::~CView() {
    if (m_pDocument != nullptr) {
        m_pDocument->RemoveView(this);
    }
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    Invalidate(TRUE);
}

void CView::OnPrepareDC(CDC*) {}

void CView::OnActivateView(BOOL, CView*, CView*) {}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    // A derived class that has already chosen a window class keeps it. The default one repaints
    // the whole view when its size changes.
    if (cs.lpszClass == nullptr) {
        cs.lpszClass =
            AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
    }
    // A bordered view gets the sunken client edge instead of a flat border.
    if (cs.style & WS_BORDER) {
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
        cs.style &= ~static_cast<LONG>(WS_BORDER);
    }
    return TRUE;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::PostNcDestroy() {
    // The view must therefore come from new, and nothing may touch it after this call.
    delete this;
}

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    // The cast is unchecked: whoever creates a view passes a CCreateContext or null as the create
    // parameter. With null the view starts without a document.
    auto* pContext = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (pContext != nullptr && pContext->m_pCurrentDoc != nullptr) {
        pContext->m_pCurrentDoc->AddView(this);
    }
    return 0;
}

void CView::OnDestroy() {
    CFrameWnd* pFrame = GetParentFrame();
    // Done while the window still exists, so that the frame isn't left pointing at a view about to
    // be deleted.
    if (pFrame != nullptr && pFrame->GetActiveView() == this) {
        pFrame->SetActiveView(nullptr, FALSE);
    }
    CWnd::OnDestroy();
}

void CView::OnPaint() {
    // Its constructor begins painting and its destructor ends it, which marks the area as painted
    // even if OnDraw draws nothing.
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

CView* CView::FindNextPane(BOOL bNext) const {
    HWND hWndParent = ::GetParent(m_hWnd);
    std::vector<CView*> views;
    for (HWND hWnd = ::GetWindow(hWndParent, GW_CHILD); hWnd != nullptr;
         hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
        // Siblings without a permanent CWnd object, or of another class, are passed over; the
        // order is that of the parent's child windows.
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
            views.push_back(static_cast<CView*>(pWnd));
        }
    }
    for (size_t i = 0; i < views.size(); ++i) {
        if (views[i] == this && views.size() > 1) {
            // Wraps at both ends. With three views, next from index 2 is 3 % 3 = 0, and previous
            // from index 0 is (0 + 3 - 1) % 3 = 2. Adding the size first keeps the unsigned value
            // from going below zero.
            size_t next = bNext ? (i + 1) % views.size() : (i + views.size() - 1) % views.size();
            return views[next];
        }
    }
    return nullptr;
}

void CView::OnUpdateNextPaneMenu(CCmdUI* pCmdUI) {
    pCmdUI->Enable(FindNextPane(pCmdUI->m_nID == ID_NEXT_PANE) != nullptr);
}

BOOL CView::OnNextPaneCmd(UINT nID) {
    CView* pNext = FindNextPane(nID == ID_NEXT_PANE);
    if (pNext == nullptr) {
        // FALSE reports the command as not handled, so that it can travel on.
        return FALSE;
    }
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != nullptr) {
        pFrame->SetActiveView(pNext);
    }
    ::SetFocus(pNext->m_hWnd);
    return TRUE;
}
