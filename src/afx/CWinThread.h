// The user-interface thread: its main window and its message loop with idle processing.
#pragma once

#include "afx/CCmdTarget.h"
#include "win32/windows.h"

class CWnd;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)

public:
    CWinThread() = default;

    virtual BOOL InitInstance();
    // The program's exit code: the WM_QUIT code the loop ended with.
    virtual int ExitInstance();
    // The message loop: dispatches messages until WM_QUIT, calling OnIdle whenever the queue runs
    // empty. Returns ExitInstance().
    virtual int Run();
    // Fetches and dispatches one message; FALSE for WM_QUIT.
    virtual BOOL PumpMessage();
    // Gives the windows from the message's window up to the main window (accelerators, dialog keys)
    // the first look at a message; TRUE when one of them took it.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // lCount counts the calls since the queue last ran empty. The first call updates the command
    // states of the main window's bars. TRUE asks for another call.
    virtual BOOL OnIdle(LONG lCount);
    // FALSE for messages that come often without changing anything a user sees (paints, a pointer
    // that did not move): they do not restart idle processing.
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    CWnd* m_pMainWnd = nullptr;
    MSG m_msgCur = {};

private:
    POINT m_ptCursorLast = {-1, -1};
    UINT m_nMsgLast = 0;
};
