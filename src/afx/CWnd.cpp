#include "afx/CWnd.h"

#include "afx/AfxDiagnostics.h"
#include "afx/CCmdUI.h"
#include "afx/CDC.h"
#include "afx/CFrameWnd.h"
#include "afx/CMenu.h"
#include "afx/CWinApp.h"

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

namespace {

// Everything runs on the one user-interface thread, so these need no locking.
std::unordered_map<HWND, CWnd*>& HandleMap() {
    // Built on the first call, so it is ready whichever file's global objects ask for it first.
    static std::unordered_map<HWND, CWnd*> s_handleMap;
    return s_handleMap;
}

// The object whose window CreateEx is creating: bound to the first message that arrives for an
// unknown window of a framework class (WM_NCCREATE).
CWnd* s_pWndInit = nullptr;

// The message of the innermost AfxCallWndProc, for Default().
MSG s_lastSentMsg = {};

// Answers a command's state for OnCommand: only whether some update handler disabled it.
class CTestCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}

    // Starts TRUE so that a command without an update handler still runs.
    BOOL m_bEnabled = TRUE;
};

} // namespace

HINSTANCE AfxGetInstanceHandle() {
    // The null name gives the program's own module, under which window classes are both registered
    // and looked up.
    return ::GetModuleHandle(nullptr);
}

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Handlers can send further messages, which come through here again. Restoring the saved copy
    // lets an outer handler that calls Default() afterwards still pass on its own message, not the
    // nested one.
    MSG previous = s_lastSentMsg;
    s_lastSentMsg.hwnd = hWnd;
    s_lastSentMsg.message = message;
    s_lastSentMsg.wParam = wParam;
    s_lastSentMsg.lParam = lParam;
    LRESULT lResult = pWnd->WindowProc(message, wParam, lParam);
    s_lastSentMsg = previous;
    // The window is gone: unbind the object and let it clean up (frames and views delete themselves).
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd) {
        // Unbinding comes first because PostNcDestroy may delete the object; nothing may touch
        // pWnd after that call. The condition above skips all this when a handler has already
        // detached the object. Clearing m_pfnSuper keeps an object that is used again from calling
        // the old window's procedure.
        pWnd->Detach();
        pWnd->m_pfnSuper = nullptr;
        pWnd->PostNcDestroy();
    }
    return lResult;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr && s_pWndInit != nullptr) {
        pWnd = s_pWndInit;
        // Cleared before the message is handled, so that a child created by the handler cannot
        // claim the same object. CreateEx also reads the cleared pointer as proof that the window
        // was bound.
        s_pWndInit = nullptr;
        pWnd->Attach(hWnd);
    }
    // No object is bound, for instance once WM_NCDESTROY has been handled, so the system's default
    // applies.
    if (pWnd == nullptr) {
        return ::DefWindowProc(hWnd, message, wParam, lParam);
    }
    return AfxCallWndProc(pWnd, hWnd, message, wParam, lParam);
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    // The names live as long as the program; a class is registered again when the window system was
    // started afresh since.
    static std::map<std::string, std::string> s_classNames;
    char name[128];
    // The attributes make up the name, so equal requests share one class: style 8 with the same
    // handles gives the same "Afx:8:..." text each time.
    std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                  static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    // emplace keeps an entry that is already there, and map entries do not move, so the returned
    // pointer stays valid as more classes are added.
    const std::string& stored = s_classNames.emplace(name, name).first->second;
    WNDCLASS windowClass = {};
    if (!::GetClassInfo(AfxGetInstanceHandle(), stored.c_str(), &windowClass)) {
        windowClass.style = nClassStyle;
        windowClass.lpfnWndProc = AfxWndProc;
        windowClass.hInstance = AfxGetInstanceHandle();
        windowClass.hIcon = hIcon;
        windowClass.hCursor = hCursor;
        windowClass.hbrBackground = hbrBackground;
        windowClass.lpszClassName = stored.c_str();
        ::RegisterClass(&windowClass);
    }
    return stored.c_str();
}

