// Window classes, creating and destroying windows, per-window data, the window tree, visibility,
// enabling, focus, text and geometry.
#include "win32/WindowSystem.h"
#include "win32/WindowSystemFaults.h"

#include <algorithm>
#include <cstring>

using namespace win32;

namespace {

// Carries windows through their whole life: class registration, creation, access to their data,
// visibility, focus, geometry and destruction. Class and window records live in the session, and
// windows are linked by parent, children and owner handles. CreateWindowEx checks the request,
// adds a hidden record, sends the create messages, then places and shows the window; DestroyWindow
// marks the subtree, sends the destroy messages and releases the records. A handler run by
// SendMessage may destroy windows, so a record is looked up again by handle before it is used
// after a message.
constexpr DWORD ErrorInvalidIndex = 1413;
constexpr DWORD ErrorChildWithoutParent = 1406;
// Added to the session's counter to form a class atom: counter value 2 gives 0xC002.
constexpr ATOM FirstClassAtom = 0xC000;

// Finds a class by name or by atom. The map is keyed by lower-case name, so the two built-in atoms
// are turned into names and looked up again, while other atoms need a walk over the entries. The
// shared pointer lets a window hold on to its class record.
std::shared_ptr<WindowClass> FindClassShared(LPCSTR className) {
    if (className == nullptr) {
        return nullptr;
    }
    auto& classes = GetSession().classes;
    if (IS_INTRESOURCE(className)) {
        auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className));
        if (atom == ButtonClassAtom) {
            return FindClassShared("Button");
        }
        if (atom == StaticClassAtom) {
            return FindClassShared("Static");
        }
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

// The class name is tested before the style, so a button with WS_CHILD is still a Button. WS_CHILD
// in turn comes before the dialog test, so a child made from the dialog class counts as Child.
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

// A default position becomes 0. If either dimension is CW_USEDEFAULT, both are replaced: width 300
// with a default height gives a child 0 by 0, and any other window the host's default size.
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

// The window and its descendants, parents before children.
void CollectSubtree(HWND hWnd, std::vector<HWND>* order) {
    Window* window = LookupWindow(hWnd);
    if (window == nullptr) {
        return;
    }
    // Pushed before the recursion: for A with children B and C, and D inside B, the order is A, B,
    // D, C. Read backwards, the same list puts children before their parents, which the destroy
    // messages rely on.
    order->push_back(hWnd);
    for (HWND child : window->children) {
        CollectSubtree(child, order);
    }
}

// Removes the window from its parent's child list, and clears frameClient too if it named this
// window, so a later layout does not meet a dead handle. Nothing happens when the parent handle
// finds no window.
void DetachFromParent(Window& window) {
    Window* parent = LookupWindow(window.parent);
    if (parent == nullptr) {
        return;
    }
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window.handle), siblings.end());
    if (parent->frameClient == window.handle) {
        parent->frameClient = nullptr;
    }
}

// Frees what the window holds; its messages, timers and menu go with it.
void ReleaseWindow(HWND hWnd) {
    Session& session = GetSession();
    Window* window = LookupWindow(hWnd);
    if (window == nullptr) {
        return;
    }
    KillTimersOf(hWnd);
    auto& posted = session.posted;
    // Messages still queued for this handle are dropped, or they would be left for a window that
    // no longer exists. The rest keep their order.
    posted.erase(
        std::remove_if(posted.begin(), posted.end(), [hWnd](const MSG& msg) { return msg.hwnd == hWnd; }),
        posted.end());
    // Only a window that is not a child has a menu tree to free; for a child the menu argument was
    // its id.
    if (window->menu != nullptr && !window->IsChild()) {
        DestroyMenuTree(window->menu);
    }
    if (session.focus == hWnd) {
        session.focus = nullptr;
    }
    if (session.active == hWnd) {
        session.active = nullptr;
    }
    if (session.menuOwner == hWnd) {
        session.menuOwner = nullptr;
    }
    // Owned windows that are still around, for example because their own destruction is under way,
    // must not keep a dead owner handle.
    for (auto& [handle, other] : session.windows) {
        if (other->owner == hWnd) {
            other->owner = nullptr;
        }
    }
    // The detach reads the record, so it has to come before the erase that frees it. The host
    // hears of the destruction last, when the record is already gone.
    DetachFromParent(*window);
    session.windows.erase(HandleValue(hWnd));
    GetHost().WindowDestroyed(hWnd);
}

