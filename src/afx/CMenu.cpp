/*
 * Forwards each menu operation to the window system's function of the same name on m_hMenu,
 * adapting results where the framework's types differ.
 */
#include "afx/CMenu.h"

UINT CMenu::GetMenuItemCount() const {
    int count = ::GetMenuItemCount(m_hMenu);
    // A negative count, the system's failure result, becomes 0; cast straight to unsigned it would
    // be a huge number and a loop over the items would run away.
    return count < 0 ? 0 : static_cast<UINT>(count);
}

UINT CMenu::GetMenuItemID(int nPos) const {
    return ::GetMenuItemID(m_hMenu, nPos);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
    return ::GetMenuState(m_hMenu, nID, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    char buffer[512];
    // The buffer's size in bytes is also its size in characters because it holds plain char. Text
    // of 512 characters or more arrives cut to 511 plus the terminator.
    int length = ::GetMenuString(m_hMenu, nIDItem, buffer, static_cast<int>(sizeof buffer), nFlags);
    rString = CString(buffer, length);
    return length;
}

HMENU CMenu::GetSubMenu(int nPos) const {
    return ::GetSubMenu(m_hMenu, nPos);
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
    return static_cast<UINT>(::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck));
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) {
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}
