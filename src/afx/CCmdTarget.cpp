/*
 * Routes a command to a handler by searching message maps from the object's own class towards its
 * bases. OnCmdMsg starts from the virtual GetMessageMap, so a derived class's map is searched
 * first, and then either reports the handler found or calls it. The wait cursor calls are passed
 * to the application object and do nothing when there is none.
 */
#include "afx/CCmdTarget.h"

#include "afx/CCmdUI.h"
#include "afx/CWinApp.h"
#include "win32/windows.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The entry with a null handler ends the search of this list, and the null base function ends
    // the chain of maps.
    static const AFX_MSGMAP_ENTRY s_messageEntries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP s_messageMap = {nullptr, &s_messageEntries[0]};
    return &s_messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode,
                                                     UINT nID) {
    for (; pMap != nullptr; pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* pEntry = pMap->lpEntries; pEntry->pfn != nullptr; ++pEntry) {
            // Both ends of the id range count. The first match wins, so an entry in a derived map
            // hides one for the same id in a base map.
            if (pEntry->nMessage == nMessage && pEntry->nCode == nCode && nID >= pEntry->nID &&
                nID <= pEntry->nLastID) {
                return pEntry;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    const AFX_MSGMAP_ENTRY* pEntry =
        FindMessageEntry(GetMessageMap(), WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (pEntry == nullptr) {
        return FALSE;
    }
    // This must return before the call below, since a query must not carry out the command.
    if (pHandlerInfo != nullptr) {
        pHandlerInfo->pTarget = this;
        return TRUE;
    }
    AFX_MSGCALL call = {WM_COMMAND, nID, 0, 0, pExtra, 0};
    if (nCode == CN_UPDATE_COMMAND_UI) {
        // An update handler may hand the update on to the next target with ContinueRouting().
        auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
        // Cleared before the call, so that TRUE afterwards can only come from this handler. The
        // handler's own return value is not used for updates.
        pCmdUI->m_bContinueRouting = FALSE;
        pEntry->pfn(this, call);
        return pCmdUI->m_bContinueRouting ? FALSE : TRUE;
    }
    return pEntry->pfn(this, call);
}

void CCmdTarget::BeginWaitCursor() {
    if (CWinApp* pApp = AfxGetApp()) {
        pApp->DoWaitCursor(1);
    }
}

void CCmdTarget::EndWaitCursor() {
    if (CWinApp* pApp = AfxGetApp()) {
        pApp->DoWaitCursor(-1);
    }
}
