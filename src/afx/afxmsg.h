// Message maps: static tables binding window messages and command ids to handler members, each table
// chained to its base class's table.
//
//   // in the class:                 // in the .cpp:
//   DECLARE_MESSAGE_MAP()            BEGIN_MESSAGE_MAP(CMyView, CView)
//                                        ON_WM_SIZE()
//                                        ON_COMMAND(ID_APP_ABOUT, &CMyView::OnAbout)
//                                    END_MESSAGE_MAP()
//
// Each entry holds a small function that unpacks the message's parameters and calls the handler with
// the platform's handler signature. It is defined inside a member function of the class, so it may
// call protected and private handlers. Command handlers are named by pointer to member
// (&CMyApp::OnAbout, &CWinApp::OnFileNew); window-message handlers by their standard names.
#pragma once

#include "win32/windef.h"

// Marks message handlers in class declarations.
#define afx_msg

class CCmdTarget;
class CCmdUI;

// One message on its way through a map: what an entry's function reads, and where it leaves its answer.
struct AFX_MSGCALL {
    UINT nMessage;
    UINT nID; // command or control id, for command and notification entries
    WPARAM wParam;
    LPARAM lParam;
    void* pExtra; // the CCmdUI of an update, the NMHDR of a notification
    LRESULT lResult;
};

// Returns FALSE when the handler declined the message (ON_COMMAND_EX handlers may), TRUE otherwise.
typedef BOOL (*AFX_PMSGTHUNK)(CCmdTarget* pTarget, AFX_MSGCALL& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;     // window message; WM_COMMAND for command entries, WM_NOTIFY for notifications
    UINT nCode;        // CN_COMMAND, CN_UPDATE_COMMAND_UI or a control notification code
    UINT nID;          // first command or control id
    UINT nLastID;      // last id of the range (equal to nID for one id)
    AFX_PMSGTHUNK pfn; // null ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)(); // null for the root map
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Command notification codes for CCmdTarget::OnCmdMsg.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)

// clang-format off
#define DECLARE_MESSAGE_MAP()                                                                               \
protected:                                                                                                 \
    static const AFX_MSGMAP* GetThisMessageMap();                                                          \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                              \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                      \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                                      \
        using ThisClass [[maybe_unused]] = theClass;                                                       \
        using TheBaseClass = baseClass;                                                                    \
        static const AFX_MSGMAP_ENTRY s_messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                   \
            {0, 0, 0, 0, nullptr}                                                                          \
        };                                                                                                 \
        static const AFX_MSGMAP s_messageMap = {&TheBaseClass::GetThisMessageMap, &s_messageEntries[0]};   \
        return &s_messageMap;                                                                              \
    }

// The function of one entry: pThis is the object as ThisClass, afxCall the message.
#define AFX_MSG_THUNK(...)                                                                                  \
    [](CCmdTarget* pAfxTarget, AFX_MSGCALL& afxCall) -> BOOL {                                            \
        ThisClass* pThis = static_cast<ThisClass*>(pAfxTarget);                                            \
        (void)afxCall;                                                                                     \
        __VA_ARGS__                                                                                        \
    }

// A window-message entry.
#define AFX_WM_ENTRY(message, ...) {static_cast<UINT>(message), 0, 0, 0, AFX_MSG_THUNK(__VA_ARGS__)},

// Window messages, each to its handler with the platform's signature.
#define ON_WM_CREATE()                                                                                      \
    AFX_WM_ENTRY(WM_CREATE,                                                                                \
                 afxCall.lResult = pThis->OnCreate(reinterpret_cast<LPCREATESTRUCT>(afxCall.lParam));      \
                 return TRUE;)
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, pThis->OnDestroy(); return TRUE;)
#define ON_WM_NCDESTROY() AFX_WM_ENTRY(WM_NCDESTROY, pThis->OnNcDestroy(); return TRUE;)
#define ON_WM_CLOSE() AFX_WM_ENTRY(WM_CLOSE, pThis->OnClose(); return TRUE;)
#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, pThis->OnPaint(); return TRUE;)
#define ON_WM_SIZE()                                                                                        \
    AFX_WM_ENTRY(WM_SIZE,                                                                                  \
                 pThis->OnSize(static_cast<UINT>(afxCall.wParam), LOWORD(afxCall.lParam), HIWORD(afxCall.lParam)); \
                 return TRUE;)