// Size and position are copied before the first message, because a WM_SIZE handler may destroy the
// window and with it the record behind the reference. WM_MOVE therefore reports the position from
// before WM_SIZE was sent.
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

// Expects the caller to have set WS_VISIBLE; without that bit it does nothing.
void ShowNewWindow(HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    if (window == nullptr || (window->style & WS_VISIBLE) == 0) {
        return;
    }
    SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
    // The WM_SHOWWINDOW handler may have destroyed the window, so the earlier pointer cannot be
    // reused.
    window = LookupWindow(hWnd);
    if (window != nullptr) {
        InvalidateWhole(*window, true);
        NotifyHost(hWnd, WindowChange::Visibility);
    }
}

// Takes the focus away if it is on this window or on a descendant. The session is cleared before
// the message goes out, so a handler calling GetFocus gets null, and the zero WPARAM says that no
// window takes the focus over.
void ClearFocusInside(HWND hWnd) {
    Session& session = GetSession();
    if (session.focus != nullptr && (session.focus == hWnd || IsChild(hWnd, session.focus))) {
        HWND old = session.focus;
        session.focus = nullptr;
        SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
}

// Negative offsets are refused before the cast to size_t would make them huge. The whole slot must
// fit: with 12 extra bytes and an 8-byte LONG_PTR, offsets 0 to 4 are accepted.
LONG_PTR* ExtraSlot(Window& window, int offset) {
    if (offset < 0 || static_cast<size_t>(offset) + sizeof(LONG_PTR) > window.extraBytes.size()) {
        return nullptr;
    }
    return reinterpret_cast<LONG_PTR*>(window.extraBytes.data() + offset);
}

} // namespace

// The raw pointer shares no ownership; it holds only while the session or a window keeps the class
// record alive.
const WindowClass* win32::FindClass(LPCSTR className) {
    return FindClassShared(className).get();
}

