/*
 * Runs the message loop: idle work while the queue is empty, then one message after another until
 * GetMessage reports the end. Run fetches through PumpMessage, which offers each message to
 * PreTranslateMessage before it is dispatched. The message stays in m_msgCur, where IsIdleMessage
 * judges it afterwards and ExitInstance finds the exit code.
 */
#include "afx/CWinThread.h"

#include "afx/CWnd.h"
#include "afx/afxpriv.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BOOL CWinThread::InitInstance() {
    return TRUE;
}

int CWinThread::ExitInstance() {
    return static_cast<int>(m_msgCur.wParam);
}

int CWinThread::Run() {
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        MSG peeked = {};
        // PM_NOREMOVE only looks, leaving the message for PumpMessage. With the base OnIdle, call
        // 0 returns TRUE and call 1 FALSE, so the loop then blocks in GetMessage instead of
        // spinning.
        while (bIdle && !::PeekMessage(&peeked, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++)) {
                bIdle = FALSE;
            }
        }
        do {
            if (!PumpMessage()) {
                return ExitInstance();
            }
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessage(&peeked, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage() {
    // GetMessage gives 0 for WM_QUIT and -1 for an error; both end the loop.
    if (::GetMessage(&m_msgCur, nullptr, 0, 0) <= 0) {
        return FALSE;
    }
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->hwnd == nullptr) {
        return FALSE;
    }
    HWND hWndMain = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
    for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
        if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg)) {
            return TRUE;
        }
        // The main window has had its look by now, so the fallback below must not offer it the
        // message again.
        if (hWnd == hWndMain) {
            return FALSE;
        }
    }
    // A window outside the main window's family: the main window's accelerators still apply.
    return m_pMainWnd != nullptr && m_pMainWnd->PreTranslateMessage(pMsg);
}

BOOL CWinThread::OnIdle(LONG lCount) {
    if (lCount > 0) {
        return FALSE;
    }
    CWnd* pMainWnd = m_pMainWnd;
    if (pMainWnd != nullptr && pMainWnd->m_hWnd != nullptr && pMainWnd->IsWindowVisible()) {
        AfxCallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
        pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
    return TRUE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
    // Returns before m_nMsgLast is set, so a paint between two mouse moves at the same point does
    // not make the second count as movement.
    if (pMsg->message == WM_PAINT) {
        return FALSE;
    }
    if (pMsg->message == WM_MOUSEMOVE) {
        BOOL bMoved =
            m_nMsgLast != WM_MOUSEMOVE || pMsg->pt.x != m_ptCursorLast.x || pMsg->pt.y != m_ptCursorLast.y;
        m_ptCursorLast = pMsg->pt;
        m_nMsgLast = pMsg->message;
        return bMoved;
    }
    m_nMsgLast = pMsg->message;
    return TRUE;
}
