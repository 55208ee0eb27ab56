// A window of the framework: the object bound to one window handle, receiving the window's messages
// through its message map.
#pragma once

#include "afx/CCmdTarget.h"
#include "afx/CString.h"
#include "win32/windows.h"

class CDC;
class CFrameWnd;
struct CCreateContext;

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)

public:
    CWnd() = default;
    // Destroys the window if it still exists.
    ~CWnd() override;

    operator HWND() const { return m_hWnd; }

    // The framework object bound to the handle; null for windows made outside the framework.
    static CWnd* FromHandlePermanent(HWND hWnd);
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    // Binds this object to a window made elsewhere and routes its messages through the message map;
    // what the map does not take goes to the window's own procedure.
    BOOL SubclassWindow(HWND hWnd);

    // A child window of pParentWnd; pContext reaches OnCreate as the create parameter.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    // Creates the window after PreCreateWindow has seen the parameters. On failure the object has been
    // given PostNcDestroy (a frame or view has then deleted itself).
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Called by the message loop before a message is dispatched; TRUE when it was handled here.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Sends the message to every child (bDeep: every descendant); bOnlyPerm: only to framework windows.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                  BOOL bOnlyPerm = FALSE);

    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer);
    BOOL KillTimer(UINT_PTR nIDEvent);

    void Invalidate(BOOL bErase = TRUE);
    void UpdateWindow();
    void GetClientRect(LPRECT lpRect) const;
    // Centres the window over its owner (or the given window), or over the screen when it has none.
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    void SetWindowText(LPCTSTR lpszString);
    void GetWindowText(CString& rString) const;
    int GetDlgCtrlID() const;
    DWORD GetStyle() const;

    // The nearest frame among the ancestors.
    CFrameWnd* GetParentFrame() const;
    // The framework window with that id among all descendants (bOnlyPerm: framework windows only).
    CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
    virtual BOOL IsFrameWnd() const { return FALSE; }

    // Hands the message being handled to the window's default procedure and returns its answer.
    LRESULT Default();

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND: routes the command through OnCmdMsg, unless its user-interface state says it is
    // disabled. TRUE when someone handled it.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Called after the window is gone (WM_NCDESTROY); frames and views delete themselves here.
    virtual void PostNcDestroy();

    HWND m_hWnd = nullptr;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

    // The window's own procedure when it was subclassed; null for framework classes.
    WNDPROC m_pfnSuper = nullptr;

    friend LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

// The window procedure of every framework window class.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Delivers one message to a framework window, keeping it as the current message for Default().
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// A window class with AfxWndProc and these attributes, registered once; returns its name.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);
HINSTANCE AfxGetInstanceHandle();