// The derived parts are already destroyed here, so messages sent during DestroyWindow reach CWnd's
// own virtual functions. PostNcDestroy is then the empty one below, and a class that deletes
// itself there is not deleted twice.
CWnd::~CWnd() {
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
        ::DestroyWindow(m_hWnd);
    }
    // Still set when the window had already gone or WM_NCDESTROY did not unbind it; without this
    // the map would keep a pointer to a dead object.
    if (m_hWnd != nullptr) {
        Detach();
    }
}

// A null handle gives null, because Attach lets no null handle into the map.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    auto found = HandleMap().find(hWnd);
    return found != HandleMap().end() ? found->second : nullptr;
}

BOOL CWnd::Attach(HWND hWndNew) {
    // An object holds one window at a time, so Detach must come before a second Attach.
    if (hWndNew == nullptr || m_hWnd != nullptr) {
        return FALSE;
    }
    HandleMap()[hWndNew] = this;
    m_hWnd = hWndNew;
    return TRUE;
}

// The window itself lives on; only the link between handle and object is cut, on both sides.
HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    if (hWnd != nullptr) {
        HandleMap().erase(hWnd);
    }
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) {
        return FALSE;
    }
    // Attach has to come first: once the procedure is replaced, AfxWndProc must find this object
    // in the map.
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // Turns the rectangle's edges into a position and size: left 10 and right 110 give x 10 and
    // width 100. The id travels in the menu parameter, which is where the window system expects a
    // child's id.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    CREATESTRUCT cs = {
        lpParam, AfxGetInstanceHandle(),     nIDorHMenu,     hWndParent,    nHeight,  nWidth, y,
        x,       static_cast<LONG>(dwStyle), lpszWindowName, lpszClassName, dwExStyle};
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // Taken now: a window that fails may delete its object (PostNcDestroy).
    LPCTSTR lpszObjectClass = GetRuntimeClass()->m_lpszClassName;
    CWnd* pPreviousInit = s_pWndInit;
    s_pWndInit = this;
    HWND hWnd =
        ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                         cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // Still pending: the window never reached AfxWndProc (a control class, or it was never made).
    BOOL bNeverBound = s_pWndInit == this ? TRUE : FALSE;
    s_pWndInit = pPreviousInit;
    if (hWnd == nullptr) {
        if (bNeverBound) {
            AfxRecordFailureReason("the window system could not create the %s window", lpszObjectClass);
        } else {
            AfxRecordFailureReason("%s::OnCreate failed", lpszObjectClass);
        }
        // A window that was bound has been through WM_NCDESTROY, and so through PostNcDestroy, already.
        if (bNeverBound) {
            PostNcDestroy();
        }
        return FALSE;
    }
    if (bNeverBound) {
        SubclassWindow(hWnd);
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // Only a missing class name is filled in, with a class that reports double clicks, shows the
    // arrow and has no background brush. An override can change cs before or after this, or return
    // FALSE to stop the creation.
    if (cs.lpszClass == nullptr) {
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    }
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

// Each child gets the message before its own children. With bOnlyPerm, windows without an object
// are passed over but still searched, so framework windows nested inside them are reached.
static void SendToDescendants(HWND hWndParent, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                              BOOL bOnlyPerm) {
    HWND hWndChild = ::GetWindow(hWndParent, GW_CHILD);
    while (hWndChild != nullptr) {
        // Taken before the message: a handler may destroy the child.
        HWND hWndNext = ::GetWindow(hWndChild, GW_HWNDNEXT);
        if (!bOnlyPerm || CWnd::FromHandlePermanent(hWndChild) != nullptr) {
            ::SendMessage(hWndChild, message, wParam, lParam);
        }
        // The child may have been destroyed by its handler, in which case there is nothing below
        // it to visit.
        if (bDeep && ::IsWindow(hWndChild)) {
            SendToDescendants(hWndChild, message, wParam, lParam, bDeep, bOnlyPerm);
        }
        hWndChild = hWndNext;
    }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
    // The window itself does not get the message; a caller that wants that, as the idle update
    // does, sends it separately.
    SendToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    return ::KillTimer(m_hWnd, nIDEvent);
}

void CWnd::Invalidate(BOOL bErase) {
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}

void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}

