// What hosts report to the window system, turned into the messages the platform would send, and the
// state hosts read back to show menus.
#include "win32/WindowSystem.h"

#include <algorithm>

using namespace win32;

namespace {

bool IsAltKey(UINT virtualKey) {
    return virtualKey == VK_MENU || virtualKey == VK_LMENU || virtualKey == VK_RMENU;
}

// Looks at the generic Alt code and both sided ones, since a host may report any of them.
bool AltHeld() {
    const auto& keys = GetSession().hostKeysDown;
    return keys[VK_MENU] || keys[VK_LMENU] || keys[VK_RMENU];
}

// Picks the focus window, else the active one. The top-level window is tested as well, because a
// control can be enabled while its frame is disabled, as under a modal dialog.
HWND KeyboardTarget() {
    Session& session = GetSession();
    HWND target = session.focus != nullptr ? session.focus : session.active;
    if (target == nullptr || !IsWindow(target) || !IsWindowEnabled(target) ||
        !IsWindowEnabled(GetTopLevel(target))) {
        return nullptr;
    }
    return target;
}

} // namespace

void HostSetClientSize(HWND hWnd, int widthPx, int heightPx) {
    Window* window = LookupWindow(hWnd);
    if (window == nullptr) {
        return;
    }
    // Keeps the top-left corner and replaces only the extent. Negative sizes count as 0, so the
    // rectangle never turns inside out.
    RECT rect = window->rect;
    rect.right = rect.left + std::max(widthPx, 0);
    rect.bottom = rect.top + std::max(heightPx, 0);
    ApplyWindowRect(hWnd, rect, true);
}

void HostSetWindowPosition(HWND hWnd, int x, int y) {
    Window* window = LookupWindow(hWnd);
    if (window == nullptr) {
        return;
    }
    RECT rect = window->rect;
    // Shifts by the difference to the old corner, which keeps width and height: a window at 10,10
    // moved to 50,30 is offset by 40,20.
    OffsetRect(&rect, x - rect.left, y - rect.top);
    ApplyWindowRect(hWnd, rect, true);
}

void HostPaintWindow(HWND hWnd, const RECT* exposed) {
    if (LookupWindow(hWnd) == nullptr) {
        return;
    }
    // What the host's own surface lost must be drawn again; no erase unless one was asked for.
    InvalidateRect(hWnd, exposed, FALSE);
    // Skips WM_PAINT when the exposed part left nothing invalid.
    if (LookupWindow(hWnd)->invalid) {
        SendMessage(hWnd, WM_PAINT, 0, 0);
    }
}

void HostDisplayChanged() {
    RunDisplayChangeListeners();
    // Starts zeroed, so the message carries zeros rather than random values if the mode query
    // fills nothing in.
    DISPLAYMODEINFO mode{};
    GetScreenDisplayMode(0, &mode);
    // Handles are collected first because a WM_DISPLAYCHANGE handler may create or destroy
    // windows, which would upset a loop over the session's table. For the same reason each handle
    // is checked again just before sending.
    std::vector<HWND> topLevels;
    for (auto& [handle, window] : GetSession().windows) {
        if (!window->IsChild()) {
            topLevels.push_back(window->handle);
        }
    }
    for (HWND hWnd : topLevels) {
        if (IsWindow(hWnd)) {
            SendMessage(hWnd, WM_DISPLAYCHANGE, mode.BitsPerPixel, MAKELPARAM(mode.Width, mode.Height));
        }
    }
}

void HostKeyEvent(UINT virtualKey, BOOL down) {
    // Keeps the index inside the key table.
    if (virtualKey >= 256) {
        return;
    }
    auto& keys = GetSession().hostKeysDown;
    bool wasDown = keys[virtualKey];
    // Recorded even when no window can take the key, so that a later Alt or repeat test still sees
    // the right state.
    keys[virtualKey] = down != FALSE;
    HWND target = KeyboardTarget();
    if (target == nullptr) {
        return;
    }
    // On release the Alt key has just been marked as up, so AltHeld may no longer see it; the
    // second part still makes its release a system key. F10 is a system key too, but does not set
    // bit 29 by itself.
    bool alt = AltHeld() || (IsAltKey(virtualKey) && !down);
    bool system = alt || virtualKey == VK_F10;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // lParam: repeat count 1, bit 29 Alt held, bit 30 previous state, bit 31 released.
    LPARAM lParam =
        1 | (alt ? (1 << 29) : 0) | (wasDown ? (1 << 30) : 0) | (down ? 0 : static_cast<LPARAM>(1u << 31));
    PostMessage(target, message, virtualKey, lParam);
}

