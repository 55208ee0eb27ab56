// Menu bars and popups: items, their states, menu templates, and the menu bar of a window.
#include "win32/WindowSystem.h"

#include <cstring>

using namespace win32;

namespace {

// Flags that only steer a call, such as MF_BYPOSITION, are dropped here and never stored with the
// item.
constexpr UINT KeptItemFlags =
    MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP;
// Serves both as the failure result of lookups and as the id of items that open a popup.
constexpr UINT NotFound = static_cast<UINT>(-1);

// The session owns the menu data, and the handle is only the key to it. A new menu belongs to no
// window or parent until it is attached.
HMENU NewMenu(bool isBar) {
    HMENU menu = MakeHandle<HMENU>(NewHandleValue());
    auto data = std::make_unique<Menu>();
    data->isBar = isBar;
    GetSession().menus[HandleValue(menu)] = std::move(data);
    return menu;
}

// Tells the host about a change to a menu that is, or is inside, a window's menu bar.
void MenuChanged(HMENU menu) {
    Menu* data = FindMenuData(menu);
    // Only the outermost menu knows its window, so the walk climbs from a nested popup to the
    // root. Menus not attached to a live window change silently.
    while (data != nullptr && data->parent != nullptr) {
        data = FindMenuData(data->parent);
    }
    if (data != nullptr && data->window != nullptr && IsWindow(data->window)) {
        NotifyHost(data->window, WindowChange::Menu);
    }
}

// Where an item was found. The handle may name a submenu of the menu that was searched. The index
// holds only until that menu's items are added or removed.
struct ItemPlace {
    Menu* menu = nullptr;
    HMENU handle = nullptr;
    size_t index = 0;
};

bool FindCommandPlace(HMENU menu, UINT id, ItemPlace* place) {
    Menu* data = FindMenuData(menu);
    if (data == nullptr) {
        return false;
    }
    // This level is searched completely before any submenu, so with duplicate ids the item nearest
    // the top wins, even if a popup earlier in the list holds another.
    for (size_t index = 0; index < data->items.size(); ++index) {
        const Menu::Item& item = data->items[index];
        if ((item.flags & MF_POPUP) == 0 && item.id == id) {
            *place = ItemPlace{data, menu, index};
            return true;
        }
    }
    for (const Menu::Item& item : data->items) {
        if ((item.flags & MF_POPUP) != 0 && FindCommandPlace(item.popup, id, place)) {
            return true;
        }
    }
    return false;
}

// The item named by position or by command, as the flags say; false if there is none.
bool FindItem(HMENU menu, UINT item, UINT flags, ItemPlace* place) {
    // A command is looked for through all submenus, while a position counts only within the given
    // menu.
    if ((flags & MF_BYPOSITION) == 0) {
        return FindCommandPlace(menu, item, place);
    }
    Menu* data = FindMenuData(menu);
    if (data == nullptr || item >= data->items.size()) {
        return false;
    }
    *place = ItemPlace{data, menu, item};
    return true;
}

// Fills an item from the caller's arguments. For a popup it also links the popup to its owner, so
// the caller must then store the item in that same owner. On false no menu has been changed.
bool MakeItem(UINT flags, UINT_PTR idNewItem, LPCSTR newItem, HMENU owner, Menu::Item* item) {
    item->flags = flags & KeptItemFlags;
    item->text = (flags & MF_SEPARATOR) == 0 && newItem != nullptr ? newItem : "";
    if ((flags & MF_POPUP) != 0) {
        auto popup = reinterpret_cast<HMENU>(idNewItem);
        Menu* popupData = FindMenuData(popup);
        // A menu inside itself would make the walks up and down the tree endless.
        if (popupData == nullptr || popup == owner) {
            return false;
        }
        popupData->parent = owner;
        item->popup = popup;
        item->id = NotFound;
    } else {
        item->id = static_cast<UINT>(idNewItem);
    }
    return true;
}

// Settles what becomes of a popup whose item is gone: destroyed with everything below it, or cut
// loose from its parent so the program can attach it elsewhere. Items without a popup need
// nothing.
void ReleasePopup(const Menu::Item& item, bool destroy) {
    if ((item.flags & MF_POPUP) == 0) {
        return;
    }
    if (destroy) {
        DestroyMenuTree(item.popup);
    } else if (Menu* popup = FindMenuData(item.popup)) {
        popup->parent = nullptr;
    }
}

BOOL TakeOutItem(HMENU menu, UINT position, UINT flags, bool destroy) {
    ItemPlace place;
    if (!FindItem(menu, position, flags, &place)) {
        return FALSE;
    }
    // Copied because the erase ends the life of the original, and its popup is still needed
    // afterwards. The item leaves the list before its popup is released, so the popup's clean-up
    // finds no item here to remove.
    Menu::Item item = place.menu->items[place.index];
    place.menu->items.erase(place.menu->items.begin() + static_cast<std::ptrdiff_t>(place.index));
    ReleasePopup(item, destroy);
    MenuChanged(place.handle);
    return TRUE;
}

UINT ItemState(const Menu::Item& item) {
    UINT state = item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP |
                               MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP);
    if ((item.flags & MF_POPUP) != 0) {
        Menu* popup = FindMenuData(item.popup);
        UINT count = popup != nullptr ? static_cast<UINT>(popup->items.size()) : 0;
        // For a popup the high byte carries its item count and only the low byte keeps flags. A
        // plain popup (MF_POPUP is 0x10) with 5 items gives 0x0510.
        state = (state & 0xFF) | (count << 8);
    }
    return state;
}

