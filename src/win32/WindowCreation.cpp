// Creating a window: its record, WM_NCCREATE and WM_CREATE, the first size and move, and showing it.
#include "win32/WindowSystem.h"
#include "win32/WindowSystemFaults.h"

#include <algorithm>

using namespace win32;

namespace {

constexpr DWORD ErrorChildWithoutParent = 1406;

WindowKind KindOf(const WindowClass& windowClass, DWORD style) {
    std::string name = ToLower(windowClass.name);
    if (name == ToLower(TOOLBARCLASSNAME)) {
        return WindowKind::Toolbar;
    }
    if (name == ToLower(STATUSCLASSNAME)) {
        return WindowKind::StatusBar;
    }
    if (name == "button") {
        return WindowKind::Button;
    }
    if (name == "static") {
        return WindowKind::Static;
    }
    if ((style & WS_CHILD) != 0) {
        return WindowKind::Child;
    }
    return name == DialogClassName ? WindowKind::Dialog : WindowKind::TopLevel;
}

RECT InitialRect(const CREATESTRUCT& create) {
    bool child = (create.style & WS_CHILD) != 0;
    int x = create.x == CW_USEDEFAULT ? 0 : create.x;
    int y = create.y == CW_USEDEFAULT ? 0 : create.y;
    int width = create.cx;
    int height = create.cy;
    if (width == CW_USEDEFAULT || height == CW_USEDEFAULT) {
        SIZE size = child ? SIZE{0, 0} : GetHost().GetDefaultWindowSize();
        width = size.cx;
        height = size.cy;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    return RECT{x, y, x + width, y + height};
}

void SendSizeAndMove(Window& window) {
    HWND hWnd = window.handle;
    int width = window.Width();
    int height = window.Height();
    POINT origin{window.rect.left, window.rect.top};
    SendMessage(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    if (IsWindow(hWnd)) {
        SendMessage(hWnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
}

void ShowNewWindow(HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    if (window == nullptr || (window->style & WS_VISIBLE) == 0) {
        return;
    }
    SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
    window = LookupWindow(hWnd);
    if (window != nullptr) {
        InvalidateWhole(*window, true);
        NotifyHost(hWnd, WindowChange::Visibility);
    }
}

// FALSE, with the last error set, when the window cannot be made: no such class, a bad parent or menu, or
// the fault plan in force refusing it.
bool CheckCreation(const WindowClass* windowClass, DWORD style, HWND parent, HMENU menu) {
    if (windowClass == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return false;
    }
    bool child = (style & WS_CHILD) != 0;
    if (parent != nullptr && LookupWindow(parent) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (child && parent == nullptr) {
        SetLastError(ErrorChildWithoutParent);
        return false;
    }
    if (!child && menu != nullptr && GetSession().menus.count(HandleValue(menu)) == 0) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    if (FaultFires(WindowSystemFaults::WindowCreation)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

// Makes the window's record, hidden, in the tree, and tells the host of it and of its menu bar.
HWND AddWindow(std::shared_ptr<WindowClass> windowClass, const CREATESTRUCT& create) {
    const auto style = static_cast<DWORD>(create.style);
    const bool child = (style & WS_CHILD) != 0;
    auto window = std::make_unique<Window>();
    HWND hWnd = MakeHandle<HWND>(NewHandleValue());
    window->handle = hWnd;
    window->kind = KindOf(*windowClass, style);
    window->procedure = windowClass->info.lpfnWndProc;
    window->style = style & ~WS_VISIBLE; // shown after WM_CREATE
    window->exStyle = create.dwExStyle;
    window->instance = create.hInstance;
    window->rect = InitialRect(create);
    window->extraBytes.assign(static_cast<size_t>(windowClass->info.cbWndExtra), 0);
    window->windowClass = std::move(windowClass);
    if (child) {
        window->parent = create.hwndParent;
        window->id = reinterpret_cast<UINT_PTR>(create.hMenu);
    } else {
        window->owner = GetTopLevel(create.hwndParent);
        window->menu = create.hMenu;
    }
    GetSession().windows[HandleValue(hWnd)] = std::move(window);
    if (child) {
        LookupWindow(create.hwndParent)->children.push_back(hWnd);
    }
    if (create.lpszName != nullptr && !IS_INTRESOURCE(create.lpszName)) {
        LookupWindow(hWnd)->text = create.lpszName; // a number names a resource (an icon of a static control)
    }
    GetHost().WindowCreated(hWnd, LookupWindow(hWnd)->kind);
    if (!child && create.hMenu != nullptr) {
        if (Menu* menuData = FindMenuData(create.hMenu)) {
            menuData->window = hWnd;
        }
        NotifyHost(hWnd, WindowChange::Menu);
    }
    return hWnd;
}

// WM_NCCREATE and WM_CREATE. FALSE when either refused (the window is destroyed again) or the window
// destroyed itself meanwhile.
bool SendCreateMessages(HWND hWnd, CREATESTRUCT* create) {
    if (!SendMessage(hWnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(create))) {
        DestroyWindow(hWnd);
        return false;
    }
    if (!IsWindow(hWnd) || SendMessage(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(create)) == -1) {
        DestroyWindow(hWnd);
        return false;
    }
    return IsWindow(hWnd) != FALSE;
}

// After WM_CREATE: the first WM_SIZE and WM_MOVE, the frame laid out, and a WS_VISIBLE window shown.
void CompleteCreation(HWND hWnd, DWORD style, HWND parent) {
    const bool child = (style & WS_CHILD) != 0;
    Window* created = LookupWindow(hWnd);
    created->created = true;
    SendSizeAndMove(*created);
    if (!child) {
        LayoutFrameIfNeeded(hWnd); // bars and a client window made during WM_CREATE get their places now
    }
    if ((style & WS_VISIBLE) != 0 && (created = LookupWindow(hWnd)) != nullptr) {
        created->style |= WS_VISIBLE;
        ShowNewWindow(hWnd);
        if (!child && IsWindow(hWnd)) {
            SetActiveWindow(hWnd);
        }
    }
    if (child) {
        LayoutFrameIfNeeded(parent);
    }
}

} // namespace

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto windowClass = FindClass(className);
    if (!CheckCreation(windowClass.get(), style, parent, menu)) {
        return nullptr;
    }
    CREATESTRUCT create{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                        windowName, className, exStyle};
    HWND hWnd = AddWindow(std::move(windowClass), create);
    if (!SendCreateMessages(hWnd, &create)) {
        return nullptr;
    }
    CompleteCreation(hWnd, style, parent);
    return IsWindow(hWnd) ? hWnd : nullptr;
}