void CWnd::GetClientRect(LPRECT lpRect) const {
    ::GetClientRect(m_hWnd, lpRect);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    HWND hWndOwner = pAlternateOwner != nullptr ? pAlternateOwner->m_hWnd : ::GetParent(m_hWnd);
    RECT area{};
    if (hWndOwner != nullptr) {
        ::GetWindowRect(hWndOwner, &area);
    } else {
        DISPLAYMODEINFO mode{};
        if (!::GetScreenDisplayMode(0, &mode)) {
            // Without a known screen size the window stays where it is.
            return;
        }
        area = RECT{0, 0, static_cast<LONG>(mode.Width), static_cast<LONG>(mode.Height)};
    }
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const LONG widthPx = window.right - window.left;
    const LONG heightPx = window.bottom - window.top;
    // Half the spare space goes on each side. An owner from 100 to 500 and a window 200 wide give
    // 100 + (400 - 200) / 2 = 200. A window larger than the area has negative spare space and
    // sticks out on both sides.
    POINT topLeft{area.left + (area.right - area.left - widthPx) / 2,
                  area.top + (area.bottom - area.top - heightPx) / 2};
    // A dialog is placed in screen coordinates; a child relative to its parent's client area.
    if ((::GetWindowLongPtr(m_hWnd, GWL_STYLE) & WS_CHILD) != 0) {
        ::ScreenToClient(::GetParent(m_hWnd), &topLeft);
    }
    ::SetWindowPos(m_hWnd, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    return ::EnableWindow(m_hWnd, bEnable);
}

void CWnd::SetWindowText(LPCTSTR lpszString) {
    ::SetWindowText(m_hWnd, lpszString);
}

void CWnd::GetWindowText(CString& rString) const {
    // The length leaves out the terminating null, hence the + 1 in the next call. ReleaseBuffer
    // must follow, so that the string takes up the text written straight into its buffer.
    int length = ::GetWindowTextLength(m_hWnd);
    ::GetWindowText(m_hWnd, rString.GetBuffer(length), length + 1);
    rString.ReleaseBuffer();
}

int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}

DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE));
}

CFrameWnd* CWnd::GetParentFrame() const {
    // The search starts at the parent, so a frame asking for its parent frame does not get itself.
    for (HWND hWnd = ::GetParent(m_hWnd); hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd != nullptr && pWnd->IsFrameWnd()) {
            // The cast relies on IsFrameWnd returning TRUE only in classes derived from CFrameWnd.
            return static_cast<CFrameWnd*>(pWnd);
        }
    }
    return nullptr;
}

// Looks at all direct children before going deeper, so a direct child with the id wins over a
// grandchild with the same id, even one under an earlier child.
static HWND FindDescendant(HWND hWndParent, int nID, BOOL bOnlyPerm) {
    for (HWND hWndChild = ::GetWindow(hWndParent, GW_CHILD); hWndChild != nullptr;
         hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(hWndChild) == nID &&
            (!bOnlyPerm || CWnd::FromHandlePermanent(hWndChild) != nullptr)) {
            return hWndChild;
        }
    }
    for (HWND hWndChild = ::GetWindow(hWndParent, GW_CHILD); hWndChild != nullptr;
         hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
        if (HWND hWndFound = FindDescendant(hWndChild, nID, bOnlyPerm)) {
            return hWndFound;
        }
    }
    return nullptr;
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const {
    // With bOnlyPerm FALSE the first window with the id ends the search even when no object is
    // bound to it, and the result is then null.
    return FromHandlePermanent(FindDescendant(m_hWnd, nID, bOnlyPerm));
}