// Reads one level of a menu template into menu; false if the template ends inside a popup.
bool ReadTemplateLevel(const MENUITEMTEMPLATE* items, UINT count, UINT* index, HMENU menu, bool topLevel) {
    // The index is shared by all levels, so a nested call leaves it just past its own items. With
    // File, Open, Exit (MF_END), Help, the popup call reads entries 1 and 2, and the outer loop
    // goes on at 3.
    while (*index < count) {
        const MENUITEMTEMPLATE& entry = items[(*index)++];
        UINT state = entry.mtOption &
                     (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HELP | MF_MENUBARBREAK | MF_MENUBREAK);
        // An entry with id 0 and no text also counts as a separator, unless it opens a popup.
        bool separator = (entry.mtOption & MF_SEPARATOR) != 0 ||
                         (entry.mtID == 0 && (entry.mtString == nullptr || entry.mtString[0] == '\0') &&
                          (entry.mtOption & MF_POPUP) == 0);
        if ((entry.mtOption & MF_POPUP) != 0) {
            HMENU popup = CreatePopupMenu();
            // The popup is attached before it is filled, so if reading fails below, destroying the
            // root menu destroys it too.
            AppendMenu(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(popup), entry.mtString);
            if (!ReadTemplateLevel(items, count, index, popup, false)) {
                return false;
            }
        } else if (separator) {
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenu(menu, MF_STRING | state, entry.mtID, entry.mtString);
        }
        // For a popup entry this is checked after its children were read: its own MF_END closes
        // the level that holds the popup, not the popup.
        if ((entry.mtOption & MF_END) != 0) {
            return true;
        }
    }
    return topLevel; // a template may simply stop after its last top-level item
}

} // namespace

// Destroys a menu and all its popups, then removes what still refers to it: the item in its parent
// and the menu of its window. An unknown handle is ignored.
void win32::DestroyMenuTree(HMENU menu) {
    Session& session = GetSession();
    auto found = session.menus.find(HandleValue(menu));
    if (found == session.menus.end()) {
        return;
    }
    // Taken out of the session before the popups go, so their clean-up finds no parent whose item
    // list it could change while this loop walks it.
    std::unique_ptr<Menu> data = std::move(found->second);
    session.menus.erase(found);
    for (const Menu::Item& item : data->items) {
        if ((item.flags & MF_POPUP) != 0) {
            DestroyMenuTree(item.popup);
        }
    }
    if (Menu* parent = FindMenuData(data->parent)) {
        std::erase_if(parent->items, [menu](const Menu::Item& item) { return item.popup == menu; });
    }
    // The window may have been given another menu since, and that one must stay.
    if (Window* window = LookupWindow(data->window); window != nullptr && window->menu == menu) {
        window->menu = nullptr;
        NotifyHost(window->handle, WindowChange::Menu);
    }
}

// The holder is the menu the item sits in directly, which may be a popup deep below the given
// menu. On false both outputs stay untouched.
bool win32::FindMenuCommand(HMENU menu, UINT id, HMENU* holder, int* position) {
    ItemPlace place;
    if (!FindCommandPlace(menu, id, &place)) {
        return false;
    }
    *holder = place.handle;
    *position = static_cast<int>(place.index);
    return true;
}

HMENU CreateMenu() {
    return NewMenu(true);
}
HMENU CreatePopupMenu() {
    return NewMenu(false);
}