// Class names are compared without case, so registering "MAIN" after "Main" fails as a duplicate.
// Returns the new atom, or 0 with the last error set.
ATOM RegisterClass(const WNDCLASS* windowClass) {
    // The name must be a real string, not a number, and the extra bytes must lie between 0 and
    // 4096, as AddWindow allocates that many for each window of the class.
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->lpfnWndProc == nullptr ||
        windowClass->cbWndExtra < 0 || windowClass->cbWndExtra > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& classes = GetSession().classes;
    std::string key = ToLower(windowClass->lpszClassName);
    if (classes.count(key) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto entry = std::make_shared<WindowClass>();
    entry->name = windowClass->lpszClassName;
    entry->info = *windowClass;
    // The copied structure still points at the caller's strings. Texts are therefore copied into
    // the entry and the pointers aimed at those copies, while a menu name that is a resource
    // number stays as it is. The entry lives on the heap and does not move when the map grows, so
    // these pointers stay valid.
    if (windowClass->lpszMenuName != nullptr && !IS_INTRESOURCE(windowClass->lpszMenuName)) {
        entry->menuName = windowClass->lpszMenuName;
        entry->info.lpszMenuName = entry->menuName.c_str();
    }
    entry->info.lpszClassName = entry->name.c_str();
    entry->atom = static_cast<ATOM>(FirstClassAtom + GetSession().nextClassAtom++);
    classes[key] = entry;
    return entry->atom;
}

// The instance plays no part in the lookup. The name pointers in the filled structure belong to
// the class record, not to the caller.
BOOL GetClassInfo(HINSTANCE /*instance*/, LPCSTR className, LPWNDCLASS windowClass) {
    const WindowClass* found = FindClass(className);
    if (found == nullptr || windowClass == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass = found->info;
    return TRUE;
}

// Answers from the class as it was registered, so GCLP_WNDPROC still gives the class procedure
// after SetWindowLongPtr has replaced the one of a single window.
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

namespace {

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
    // For a child the menu argument is a control id, so it is checked against the session's menus
    // only for other windows.
    if (!child && menu != nullptr && GetSession().menus.count(HandleValue(menu)) == 0) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    // Asked last, so a request that is refused for another reason never reaches the fault plan.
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
    // The class pointer is moved away only now, because the lines above still read the kind,
    // procedure and extra byte count through it.
    window->windowClass = std::move(windowClass);
    if (child) {
        window->parent = create.hwndParent;
        window->id = reinterpret_cast<UINT_PTR>(create.hMenu);
    } else {
        // Any window may be given as parent, but the owner is its top-level window: a dialog
        // created with a button as parent is owned by the window around that button.
        window->owner = GetTopLevel(create.hwndParent);
        window->menu = create.hMenu;
    }
    // The session owns the record from here and the local pointer is empty, so the following lines
    // go through the handle.
    GetSession().windows[HandleValue(hWnd)] = std::move(window);
    if (child) {
        // The parent can be used without a test because CheckCreation has already refused a child
        // whose parent is null or unknown.
        LookupWindow(create.hwndParent)->children.push_back(hWnd);
    }
    if (create.lpszName != nullptr && !IS_INTRESOURCE(create.lpszName)) {
        LookupWindow(hWnd)->text = create.lpszName; // a number names a resource (an icon of a static control)
    }
    // The host is told once the record is linked and has its text, but while it is still hidden.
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
    // A zero result from WM_NCCREATE refuses the window, whereas WM_CREATE refuses with -1.
    if (!SendMessage(hWnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(create))) {
        DestroyWindow(hWnd);
        return false;
    }
    // If WM_NCCREATE already destroyed the window, WM_CREATE is skipped and the DestroyWindow
    // below merely returns FALSE.
    if (!IsWindow(hWnd) || SendMessage(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(create)) == -1) {
        DestroyWindow(hWnd);
        return false;
    }
    // A WM_CREATE handler can destroy the window and still return 0, so success also needs the
    // window to exist.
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
    // The bit is read from the request because AddWindow stored the style without it. The lookup
    // is repeated since the messages and the layout above may have ended the window.
    if ((style & WS_VISIBLE) != 0 && (created = LookupWindow(hWnd)) != nullptr) {
        created->style |= WS_VISIBLE;
        ShowNewWindow(hWnd);
        if (!child && IsWindow(hWnd)) {
            SetActiveWindow(hWnd);
        }
    }
    if (child) {
        // The parent is laid out after the child has reached its final visibility, so a new bar or
        // client window is taken into account.
        LayoutFrameIfNeeded(parent);
    }
}

} // namespace

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto windowClass = FindClassShared(className);
    if (!CheckCreation(windowClass.get(), style, parent, menu)) {
        return nullptr;
    }
    // CREATESTRUCT lists its members in this order: height before width and y before x.
    CREATESTRUCT create{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                        windowName, className, exStyle};
    HWND hWnd = AddWindow(std::move(windowClass), create);
    if (!SendCreateMessages(hWnd, &create)) {
        return nullptr;
    }
    CompleteCreation(hWnd, style, parent);
    // Handlers for size, show or activation may have destroyed the window after WM_CREATE
    // succeeded; the caller then gets null, not a dead handle.
    return IsWindow(hWnd) ? hWnd : nullptr;
}

namespace {

// Owned windows (dialogs, message boxes) go before their owner, as on the platform.
void DestroyOwnedWindows(HWND owner) {
    // Handles are gathered first because destroying a window erases it from the map being walked.
    // One that has gone by its turn just makes DestroyWindow return FALSE.
    std::vector<HWND> owned;
    for (auto& [handle, other] : GetSession().windows) {
        if (other->owner == owner && !other->destroying) {
            owned.push_back(other->handle);
        }
    }
    for (HWND ownedWindow : owned) {
        DestroyWindow(ownedWindow);
    }
}

// A bar or the client window of a frame: the frame is laid out again without it.
bool IsPartOfFrameLayout(HWND hWnd) {
    // The window must still exist. DestroyWindow asks before any release, because DetachFromParent
    // clears the frameClient link tested here.
    Window* window = LookupWindow(hWnd);
    Window* parentWindow = LookupWindow(window->parent);
    return IsBarWindow(*window) || (parentWindow != nullptr && parentWindow->frameClient == hWnd);
}

// WM_DESTROY parents first, then WM_NCDESTROY children first, each window released after its last message.
void SendDestroyMessages(const std::vector<HWND>& order) {
    // This pass releases nothing, so a parent handling WM_DESTROY can still reach its children.
    for (HWND each : order) {
        if (IsWindow(each)) {
            SendMessage(each, WM_DESTROY, 0, 0);
        }
    }
    // Going backwards turns A, B, D, C into C, D, B, A, so the parent's record is still there when
    // a child is detached from it.
    for (auto each = order.rbegin(); each != order.rend(); ++each) {
        if (IsWindow(*each)) {
            SendMessage(*each, WM_NCDESTROY, 0, 0);
            ReleaseWindow(*each);
        }
    }
}

} // namespace

