// Key states as the message loop sees them, and accelerator tables.
#include "win32/WindowSystem.h"

#include <algorithm>

using namespace win32;

namespace {

// Goes in the high word of WM_COMMAND's wParam, where a handler tells a shortcut (1) from a menu
// choice (0).
constexpr WPARAM FromAccelerator = 1;

bool IsDown(int virtualKey) {
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

// The match is exact both ways: a modifier the entry leaves out must be up. An entry with only
// FCONTROL for S matches Ctrl+S but not Ctrl+Shift+S.
bool MatchesModifiers(BYTE flags) {
    return IsDown(VK_SHIFT) == ((flags & FSHIFT) != 0) && IsDown(VK_CONTROL) == ((flags & FCONTROL) != 0) &&
           IsDown(VK_MENU) == ((flags & FALT) != 0);
}

// The first matching entry wins, so table order matters. The result points into the table and is
// good only while that table exists.
const ACCEL* FindEntry(const std::vector<ACCEL>& table, const MSG& msg) {
    bool keyMessage = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    bool charMessage = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
    for (const ACCEL& entry : table) {
        bool virtualKey = (entry.fVirt & FVIRTKEY) != 0;
        if (keyMessage && virtualKey && entry.key == msg.wParam && MatchesModifiers(entry.fVirt)) {
            return &entry;
        }
        // Character entries check neither Shift nor Ctrl, because the character already reflects
        // them. Alt shows only in the message kind: WM_SYSCHAR rather than WM_CHAR.
        bool altWanted = (entry.fVirt & FALT) != 0;
        if (charMessage && !virtualKey && entry.key == msg.wParam &&
            altWanted == (msg.message == WM_SYSCHAR)) {
            return &entry;
        }
    }
    return nullptr;
}

// The popup's position in the menu holding it, for WM_INITMENUPOPUP.
UINT PositionInParent(HMENU popup) {
    Menu* menu = FindMenuData(popup);
    Menu* parent = menu != nullptr ? FindMenuData(menu->parent) : nullptr;
    if (parent == nullptr) {
        // Zero also stands for a popup without a known parent, so callers can't tell that from the
        // first position.
        return 0;
    }
    for (size_t index = 0; index < parent->items.size(); ++index) {
        if (parent->items[index].popup == popup) {
            return static_cast<UINT>(index);
        }
    }
    return 0;
}

// Lets the window update the item first, as opening its menu would; FALSE if it is then unavailable.
bool IsCommandAvailable(HWND hWnd, WORD command) {
    HMENU bar = IsWindow(hWnd) ? GetMenu(hWnd) : nullptr;
    HMENU holder = nullptr;
    int position = 0;
    // A command that no menu item carries has nothing to disable it, so its shortcut works.
    if (bar == nullptr || !FindMenuCommand(bar, command, &holder, &position)) {
        return true;
    }
    // Handlers of these messages may enable or gray items, so the state is read only after both
    // have returned.
    SendMessage(hWnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    // An item directly on the bar is in no popup, so there is no popup to announce.
    if (holder != bar) {
        SendMessage(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(holder),
                    MAKELPARAM(PositionInParent(holder), 0));
    }
    // Searched again by command, since a handler may have moved or removed the item. If it is
    // gone, the command counts as available.
    UINT state = GetMenuState(bar, command, MF_BYCOMMAND);
    return state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

} // namespace

// Called when a key message is taken from the queue, so key states match the messages the program
// has fetched, not the keyboard at this instant.
void win32::TrackKeyState(const MSG& msg) {
    bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    if ((!down && !up) || msg.wParam >= 256) {
        return;
    }
    GetSession().keyDown[msg.wParam] = down;
}

SHORT GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= 256) {
        return 0;
    }
    auto& keyDown = GetSession().keyDown;
    bool pressed = keyDown[virtualKey];
    // The general modifier codes also count as down while either the left or the right key is
    // down.
    switch (virtualKey) {
    case VK_SHIFT:
        pressed = pressed || keyDown[VK_LSHIFT] || keyDown[VK_RSHIFT];
        break;
    case VK_CONTROL:
        pressed = pressed || keyDown[VK_LCONTROL] || keyDown[VK_RCONTROL];
        break;
    case VK_MENU:
        pressed = pressed || keyDown[VK_LMENU] || keyDown[VK_RMENU];
        break;
    default:
        break;
    }
    bool toggled = (virtualKey == VK_CAPITAL || virtualKey == VK_NUMLOCK || virtualKey == VK_SCROLL) &&
                   GetHost().IsKeyToggled(virtualKey);
    // Held gives the sign bit, so the result is negative; a lock that is on gives bit 0. Caps Lock
    // held and on is 0x8001.
    auto state = static_cast<USHORT>((pressed ? 0x8000 : 0) | (toggled ? 1 : 0));
    return static_cast<SHORT>(state);
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (entries == nullptr || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HACCEL table = MakeHandle<HACCEL>(NewHandleValue());
    // The entries are copied, so the caller may free its array afterwards.
    GetSession().acceleratorTables[HandleValue(table)] = std::vector<ACCEL>(entries, entries + count);
    return table;
}

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR tableName) {
    auto entries = FindResourceEntries<ACCEL>(instance, tableName, RT_ACCELERATOR);
    if (entries.data() == nullptr) {
        return nullptr;
    }
    return CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    return GetSession().acceleratorTables.erase(HandleValue(table)) != 0 ? TRUE : FALSE;
}

int CopyAcceleratorTable(HACCEL table, LPACCEL entries, int count) {
    auto& tables = GetSession().acceleratorTables;
    auto found = tables.find(HandleValue(table));
    if (found == tables.end()) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return 0;
    }
    int size = static_cast<int>(found->second.size());
    // Without a buffer the full size is returned, so a caller can ask first and then allocate.
    if (entries == nullptr) {
        return size;
    }
    int copied = std::min(size, count);
    for (int index = 0; index < copied; ++index) {
        entries[index] = found->second[static_cast<size_t>(index)];
    }
    return copied;
}

int TranslateAccelerator(HWND hWnd, HACCEL table, LPMSG msg) {
    auto& tables = GetSession().acceleratorTables;
    auto found = tables.find(HandleValue(table));
    if (msg == nullptr || found == tables.end() || FindWindowData(hWnd) == nullptr) {
        return 0;
    }
    const ACCEL* entry = FindEntry(found->second, *msg);
    if (entry == nullptr) {
        return 0;
    }
    // Copied before any message is sent: a handler may destroy the table, and entry would then
    // dangle.
    WORD command = entry->cmd;
    if (IsCommandAvailable(hWnd, command)) {
        SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(command, FromAccelerator), 0);
    }
    // Returns 1 even when the command is unavailable. The key is used up either way and should not
    // go on to become a character.
    return 1;
}
