// Per-window data: whether a handle names a window, and the values behind GetWindowLongPtr.
#include "win32/WindowSystem.h"

using namespace win32;

namespace {

// Tells whether a handle still names a window, and reads or replaces the values kept in its
// record. Named indexes lead to fields of the record; any other index is taken as a byte offset
// into the window's extra bytes, where a whole LONG_PTR must fit. With 16 extra bytes and an
// 8-byte LONG_PTR, offset 8 is accepted and offset 9 is refused. The setter fetches the old value
// through the getter before it writes, so both read an index the same way.
LONG_PTR* ExtraSlot(Window& window, int offset) {
    if (offset < 0 || static_cast<size_t>(offset) + sizeof(LONG_PTR) > window.extraBytes.size()) {
        return nullptr;
    }
    return reinterpret_cast<LONG_PTR*>(window.extraBytes.data() + offset);
}

} // namespace

BOOL IsWindow(HWND hWnd) {
    return LookupWindow(hWnd) != nullptr ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtr(HWND hWnd, int index) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
        // Parent and owner are separate links: a child answers with its parent, any other window
        // with its owner.
        return reinterpret_cast<LONG_PTR>(window->IsChild() ? window->parent : window->owner);
    case GWLP_ID:
        return static_cast<LONG_PTR>(window->id);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(window->exStyle);
    case GWLP_USERDATA:
        return window->userData;
    default:
        if (LONG_PTR* slot = ExtraSlot(*window, index)) {
            return *slot;
        }
        SetLastError(ErrorInvalidIndex);
        return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int index, LONG_PTR newValue) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return 0;
    }
    LONG_PTR old = GetWindowLongPtr(hWnd, index);
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure is refused before the store, so the window keeps the one it has.
        if (newValue == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        window->procedure = reinterpret_cast<WNDPROC>(newValue);
        break;
    case GWLP_HINSTANCE:
        window->instance = reinterpret_cast<HINSTANCE>(newValue);
        break;
    case GWLP_HWNDPARENT:
        // A child's parent cannot be changed here; the call then leaves the record alone and still
        // returns the old value.
        if (!window->IsChild()) {
            window->owner = GetTopLevel(reinterpret_cast<HWND>(newValue));
        }
        break;
    case GWLP_ID:
        window->id = static_cast<UINT_PTR>(newValue);
        break;
    case GWL_STYLE:
        // WS_VISIBLE is changed by ShowWindow only, so the host and the invalid areas stay in step.
        window->style = (static_cast<DWORD>(newValue) & ~WS_VISIBLE) | (window->style & WS_VISIBLE);
        NotifyHost(hWnd, WindowChange::Style);
        break;
    case GWL_EXSTYLE:
        window->exStyle = static_cast<DWORD>(newValue);
        NotifyHost(hWnd, WindowChange::Style);
        break;
    case GWLP_USERDATA:
        window->userData = newValue;
        break;
    default:
        if (LONG_PTR* slot = ExtraSlot(*window, index)) {
            *slot = newValue;
            break;
        }
        SetLastError(ErrorInvalidIndex);
        return 0;
    }
    return old;
}

LONG GetWindowLong(HWND hWnd, int index) {
    // Only the low 32 bits survive, so pointer-sized values need GetWindowLongPtr on a 64-bit
    // build.
    return static_cast<LONG>(GetWindowLongPtr(hWnd, index));
}