// Returns FALSE only when the handle names no window at the start; a window already being
// destroyed, or one that vanishes on the way, counts as success.
BOOL DestroyWindow(HWND hWnd) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return FALSE;
    }
    if (window->destroying) {
        return TRUE; // already on its way (DestroyWindow from inside WM_DESTROY)
    }
    DestroyOwnedWindows(hWnd);
    if (LookupWindow(hWnd) == nullptr) {
        return TRUE; // an owned window's handler destroyed this one already
    }

    std::vector<HWND> order;
    CollectSubtree(hWnd, &order);
    // Parent and layout role are noted now, since the record is gone once the destroy messages
    // have been sent.
    HWND parent = LookupWindow(hWnd)->parent;
    bool wasFramePart = IsPartOfFrameLayout(hWnd);
    // The whole subtree is marked before any message, so a nested DestroyWindow on one of these
    // windows returns at once and does not start a second round of messages.
    for (HWND each : order) {
        LookupWindow(each)->destroying = true;
    }
    // The window disappears on the host before its handlers run; no WM_SHOWWINDOW is sent for
    // this.
    if (Window* top = LookupWindow(hWnd); top != nullptr && (top->style & WS_VISIBLE) != 0) {
        top->style &= ~WS_VISIBLE;
        NotifyHost(hWnd, WindowChange::Visibility);
    }
    // Done while the records still exist, so the window losing the focus can receive WM_KILLFOCUS.
    ClearFocusInside(hWnd);
    SendDestroyMessages(order);
    if (wasFramePart) {
        Window* parentWindow = LookupWindow(parent);
        // A parent that is itself being destroyed needs no new layout.
        if (parentWindow != nullptr && !parentWindow->destroying) {
            LayoutFrameIfNeeded(parent);
        }
    }
    return TRUE;
}

// Stays TRUE while WM_DESTROY and WM_NCDESTROY are handled, because the record is removed only
// afterwards in ReleaseWindow.
BOOL IsWindow(HWND hWnd) {
    return LookupWindow(hWnd) != nullptr ? TRUE : FALSE;
}

// A result of 0 may be a stored value as well as a failure; an index that fits no field or slot
// also sets the last error.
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
    // Read before the switch overwrites it. For an unknown index this call already sets the last
    // error, and the default branch then returns 0.
    LONG_PTR old = GetWindowLongPtr(hWnd, index);
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure is refused and the current one stays in place.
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
        // Only an owner can be replaced, and it is reduced to a top-level window as in AddWindow.
        // For a child nothing changes, yet the old parent is returned.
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

// Drops the upper half of a 64-bit value, so it suits styles and ids but not pointers.
LONG GetWindowLong(HWND hWnd, int index) {
    return static_cast<LONG>(GetWindowLongPtr(hWnd, index));
}

HWND GetParent(HWND hWnd) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return nullptr;
    }
    // The same choice as GWLP_HWNDPARENT: a window that is not a child reports its owner, which
    // may be null.
    return window->IsChild() ? window->parent : window->owner;
}

