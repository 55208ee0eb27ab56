// Showing, hiding, minimizing and maximizing windows, and enabling and disabling them.
#include "win32/WindowSystem.h"

using namespace win32;

// Changes the visible, size-state and disabled bits of a window's style, and tells the window by
// message and the host by notification. Messages run program code that may destroy the window, so
// ShowWindow looks its record up again after sending. ShowWindow and EnableWindow return the
// earlier state, not success.
BOOL ShowWindow(HWND hWnd, int showCommand) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return FALSE;
    }
    bool wasVisible = (window->style & WS_VISIBLE) != 0;
    bool show = showCommand != SW_HIDE;
    // Starts with both size bits cleared, so a command not named below, such as SW_SHOWNOACTIVATE,
    // restores a minimized or maximized window.
    DWORD sizeState = window->style & ~(WS_MINIMIZE | WS_MAXIMIZE);
    if (showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINIMIZED || showCommand == SW_SHOWMINNOACTIVE) {
        sizeState |= WS_MINIMIZE;
    } else if (showCommand == SW_SHOWMAXIMIZED) {
        sizeState |= WS_MAXIMIZE;
    } else if (showCommand == SW_HIDE || showCommand == SW_SHOW || showCommand == SW_SHOWNA) {
        sizeState = window->style; // keep the size state
    }
    bool stateChanged =
        (sizeState & (WS_MINIMIZE | WS_MAXIMIZE)) != (window->style & (WS_MINIMIZE | WS_MAXIMIZE));
    // The visible bit keeps its old value until WM_SHOWWINDOW has been handled; only the size
    // state changes here.
    window->style = (sizeState & ~WS_VISIBLE) | (window->style & WS_VISIBLE);
    if (show != wasVisible) {
        if (!show) {
            ClearFocusInside(hWnd);
        }
        SendMessage(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        window = LookupWindow(hWnd);
        if (window == nullptr) {
            return wasVisible ? TRUE : FALSE;
        }
        if (show) {
            window->style |= WS_VISIBLE;
            InvalidateWhole(*window, true);
        } else {
            window->style &= ~WS_VISIBLE;
            // A hidden window drops its pending paint; showing it again invalidates the whole of
            // it.
            window->invalid = false;
            window->eraseNeeded = false;
        }
        NotifyHost(hWnd, WindowChange::Visibility);
        if (window->IsChild()) {
            LayoutFrameIfNeeded(window->parent);
        }
    } else if (stateChanged) {
        NotifyHost(hWnd, WindowChange::Visibility);
    }
    bool activate = show && showCommand != SW_SHOWNA && showCommand != SW_SHOWNOACTIVATE &&
                    showCommand != SW_SHOWMINNOACTIVE;
    // Children are never made active, and the handle is checked again because the steps above may
    // have ended the window.
    if (activate && IsWindow(hWnd) && !LookupWindow(hWnd)->IsChild()) {
        SetActiveWindow(hWnd);
    }
    return wasVisible ? TRUE : FALSE;
}

// Every window up to the top-level one must have the visible bit; a dead handle on the way gives
// FALSE. Owners and the minimized state play no part.
BOOL IsWindowVisible(HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    while (window != nullptr) {
        if ((window->style & WS_VISIBLE) == 0) {
            return FALSE;
        }
        if (!window->IsChild()) {
            return TRUE;
        }
        window = LookupWindow(window->parent);
    }
    return FALSE;
}

BOOL IsIconic(HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    return window != nullptr && (window->style & WS_MINIMIZE) != 0 ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL enable) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return FALSE;
    }
    bool wasDisabled = (window->style & WS_DISABLED) != 0;
    // The negation reduces any nonzero enable to one value: enabling an enabled window with 5
    // compares false with false and returns without a message.
    if (wasDisabled == !enable) {
        return wasDisabled ? TRUE : FALSE;
    }
    if (enable) {
        window->style &= ~WS_DISABLED;
    } else {
        window->style |= WS_DISABLED;
        // The disabled bit is already set here, so WM_KILLFOCUS handlers see the window as
        // disabled.
        ClearFocusInside(hWnd);
    }
    NotifyHost(hWnd, WindowChange::Enabled);
    SendMessage(hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own bit only: a child of a disabled parent can still report TRUE.
BOOL IsWindowEnabled(HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    return window != nullptr && (window->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}