LRESULT CWnd::Default() {
    // Uses the parameters as they arrived, so changes a handler made to its own arguments have no
    // effect here.
    return DefWindowProc(s_lastSentMsg.message, s_lastSentMsg.wParam, s_lastSentMsg.lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult)) {
        lResult = DefWindowProc(message, wParam, lParam);
    }
    return lResult;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // Commands and notifications are matched by id and code as well as by message, so they take
    // their own routes instead of the plain lookup below.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) {
            return FALSE;
        }
        *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT lResult = 0;
        if (!OnNotify(wParam, lParam, &lResult)) {
            return FALSE;
        }
        *pResult = lResult;
        return TRUE;
    }
    const AFX_MSGMAP_ENTRY* pEntry = FindMessageEntry(GetMessageMap(), message, 0, 0);
    if (pEntry == nullptr) {
        return FALSE;
    }
    AFX_MSGCALL call = {message, 0, wParam, lParam, nullptr, 0};
    // A handler can decline by returning FALSE; WindowProc then calls DefWindowProc as if there
    // were no entry.
    if (!pEntry->pfn(this, call)) {
        return FALSE;
    }
    *pResult = call.lResult;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A subclassed window needs its former procedure, or a control would lose its built-in drawing
    // and input.
    if (m_pfnSuper != nullptr) {
        return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    }
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    // Menus and accelerators send no control handle; their code (0 or 1) means a plain command.
    if (lParam == 0) {
        // Id 0 stands for no command, so the message is left to the default procedure.
        if (nID == 0) {
            return FALSE;
        }
        nCode = CN_COMMAND;
    }
    if (nCode == CN_COMMAND) {
        // A command whose state was updated to disabled does nothing, whatever sent it.
        CTestCmdUI state;
        state.m_nID = nID;
        // The return value is not needed: without an update handler the state simply stays
        // enabled.
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        if (!state.m_bEnabled) {
            // Reported as handled, so that the disabled command does not go on to the default
            // procedure.
            return TRUE;
        }
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader == nullptr) {
        return FALSE;
    }
    // Searches this window's own map by notification code and control id; unlike a command, the
    // notification is not routed through OnCmdMsg.
    const AFX_MSGMAP_ENTRY* pEntry =
        FindMessageEntry(GetMessageMap(), WM_NOTIFY, pHeader->code, static_cast<UINT>(pHeader->idFrom));
    if (pEntry == nullptr) {
        return FALSE;
    }
    AFX_MSGCALL call = {WM_NOTIFY, static_cast<UINT>(pHeader->idFrom), 0, lParam, pHeader, 0};
    BOOL bHandled = pEntry->pfn(this, call);
    *pResult = call.lResult;
    // OnWndMsg passes the result on only when this is TRUE; otherwise the default procedure's
    // answer counts.
    return bHandled;
}

void CWnd::PostNcDestroy() {}

int CWnd::OnCreate(LPCREATESTRUCT) {
    // The answer decides whether the window is made: -1 from here makes the creation fail.
    return static_cast<int>(Default());
}

void CWnd::OnDestroy() {
    Default();
}

void CWnd::OnNcDestroy() {
    // The main window is gone: the program ends when the message loop sees WM_QUIT.
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        // Cleared now because the object may delete itself once this message is done, while the
        // message loop still uses m_pMainWnd until it sees WM_QUIT. The 0 posted next becomes the
        // exit code through ExitInstance.
        pApp->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    // The handle is still bound during this call; AfxCallWndProc unbinds it after the handler has
    // returned.
    Default();
}

void CWnd::OnSize(UINT, int, int) {
    Default();
}

BOOL CWnd::OnEraseBkgnd(CDC*) {
    // The device context reaches the default procedure through the saved message's wParam, so the
    // CDC argument is not needed.
    return static_cast<BOOL>(Default());
}