void HostCloseWindow(HWND hWnd) {
    // A disabled window, such as the owner of a modal dialog, ignores its close box.
    if (IsWindow(hWnd) && IsWindowEnabled(hWnd)) {
        PostMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
}

void HostActivateWindow(HWND hWnd) {
    // A disabled window (the owner of a modal dialog) is not activated: the active window keeps the
    // activation and the keyboard, as the modal dialog does when its owner is clicked on the platform.
    if (IsWindowEnabled(hWnd)) {
        SetActiveWindow(hWnd);
    }
}

void HostEnterMenu(HWND owner) {
    if (!IsWindow(owner)) {
        return;
    }
    // Set before the messages go out, so handlers already find the menu's owner in the session.
    GetSession().menuOwner = owner;
    SendMessage(owner, WM_ENTERMENULOOP, FALSE, 0);
    SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(owner)), 0);
}

void HostOpenPopup(HWND owner, HMENU popup, UINT positionInParent) {
    if (IsWindow(owner) && IsMenu(popup)) {
        // The FALSE in the high word says that this is not the window menu.
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                    MAKELPARAM(positionInParent, FALSE));
    }
}

void HostHoverMenuItem(HWND owner, HMENU menu, UINT position) {
    // An unknown menu or position yields -1, which must be tested before the value is read as
    // flags.
    UINT state = GetMenuState(menu, position, MF_BYPOSITION);
    if (!IsWindow(owner) || state == static_cast<UINT>(-1)) {
        return;
    }
    bool popup = (state & MF_POPUP) != 0;
    UINT flags = (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP)) | MF_HILITE |
                 MF_MOUSESELECT;
    // WM_MENUSELECT names a popup by its position and a command by its id.
    UINT item = popup ? position : GetMenuItemID(menu, static_cast<int>(position));
    SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(menu));
}

void HostExitMenu(HWND owner) {
    Session& session = GetSession();
    if (!IsWindow(owner)) {
        return;
    }
    session.menuOwner = nullptr;
    // The pair of MENUSELECT_CLOSED flags and a zero menu handle is the platform's sign that the
    // menu closed. Its handler may destroy the owner, hence the second IsWindow test.
    SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, MENUSELECT_CLOSED), 0);
    if (IsWindow(owner)) {
        SendMessage(owner, WM_EXITMENULOOP, FALSE, 0);
    }
}

BOOL HostChooseMenuItem(HWND owner, HMENU menu, UINT position) {
    UINT state = GetMenuState(menu, position, MF_BYPOSITION);
    if (!IsWindow(owner) || state == static_cast<UINT>(-1) ||
        (state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP)) != 0) {
        return FALSE;
    }
    // Read before the menu closes, since handlers run by HostExitMenu may change or destroy it.
    // WM_COMMAND is posted, so it arrives after the messages that end the menu loop.
    UINT id = GetMenuItemID(menu, static_cast<int>(position));
    HostExitMenu(owner);
    PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return TRUE;
}

void HostToolbarHover(HWND toolbar, int index) {
    ToolbarSetHot(toolbar, index);
}
BOOL HostToolbarClick(HWND toolbar, int index) {
    return ToolbarClick(toolbar, index);
}
BOOL HostToolbarTooltip(HWND toolbar, int index, std::string* text) {
    return ToolbarTooltip(toolbar, index, text);
}

void HostToolbarDocked(HWND toolbar, UINT edgeOrFloat, POINT floatPosition) {
    // The position matters only for floating; for an edge it is ignored.
    if (edgeOrFloat == DOCK_FLOAT) {
        FloatToolbar(toolbar, floatPosition);
    } else {
        DockToolbar(toolbar, edgeOrFloat);
    }
}

void HostButtonClick(HWND button) {
    // Sent, not posted: the button's handling of the click has finished when this returns.
    SendMessage(button, BM_CLICK, 0, 0);
}

std::vector<HostMenuItem> HostGetMenuItems(HMENU menu) {
    std::vector<HostMenuItem> items;
    // The session's table is asked first, so FindMenuData runs only for a handle known to be
    // there. An unknown menu gives an empty list, the same as a menu without items.
    Menu* data = GetSession().menus.count(HandleValue(menu)) != 0 ? FindMenuData(menu) : nullptr;
    if (data == nullptr) {
        return items;
    }
    // The items are copied, so the host can go on showing the list while handlers change the menu.
    for (const Menu::Item& item : data->items) {
        items.push_back(HostMenuItem{item.flags, item.id, item.popup, item.text});
    }
    return items;
}

BOOL HostGetIcon(HICON icon, HostImage* image) {
    Image* data = FindIconData(icon);
    if (data == nullptr || image == nullptr) {
        return FALSE;
    }
    *image = HostImage{data->width, data->height, data->pixels};
    return TRUE;
}
