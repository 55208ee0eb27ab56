// Window geometry: client and window rectangles, coordinate conversion, moving and resizing.
#include "win32/WindowSystem.h"

#include <algorithm>

using namespace win32;

// Converts between client and screen coordinates, and moves and resizes windows. A child's
// rectangle is relative to its parent, and the client area is as large as the window itself, so a
// screen position is the sum of the left and top values up to the first window that is not a
// child. SetWindowPos and MoveWindow work out a target rectangle and pass it to ApplyWindowRect,
// which stores it before it informs the host and sends WM_SIZE and WM_MOVE.
BOOL GetClientRect(HWND hWnd, LPRECT rect) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{0, 0, window->Width(), window->Height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT rect) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr || rect == nullptr) {
        return FALSE;
    }
    POINT origin{0, 0};
    ClientToScreen(hWnd, &origin);
    *rect = RECT{origin.x, origin.y, origin.x + window->Width(), origin.y + window->Height()};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, POINT* point) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr || point == nullptr) {
        return FALSE;
    }
    while (window != nullptr) {
        point->x += window->rect.left;
        point->y += window->rect.top;
        window = window->IsChild() ? LookupWindow(window->parent) : nullptr;
    }
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* point) {
    // Converting (0, 0) gives the window's screen offset, which is then subtracted: with an origin
    // of (110, 70), screen point (115, 80) becomes (5, 10).
    POINT origin{0, 0};
    if (point == nullptr || !ClientToScreen(hWnd, &origin)) {
        return FALSE;
    }
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

void win32::ApplyWindowRect(HWND hWnd, const RECT& rect, bool fromHost) {
    Window* window = LookupWindow(hWnd);
    if (window == nullptr) {
        return;
    }
    RECT newRect = rect;
    // An inverted rectangle collapses to zero size instead of a negative one: left 10 with right 4
    // gives right 10.
    newRect.right = std::max(newRect.right, newRect.left);
    newRect.bottom = std::max(newRect.bottom, newRect.top);
    RECT old = window->rect;
    bool resized = newRect.right - newRect.left != old.right - old.left ||
                   newRect.bottom - newRect.top != old.bottom - old.top;
    bool moved = newRect.left != old.left || newRect.top != old.top;
    if (!resized && !moved) {
        return;
    }
    window->rect = newRect;
    if (resized) {
        UINT classStyle = window->windowClass->info.style;
        bool grown = window->Width() > old.right - old.left || window->Height() > old.bottom - old.top;
        if ((classStyle & (CS_HREDRAW | CS_VREDRAW)) != 0 || grown) {
            InvalidateWhole(*window, true);
        }
    }
    // A change that came from the host is not reported back to it.
    if (!fromHost) {
        NotifyHost(hWnd, WindowChange::Geometry);
    }
    if (resized) {
        SendMessage(hWnd, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(newRect.right - newRect.left, newRect.bottom - newRect.top));
    }
    if (moved && IsWindow(hWnd)) {
        SendMessage(hWnd, WM_MOVE, 0, MAKELPARAM(newRect.left, newRect.top));
    }
    if (resized && IsWindow(hWnd) && !LookupWindow(hWnd)->IsChild()) {
        LayoutFrameIfNeeded(hWnd);
    }
}

BOOL SetWindowPos(HWND hWnd, HWND /*insertAfter*/, int x, int y, int width, int height, UINT flags) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return FALSE;
    }
    RECT rect = window->rect;
    if ((flags & SWP_NOMOVE) == 0) {
        OffsetRect(&rect, x - rect.left, y - rect.top);
    }
    if ((flags & SWP_NOSIZE) == 0) {
        // Width counts from the left edge already moved above, so the move has to be applied
        // first.
        rect.right = rect.left + std::max(width, 0);
        rect.bottom = rect.top + std::max(height, 0);
    }
    ApplyWindowRect(hWnd, rect, false);
    if ((flags & SWP_SHOWWINDOW) != 0) {
        ShowWindow(hWnd, (flags & SWP_NOACTIVATE) != 0 ? SW_SHOWNA : SW_SHOW);
    } else if ((flags & SWP_HIDEWINDOW) != 0) {
        ShowWindow(hWnd, SW_HIDE);
    }
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL /*repaint*/) {
    return SetWindowPos(hWnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}
