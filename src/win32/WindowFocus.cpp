// The keyboard focus and the active top-level window.
#include "win32/WindowSystem.h"

using namespace win32;

// Keeps the session's focus window and active top-level window and sends the messages that
// announce a change. The new state is stored before the first message goes out, so a handler that
// asks for it sees the new value. Handlers may destroy windows, which is why handles are tested
// again between messages. SetFocus also activates the target's top-level window when another one
// is active.
void win32::ClearFocusInside(HWND hWnd) {
    Session& session = GetSession();
    if (session.focus != nullptr && (session.focus == hWnd || IsChild(hWnd, session.focus))) {
        HWND old = session.focus;
        session.focus = nullptr;
        SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
}

HWND SetFocus(HWND hWnd) {
    Session& session = GetSession();
    HWND old = session.focus;
    if (hWnd != nullptr) {
        Window* window = FindWindowData(hWnd);
        if (window == nullptr || (window->style & WS_DISABLED) != 0) {
            return nullptr;
        }
    }
    if (hWnd == old) {
        return old;
    }
    session.focus = hWnd;
    if (old != nullptr && IsWindow(old)) {
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    }
    // If the WM_KILLFOCUS handler moved the focus elsewhere, that newer choice stands and no
    // WM_SETFOCUS is sent here.
    if (hWnd != nullptr && IsWindow(hWnd) && GetSession().focus == hWnd) {
        HWND top = GetTopLevel(hWnd);
        if (GetSession().active != top) {
            SetActiveWindow(top);
            GetSession().focus = hWnd;
        }
        SendMessage(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
        NotifyHost(hWnd, WindowChange::Focus);
    }
    return old;
}

HWND GetFocus() {
    return GetSession().focus;
}

HWND SetActiveWindow(HWND hWnd) {
    Session& session = GetSession();
    HWND top = GetTopLevel(hWnd);
    HWND old = session.active;
    if (top == nullptr || top == old) {
        return old;
    }
    session.active = top;
    if (old != nullptr && IsWindow(old)) {
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(top));
    }
    if (IsWindow(top)) {
        SendMessage(top, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    }
    return old;
}

HWND GetActiveWindow() {
    return GetSession().active;
}
