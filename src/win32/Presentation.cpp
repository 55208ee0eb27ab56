// Screens, display modes, presentation into windows and display-change listeners: what the graphics
// layer asks of the window system.
#include "win32/WindowSystem.h"

using namespace win32;

UINT GetScreenCount() {
    return GetHost().GetScreenCount();
}

// Screen indexes run from 0 to GetScreenCount() - 1: with two screens, index 2 fails here, before
// the host is asked, and mode is left untouched.
BOOL GetScreenDisplayMode(UINT screen, DISPLAYMODEINFO* mode) {
    if (mode == nullptr || screen >= GetHost().GetScreenCount()) {
        return FALSE;
    }
    return GetHost().GetScreenDisplayMode(screen, mode);
}

BOOL IsDisplayAvailable() {
    return GetHost().IsDisplayAvailable();
}

// The pitch may exceed the row but must hold whole DWORDs: a row 100 pixels wide takes 400 bytes,
// so 404 is accepted, while 396 and 402 are refused. The size is not compared with the client
// area, unlike in ReadWindowPixels.
BOOL PresentToWindow(HWND hWnd, const DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) {
    if (LookupWindow(hWnd) == nullptr || pixels == nullptr || widthPx == 0 || heightPx == 0 ||
        pitchBytes < widthPx * sizeof(DWORD) || pitchBytes % sizeof(DWORD) != 0) {
        return FALSE;
    }
    return GetHost().PresentFrame(hWnd, pixels, widthPx, heightPx, pitchBytes);
}

// The size must equal the client area exactly, so a caller whose buffer was sized before a resize
// gets FALSE and has to ask for the size again. An empty client area fails as well.
BOOL ReadWindowPixels(HWND hWnd, DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) {
    RECT client{};
    if (pixels == nullptr || !GetClientRect(hWnd, &client) || widthPx != static_cast<UINT>(client.right) ||
        heightPx != static_cast<UINT>(client.bottom) || widthPx == 0 || heightPx == 0 ||
        pitchBytes < widthPx * sizeof(DWORD) || pitchBytes % sizeof(DWORD) != 0) {
        return FALSE;
    }
    return GetHost().ReadShownPixels(hWnd, pixels, widthPx, heightPx, pitchBytes);
}

BOOL GetWindowPixels(HWND hWnd, WINDOWPIXELS* pixels) {
    if (pixels == nullptr || LookupWindow(hWnd) == nullptr) {
        return FALSE;
    }
    return GetHost().LendWindowPixels(hWnd, pixels);
}

// Applies the same size and pitch rules as ReadWindowPixels. The version goes to the host
// unexamined, so only the host decides whether it still counts.
BOOL ReadLentWindowPixels(HWND hWnd, UINT_PTR version, DWORD* pixels, UINT widthPx, UINT heightPx,
                          UINT pitchBytes) {
    RECT client{};
    if (pixels == nullptr || !GetClientRect(hWnd, &client) || widthPx != static_cast<UINT>(client.right) ||
        heightPx != static_cast<UINT>(client.bottom) || widthPx == 0 || heightPx == 0 ||
        pitchBytes < widthPx * sizeof(DWORD) || pitchBytes % sizeof(DWORD) != 0) {
        return FALSE;
    }
    return GetHost().ReadLentPixels(hWnd, version, pixels, widthPx, heightPx, pitchBytes);
}

// A NULL window is a valid request and reaches the host; only a handle that is given but unknown
// is refused.
OpenGLSurface* CreateOpenGLSurface(HWND hWnd) {
    if (hWnd != nullptr && LookupWindow(hWnd) == nullptr) {
        return nullptr;
    }
    return GetHost().CreateOpenGLSurface(hWnd);
}

BOOL OpenGLWindowsShowEverywhere() {
    return GetHost().OpenGLWindowsShowEverywhere();
}

// The returned cookie is the key for removal, and 0 reports a missing procedure. Only the context
// pointer is stored, so what it points to must outlive the registration.
UINT_PTR AddDisplayChangeListener(DISPLAYCHANGEPROC proc, void* context) {
    if (proc == nullptr) {
        return 0;
    }
    UINT_PTR cookie = NewHandleValue();
    GetSession().displayListeners[cookie] = DisplayListener{proc, context};
    return cookie;
}

void RemoveDisplayChangeListener(UINT_PTR cookie) {
    GetSession().displayListeners.erase(cookie);
}

void win32::RunDisplayChangeListeners() {
    // A listener may remove itself or others while the list is walked.
    std::vector<UINT_PTR> cookies;
    for (auto& [cookie, listener] : GetSession().displayListeners) {
        cookies.push_back(cookie);
    }
    // Each cookie is looked up again just before its call: a listener removed by an earlier one is
    // skipped, and one added during the walk first runs at the next change.
    for (UINT_PTR cookie : cookies) {
        auto& listeners = GetSession().displayListeners;
        auto found = listeners.find(cookie);
        if (found != listeners.end()) {
            // Copied because the procedure may remove its own registration, which destroys the map
            // entry while the call is still running.
            DisplayListener listener = found->second;
            listener.procedure(listener.context);
        }
    }
}