HWND GetWindow(HWND hWnd, UINT relation) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return nullptr;
    }
    if (relation == GW_CHILD) {
        return window->children.empty() ? nullptr : window->children.front();
    }
    if (relation == GW_OWNER) {
        return window->IsChild() ? nullptr : window->owner;
    }
    // The list holds the parent's children in order of creation, or for other windows those that
    // are not children, in the order of the session's map.
    std::vector<HWND> siblings;
    if (Window* parent = LookupWindow(window->parent); window->IsChild() && parent != nullptr) {
        siblings = parent->children;
    } else {
        for (auto& [handle, other] : GetSession().windows) {
            if (!other->IsChild()) {
                siblings.push_back(other->handle);
            }
        }
    }
    auto position = std::find(siblings.begin(), siblings.end(), hWnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        // Past either end the answer is null: in A, B, C the next after B is C, and after C there
        // is none.
        return position + 1 < siblings.end() ? *(position + 1) : nullptr;
    case GW_HWNDPREV:
        return position != siblings.begin() ? *(position - 1) : nullptr;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

// Climbs through parent links only, so a dialog is not a child of its owner, and a window is not a
// child of itself.
BOOL IsChild(HWND parent, HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    while (window != nullptr && window->IsChild()) {
        if (window->parent == parent) {
            return TRUE;
        }
        window = LookupWindow(window->parent);
    }
    return FALSE;
}

HWND GetDlgItem(HWND parent, int id) {
    Window* window = FindWindowData(parent);
    if (window == nullptr) {
        return nullptr;
    }
    // Only direct children are searched and the first match wins. Comparing the low 16 bits lets
    // an id of -1 find a child stored with 65535, as both give 0xFFFF.
    for (HWND child : window->children) {
        if (static_cast<int>(LookupWindow(child)->id) == id ||
            static_cast<WORD>(LookupWindow(child)->id) == static_cast<WORD>(id)) {
            return child;
        }
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    Window* window = FindWindowData(hWnd);
    // A window that is not a child answers 0, whatever its id field holds.
    return window == nullptr || !window->IsChild() ? 0 : static_cast<int>(window->id);
}

BOOL ShowWindow(HWND hWnd, int showCommand) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return FALSE;
    }
    bool wasVisible = (window->style & WS_VISIBLE) != 0;
    bool show = showCommand != SW_HIDE;
    // Starts with both size bits cleared, which is the result for commands not named below, such
    // as SW_RESTORE. Plain showing and hiding put the old bits back.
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
    // The size bits take effect at once, but WS_VISIBLE keeps its old value until WM_SHOWWINDOW
    // has been handled.
    window->style = (sizeState & ~WS_VISIBLE) | (window->style & WS_VISIBLE);
    if (show != wasVisible) {
        if (!show) {
            // The focus leaves before the window is hidden, so no hidden window is left holding it
            // by this call.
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
            // A hidden window has nothing to paint, so pending painting is dropped; showing it
            // again invalidates it whole.
            window->invalid = false;
            window->eraseNeeded = false;
        }
        NotifyHost(hWnd, WindowChange::Visibility);
        // A child that appears or goes may change how the frame around it is divided.
        if (window->IsChild()) {
            LayoutFrameIfNeeded(window->parent);
        }
    } else if (stateChanged) {
        // Covers a window whose visibility stays the same while its size state changes, such as a
        // visible one being maximized.
        NotifyHost(hWnd, WindowChange::Visibility);
    }
    // The commands excluded here show a window without making it active.
    bool activate = show && showCommand != SW_SHOWNA && showCommand != SW_SHOWNOACTIVATE &&
                    showCommand != SW_SHOWMINNOACTIVE;
    if (activate && IsWindow(hWnd) && !LookupWindow(hWnd)->IsChild()) {
        SetActiveWindow(hWnd);
    }
    // The result is the visibility from before the call, not a sign of success.
    return wasVisible ? TRUE : FALSE;
}

