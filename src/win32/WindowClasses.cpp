// Window classes: registering them, finding one by name or atom, and what a window's class holds.
#include "win32/WindowSystem.h"

using namespace win32;

namespace {

// RegisterClass adds a running number to this for each new class.
constexpr ATOM FirstClassAtom = 0xC000;

} // namespace

// Takes a name or an atom in the pointer's low word; null when no class matches.
std::shared_ptr<WindowClass> win32::FindClass(LPCSTR className) {
    if (className == nullptr) {
        return nullptr;
    }
    auto& classes = GetSession().classes;
    // Tested before anything reads className as text, since an atom is not an address.
    if (IS_INTRESOURCE(className)) {
        auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className));
        // These two atoms are fixed, while RegisterClass numbers its classes in order of
        // registration, so they are looked up by name.
        if (atom == ButtonClassAtom) {
            return FindClass("Button");
        }
        if (atom == StaticClassAtom) {
            return FindClass("Static");
        }
        // The map is keyed by name, so an atom takes a walk through all classes.
        for (auto& entry : classes) {
            if (entry.second->atom == atom) {
                return entry.second;
            }
        }
        return nullptr;
    }
    auto found = classes.find(ToLower(className));
    return found == classes.end() ? nullptr : found->second;
}

ATOM RegisterClass(const WNDCLASS* windowClass) {
    // The name must be text, because it becomes the key. cbWndExtra is later the number of extra
    // bytes given to each window of the class.
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->lpfnWndProc == nullptr ||
        windowClass->cbWndExtra < 0 || windowClass->cbWndExtra > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& classes = GetSession().classes;
    // Lower case as in FindClass, so "Button" and "BUTTON" are one class.
    std::string key = ToLower(windowClass->lpszClassName);
    if (classes.count(key) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto entry = std::make_shared<WindowClass>();
    entry->name = windowClass->lpszClassName;
    entry->info = *windowClass;
    // The copied info still points at the caller's strings. It is redirected to the entry's own
    // copies, so the caller may free its buffers; a menu given by number stays as it is.
    if (windowClass->lpszMenuName != nullptr && !IS_INTRESOURCE(windowClass->lpszMenuName)) {
        entry->menuName = windowClass->lpszMenuName;
        entry->info.lpszMenuName = entry->menuName.c_str();
    }
    entry->info.lpszClassName = entry->name.c_str();
    entry->atom = static_cast<ATOM>(FirstClassAtom + GetSession().nextClassAtom++);
    classes[key] = entry;
    return entry->atom;
}

BOOL GetClassInfo(HINSTANCE /*instance*/, LPCSTR className, LPWNDCLASS windowClass) {
    // The plain pointer outlives the temporary because the session's map also owns the class.
    const WindowClass* found = FindClass(className).get();
    if (found == nullptr || windowClass == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass = found->info;
    return TRUE;
}

// Answers from the class, not the window, so GCLP_WNDPROC is the procedure the class was
// registered with.
ULONG_PTR GetClassLongPtr(HWND hWnd, int index) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return 0;
    }
    const WNDCLASS& info = window->windowClass->info;
    switch (index) {
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(info.hbrBackground);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(info.hCursor);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(info.hIcon);
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(info.lpfnWndProc);
    case GCL_STYLE:
        return info.style;
    default:
        SetLastError(ErrorInvalidIndex);
        return 0;
    }
}
