// A window's text, set and read through its procedure (the host reads it directly).
#include "win32/WindowSystem.h"

using namespace win32;

// Passes text requests to the window's procedure as messages, so a procedure can keep or compose
// its own text. HostGetWindowText instead copies the stored field, running no program code and
// leaving the last error alone.
BOOL SetWindowText(HWND hWnd, LPCSTR text) {
    if (FindWindowData(hWnd) == nullptr) {
        return FALSE;
    }
    return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : "")) ? TRUE
                                                                                                   : FALSE;
}

int GetWindowText(HWND hWnd, LPSTR buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0 || FindWindowData(hWnd) == nullptr) {
        return 0;
    }
    // Terminated before the send, so a procedure that writes nothing still leaves the caller an
    // empty string.
    buffer[0] = '\0';
    return static_cast<int>(
        SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hWnd) {
    if (FindWindowData(hWnd) == nullptr) {
        return 0;
    }
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

std::string HostGetWindowText(HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    return window != nullptr ? window->text : std::string();
}
