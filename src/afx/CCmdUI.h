// The state of one command's user-interface item (menu item, toolbar button, status pane) while it is
// being updated: handlers enable, check or retitle it through this object.
#pragma once

#include "win32/windef.h"

class CCmdTarget;
class CMenu;
class CWnd;

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    // Lets the next target in the route update the item as well.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks pTarget's route for the item's state. Without an update handler the item is enabled when
    // someone handles the command, and (with bDisableIfNoHndler) disabled otherwise.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr; // the popup holding the item, for menu items
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr; // the window of the item, for other items
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};