#define ON_WM_TIMER()                                                                                       \
    AFX_WM_ENTRY(WM_TIMER, pThis->OnTimer(static_cast<UINT>(afxCall.wParam)); return TRUE;)
#define ON_WM_ERASEBKGND()                                                                                  \
    AFX_WM_ENTRY(WM_ERASEBKGND,                                                                            \
                 CDC afxDC(reinterpret_cast<HDC>(afxCall.wParam));                                         \
                 afxCall.lResult = pThis->OnEraseBkgnd(&afxDC);                                            \
                 return TRUE;)
#define ON_WM_INITMENUPOPUP()                                                                               \
    AFX_WM_ENTRY(WM_INITMENUPOPUP,                                                                         \
                 CMenu afxMenu(reinterpret_cast<HMENU>(afxCall.wParam));                                   \
                 pThis->OnInitMenuPopup(&afxMenu, LOWORD(afxCall.lParam), HIWORD(afxCall.lParam) != 0);    \
                 return TRUE;)
#define ON_WM_MENUSELECT()                                                                                  \
    AFX_WM_ENTRY(WM_MENUSELECT,                                                                            \
                 pThis->OnMenuSelect(LOWORD(afxCall.wParam), HIWORD(afxCall.wParam),                       \
                                     reinterpret_cast<HMENU>(afxCall.lParam));                             \
                 return TRUE;)

// Any message, handled by LRESULT memberFxn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                                      \
    AFX_WM_ENTRY(message, afxCall.lResult = (pThis->*(memberFxn))(afxCall.wParam, afxCall.lParam); return TRUE;)

// A command entry for ids nID..nLastID with notification code nCode.
#define AFX_CMD_ENTRY(nCode, nID, nLastID, ...)                                                             \
    {WM_COMMAND, static_cast<UINT>(nCode), static_cast<UINT>(nID), static_cast<UINT>(nLastID),             \
     AFX_MSG_THUNK(__VA_ARGS__)},

// Commands: void memberFxn(); the _EX forms BOOL memberFxn(UINT nID), FALSE passing the command on;
// the ranges void memberFxn(UINT nID).
#define ON_COMMAND(id, memberFxn)                                                                           \
    AFX_CMD_ENTRY(CN_COMMAND, id, id, (pThis->*(memberFxn))(); return TRUE;)
#define ON_COMMAND_EX(id, memberFxn)                                                                        \
    AFX_CMD_ENTRY(CN_COMMAND, id, id, return (pThis->*(memberFxn))(afxCall.nID);)
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                             \
    AFX_CMD_ENTRY(CN_COMMAND, id, idLast, (pThis->*(memberFxn))(afxCall.nID); return TRUE;)
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn)                                                          \
    AFX_CMD_ENTRY(CN_COMMAND, id, idLast, return (pThis->*(memberFxn))(afxCall.nID);)
#define ON_BN_CLICKED(id, memberFxn) ON_COMMAND(id, memberFxn)

// Command state updates: void memberFxn(CCmdUI* pCmdUI).
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                 \
    AFX_CMD_ENTRY(CN_UPDATE_COMMAND_UI, id, id,                                                            \
                  (pThis->*(memberFxn))(static_cast<CCmdUI*>(afxCall.pExtra)); return TRUE;)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                   \
    AFX_CMD_ENTRY(CN_UPDATE_COMMAND_UI, id, idLast,                                                        \
                  (pThis->*(memberFxn))(static_cast<CCmdUI*>(afxCall.pExtra)); return TRUE;)

// Control notifications: void memberFxn(NMHDR* pNotifyStruct, LRESULT* pResult).
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                               \
    {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id),              \
     AFX_MSG_THUNK((pThis->*(memberFxn))(static_cast<NMHDR*>(afxCall.pExtra), &afxCall.lResult); return TRUE;)},
// clang-format on
