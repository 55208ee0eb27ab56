// A view of a document: a child window of a frame that draws the document in OnDraw.
#pragma once

#include "afx/CWnd.h"

class CDocument;

// The window style of a frame's view.
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)

public:
    // Leaves its document's list of views.
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // Called on every WM_INITIALUPDATE: once a new or opened document is in place. The default
    // asks for a full repaint through OnUpdate.
    virtual void OnInitialUpdate();
    // Called when the document changed; the default invalidates the whole view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    // Draws the view; pDC is the paint device context of WM_PAINT.
    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnPrepareDC(CDC* pDC);
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The view's own map first, then its document's route.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void PostNcDestroy() override;

protected:
    CView() = default;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);
    // Pane switching among the views of the frame: enabled only when there is another view to go to.
    afx_msg void OnUpdateNextPaneMenu(CCmdUI* pCmdUI);
    afx_msg BOOL OnNextPaneCmd(UINT nID);

    CDocument* m_pDocument = nullptr;

    friend class CDocument;

// The window style of a frame's view.
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

    DECLARE_MESSAGE_MAP()

private:
    CView* FindNextPane(BOOL bNext) const;
};
