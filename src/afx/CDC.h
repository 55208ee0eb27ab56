// Device contexts: CDC wraps a handle it does not own; CPaintDC begins and ends one paint of a window;
// CClientDC borrows a window's DC for drawing outside WM_PAINT.
#pragma once

#include "afx/CObject.h"
#include "afx/CRect.h"
#include "win32/windows.h"

class CWnd;

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)

public:
    CDC() = default;
    explicit CDC(HDC hDC) : m_hDC(hDC) {}

    HDC GetSafeHdc() const { return m_hDC; }
    // The window the DC draws into.
    HWND GetWindowHandle() const { return ::WindowFromDC(m_hDC); }
    // The size of one line of text in the font of the DC's window.
    CSize GetTextExtent(LPCTSTR lpszString) const;

    HDC m_hDC = nullptr;
};

class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)

public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps = {};

protected:
    HWND m_hWnd;
};

class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)

public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};
