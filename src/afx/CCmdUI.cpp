/*
 * Updates the look of one command's menu item or control. DoUpdate sends the object through the
 * target's command routing, where an update handler calls the setters; if none of them settled the
 * enabled state, DoUpdate derives it from whether the command has a handler.
 */
#include "afx/CCmdUI.h"

#include "afx/CCmdTarget.h"
#include "afx/CMenu.h"
#include "afx/CWnd.h"

void CCmdUI::Enable(BOOL bOn) {
    if (m_pMenu != nullptr) {
        // A popup's title item is addressed by position only; its command id belongs to its first item.
        if (m_pSubMenu == nullptr) {
            m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
        }
    } else if (m_pOther != nullptr) {
        m_pOther->EnableWindow(bOn);
    }
    // Set even when nothing was changed on screen, so that DoUpdate does not override the
    // handler's decision.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
    if (m_pMenu != nullptr && m_pSubMenu == nullptr) {
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck != 0 ? MF_CHECKED : MF_UNCHECKED));
    }
}

void CCmdUI::SetRadio(BOOL bOn) {
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR lpszText) {
    if (m_pMenu != nullptr && m_pSubMenu == nullptr) {
        // ModifyMenu replaces the item's flags together with its text, so the grayed and checked
        // state is read first and passed back in.
        UINT nState = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | nState, m_nID, lpszText);
    } else if (m_pOther != nullptr) {
        m_pOther->SetWindowText(lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler that only sets a text or check mark still gets here. Passing info makes OnCmdMsg
    // look for a command handler without running it.
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info = {nullptr};
        BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(bHandler);
    }
    return bResult;
}