// A child is visible only if it and its ancestors up to the first window that is not a child have
// WS_VISIBLE. The owner's state does not count.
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
    // Nothing is sent when the state already fits: for a disabled window and enable FALSE, both
    // sides are true.
    if (wasDisabled == !enable) {
        return wasDisabled ? TRUE : FALSE;
    }
    if (enable) {
        window->style &= ~WS_DISABLED;
    } else {
        window->style |= WS_DISABLED;
        // The bit is set first, so a WM_KILLFOCUS handler that tries to give this window the focus
        // again is turned down by SetFocus.
        ClearFocusInside(hWnd);
    }
    NotifyHost(hWnd, WindowChange::Enabled);
    SendMessage(hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own bit only; a disabled parent does not change the answer.
BOOL IsWindowEnabled(HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    return window != nullptr && (window->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

HWND SetFocus(HWND hWnd) {
    Session& session = GetSession();
    HWND old = session.focus;
    if (hWnd != nullptr) {
        Window* window = FindWindowData(hWnd);
        // A disabled window cannot take the focus: the call returns null and the focus stays where
        // it was. A null handle skips this test and just removes the focus.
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
    // The WM_KILLFOCUS handler may have destroyed this window or set the focus elsewhere, and then
    // no WM_SETFOCUS is due.
    if (hWnd != nullptr && IsWindow(hWnd) && GetSession().focus == hWnd) {
        HWND top = GetTopLevel(hWnd);
        if (GetSession().active != top) {
            SetActiveWindow(top);
            // A WM_ACTIVATE handler may set a focus of its own during the call above, so the
            // requested one is written again.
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
    // A child may be passed in, but the window that becomes active is its top-level window.
    HWND top = GetTopLevel(hWnd);
    HWND old = session.active;
    if (top == nullptr || top == old) {
        return old;
    }
    session.active = top;
    if (old != nullptr && IsWindow(old)) {
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(top));
    }
    // The window being deactivated may have destroyed the new one in its handler.
    if (IsWindow(top)) {
        SendMessage(top, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    }
    return old;
}

HWND GetActiveWindow() {
    return GetSession().active;
}

BOOL SetWindowText(HWND hWnd, LPCSTR text) {
    if (FindWindowData(hWnd) == nullptr) {
        return FALSE;
    }
    // The text travels as a message, so the window's procedure decides what to do with it. A null
    // text is sent as an empty string.
    return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : "")) ? TRUE
                                                                                                   : FALSE;
}

int GetWindowText(HWND hWnd, LPSTR buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0 || FindWindowData(hWnd) == nullptr) {
        return 0;
    }
    // Gives the caller an empty string even if the handler writes nothing.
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
    // Mapping the client origin is enough, since the client area starts at the window's own
    // corner.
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
    // Adds offsets up the parent chain: point (5, 5) in a child at (10, 20) of a window at (100,
    // 50) becomes (115, 75).
    while (window != nullptr) {
        point->x += window->rect.left;
        point->y += window->rect.top;
        window = window->IsChild() ? LookupWindow(window->parent) : nullptr;
    }
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* point) {
    POINT origin{0, 0};
    if (point == nullptr || !ClientToScreen(hWnd, &origin)) {
        return FALSE;
    }
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// Applies a rectangle from the program or the host. An unchanged rectangle ends the call early, so
// no messages are sent for it.
void win32::ApplyWindowRect(HWND hWnd, const RECT& rect, bool fromHost) {
    Window* window = LookupWindow(hWnd);
    if (window == nullptr) {
        return;
    }
    RECT newRect = rect;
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
        // A window that only shrinks keeps its painted content, unless its class asks for a redraw
        // on size changes.
        if ((classStyle & (CS_HREDRAW | CS_VREDRAW)) != 0 || grown) {
            InvalidateWhole(*window, true);
        }
    }
    // Skipped for changes the host itself reported, so they do not echo back.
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
    // Runs after WM_SIZE and WM_MOVE, either of which may have destroyed the window, hence the new
    // lookup.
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
        // Shifts the rectangle and keeps its size: (10, 10, 60, 40) moved to (20, 5) becomes (20,
        // 5, 70, 35).
        OffsetRect(&rect, x - rect.left, y - rect.top);
    }
    if ((flags & SWP_NOSIZE) == 0) {
        rect.right = rect.left + std::max(width, 0);
        rect.bottom = rect.top + std::max(height, 0);
    }
    // The rectangle is applied before any showing or hiding, so a window appears at its new place.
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

// Reads the stored text directly without WM_GETTEXT, so no window procedure runs; an unknown
// handle gives an empty string.
std::string HostGetWindowText(HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    return window != nullptr ? window->text : std::string();
}