BOOL DestroyMenu(HMENU menu) {
    if (FindMenuData(menu) == nullptr) {
        return FALSE;
    }
    DestroyMenuTree(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return GetSession().menus.count(HandleValue(menu)) != 0 ? TRUE : FALSE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
    Menu* data = FindMenuData(menu);
    Menu::Item item;
    if (data == nullptr || !MakeItem(flags, idNewItem, newItem, menu, &item)) {
        return FALSE;
    }
    data->items.push_back(item);
    MenuChanged(menu);
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
    ItemPlace place;
    if ((flags & MF_BYPOSITION) != 0) {
        Menu* data = FindMenuData(menu);
        if (data == nullptr) {
            return FALSE;
        }
        // A position past the end appends: with 3 items, position 10 becomes 3.
        place = ItemPlace{data, menu, std::min(static_cast<size_t>(position), data->items.size())};
    } else if (!FindCommandPlace(menu, position, &place)) {
        return FALSE;
    }
    Menu::Item item;
    if (!MakeItem(flags, idNewItem, newItem, place.handle, &item)) {
        return FALSE;
    }
    place.menu->items.insert(place.menu->items.begin() + static_cast<std::ptrdiff_t>(place.index), item);
    MenuChanged(place.handle);
    return TRUE;
}

// Replaces the item as a whole. State that is not in the new flags is lost, so leaving out
// MF_CHECKED clears a check mark.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
    ItemPlace place;
    if (!FindItem(menu, position, flags, &place)) {
        return FALSE;
    }
    Menu::Item item;
    if (!MakeItem(flags, idNewItem, newItem, place.handle, &item)) {
        return FALSE;
    }
    Menu::Item old = place.menu->items[place.index];
    place.menu->items[place.index] = item;
    // The old popup is destroyed unless the new item uses the same one. The slot is overwritten
    // first, so that destruction can't remove the new item.
    if (old.popup != item.popup) {
        ReleasePopup(old, true);
    }
    MenuChanged(place.handle);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return TakeOutItem(menu, position, flags, true);
}
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return TakeOutItem(menu, position, flags, false);
}

// Returns the earlier check state, or -1 if there is no such item. The check argument carries both
// the new state and how to find the item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
    ItemPlace place;
    if (!FindItem(menu, item, check, &place)) {
        return static_cast<DWORD>(-1);
    }
    Menu::Item& entry = place.menu->items[place.index];
    DWORD previous = entry.flags & MF_CHECKED;
    entry.flags = (entry.flags & ~MF_CHECKED) | (check & MF_CHECKED);
    // The host hears only of real changes, so programs may set the same state again and again
    // cheaply.
    if (previous != (entry.flags & MF_CHECKED)) {
        MenuChanged(place.handle);
    }
    return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    ItemPlace place;
    if (!FindItem(menu, item, enable, &place)) {
        return -1;
    }
    Menu::Item& entry = place.menu->items[place.index];
    UINT previous = entry.flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together. MF_ENABLED is zero, so it clears them, and enabling a
    // grayed item returns MF_GRAYED, its earlier state.
    entry.flags = (entry.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    if (previous != (entry.flags & (MF_GRAYED | MF_DISABLED))) {
        MenuChanged(place.handle);
    }
    return static_cast<BOOL>(previous);
}

int GetMenuItemCount(HMENU menu) {
    Menu* data = FindMenuData(menu);
    // An empty menu gives 0, an unknown handle -1.
    return data == nullptr ? -1 : static_cast<int>(data->items.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* data = FindMenuData(menu);
    if (data == nullptr || position < 0 || static_cast<size_t>(position) >= data->items.size()) {
        return NotFound;
    }
    const Menu::Item& item = data->items[static_cast<size_t>(position)];
    // Popup items have no command, so they answer as a bad position does, while separators give 0.
    if ((item.flags & MF_POPUP) != 0) {
        return NotFound;
    }
    return (item.flags & MF_SEPARATOR) != 0 ? 0 : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* data = FindMenuData(menu);
    if (data == nullptr || position < 0 || static_cast<size_t>(position) >= data->items.size()) {
        return nullptr;
    }
    return data->items[static_cast<size_t>(position)].popup;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags) {
    ItemPlace place;
    if (!FindItem(menu, item, flags, &place)) {
        return 0;
    }
    const std::string& text = place.menu->items[place.index].text;
    // Without a buffer the result is the full length, not counting the terminator.
    if (buffer == nullptr || maxCount <= 0) {
        return static_cast<int>(text.size());
    }
    CopyText(text, buffer, maxCount);
    // Measured from the buffer, since a long text may have been cut to fit.
    return static_cast<int>(std::strlen(buffer));
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    ItemPlace place;
    if (!FindItem(menu, id, flags, &place)) {
        return NotFound;
    }
    return ItemState(place.menu->items[place.index]);
}

HMENU GetMenu(HWND hWnd) {
    Window* window = FindWindowData(hWnd);
    // Child windows report no menu.
    return window == nullptr || window->IsChild() ? nullptr : window->menu;
}

HMENU LoadMenuIndirect(const MENUITEMTEMPLATE* items, UINT count) {
    if (items == nullptr || count == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HMENU menu = CreateMenu();
    UINT index = 0;
    // A template that ends inside a popup yields no menu at all: what was built so far is
    // destroyed.
    if (!ReadTemplateLevel(items, count, &index, menu, true)) {
        DestroyMenu(menu);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return menu;
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR menuName) {
    auto items = FindResourceEntries<MENUITEMTEMPLATE>(instance, menuName, RT_MENU);
    // No data means the resource was not found. An empty one passes on and is refused by
    // LoadMenuIndirect.
    if (items.data() == nullptr) {
        return nullptr;
    }
    return LoadMenuIndirect(items.data(), static_cast<UINT>(items.size()));
}
