/*
 * Obtains device contexts for windows, pairing each acquisition in a constructor with its release
 * in the destructor.
 */
#include "afx/CDC.h"

#include "afx/CWnd.h"

IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)

CSize CDC::GetTextExtent(LPCTSTR lpszString) const {
    SIZE size{0, 0};
    ::GetTextExtentPoint32(m_hDC, lpszString, -1, &size);
    return CSize(size.cx, size.cy);
}

// The handle is kept so that EndPaint does not need pWnd.
CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) {
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) {
    m_hDC = ::GetDC(m_hWnd);
}

CClientDC::~CClientDC() {
    ::ReleaseDC(m_hWnd, m_hDC);
}
