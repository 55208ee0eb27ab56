#include "afx/CRecentFileList.h"

#include "afx/CCmdUI.h"
#include "afx/CDocument.h"
#include "afx/CMenu.h"
#include "afx/CWinApp.h"

#include <algorithm>
#include <unistd.h>

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nSize(std::clamp(nSize, 0, 16)), m_nStart(nStart), m_nMaxDisplayLength(nMaxDispLen),
      m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat) {}

CString CRecentFileList::operator[](int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_arrNames[static_cast<size_t>(nIndex)] : CString();
}

void CRecentFileList::Add(LPCTSTR lpszPathName) {
    if (m_nSize == 0 || lpszPathName == nullptr || *lpszPathName == '\0') {
        return;
    }
    CString fullPath = AfxFullPath(lpszPathName);
    m_arrNames.erase(std::remove(m_arrNames.begin(), m_arrNames.end(), fullPath), m_arrNames.end());
    m_arrNames.insert(m_arrNames.begin(), fullPath);
    if (GetCount() > m_nSize) {
        m_arrNames.resize(static_cast<size_t>(m_nSize));
    }
    WriteList();
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex < 0 || nIndex >= GetCount()) {
        return;
    }
    m_arrNames.erase(m_arrNames.begin() + nIndex);
    WriteList();
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir) const {
    strName.Empty();
    CString path = (*this)[nIndex];
    if (path.IsEmpty()) {
        return FALSE;
    }
    int slash = path.ReverseFind('/');
    CString directory = path.Left(slash + 1);
    CString fileName = path.Mid(slash + 1);
    CString currentDirectory(lpszCurDir);
    if (!currentDirectory.IsEmpty() && currentDirectory.GetAt(currentDirectory.GetLength() - 1) != '/') {
        currentDirectory += '/';
    }
    if (directory == currentDirectory || path.GetLength() <= m_nMaxDisplayLength) {
        strName = directory == currentDirectory ? fileName : path;
        return TRUE;
    }
    // "/first/.../last folders/file": drop folders after the first until it fits; the file name stays.
    int firstEnd = path.Find('/', 1);
    CString head = firstEnd > 0 && firstEnd < slash ? path.Left(firstEnd + 1) : CString("/");
    CString tail = path.Mid(slash);
    int cut = slash;
    while (cut > head.GetLength()) {
        int previous = path.Left(cut).ReverseFind('/');
        if (previous < head.GetLength() ||
            head.GetLength() + 3 + (path.GetLength() - previous) > m_nMaxDisplayLength) {
            break;
        }
        cut = previous;
        tail = path.Mid(cut);
    }
    strName = head + "..." + tail;
    return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
    CMenu* pMenu = pCmdUI->m_pMenu;
    if (pMenu == nullptr) {
        pCmdUI->Enable(GetCount() > 0);
        return;
    }
    if (m_strOriginal.IsEmpty()) {
        pMenu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
    }
    // Take out the entries shown last time (the first one stays as the placeholder's place).
    for (int i = 1; i < std::max(m_nSize, 1); ++i) {
        pMenu->DeleteMenu(pCmdUI->m_nID + static_cast<UINT>(i), MF_BYCOMMAND);
    }
    if (m_arrNames.empty()) {
        pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
        pCmdUI->SetText(m_strOriginal);
        pCmdUI->Enable(FALSE);
        return;
    }
    pMenu->DeleteMenu(pCmdUI->m_nID, MF_BYCOMMAND);
    char currentDirectory[4096];
    if (::getcwd(currentDirectory, sizeof currentDirectory) == nullptr) {
        currentDirectory[0] = '\0';
    }
    UINT nID = pCmdUI->m_nID;
    for (int i = 0; i < GetCount(); ++i) {
        CString name;
        GetDisplayName(name, i, currentDirectory);
        // Double any '&' so that it shows instead of marking a mnemonic.
        CString escaped;
        for (int c = 0; c < name.GetLength(); ++c) {
            escaped += name.GetAt(c);
            if (name.GetAt(c) == '&') {
                escaped += '&';
            }
        }
        CString text;
        text.Format("&%d %s", (i + 1 + static_cast<int>(m_nStart)) % 10, static_cast<LPCTSTR>(escaped));
        pMenu->InsertMenu(pCmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, nID++, text);
    }
    // Leave the update pointing at the last item added, with the menu's new length.
    pCmdUI->m_nIndex--;
    pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}

void CRecentFileList::ReadList() {
    CWinApp* pApp = AfxGetApp();
    m_arrNames.clear();
    if (pApp == nullptr) {
        return;
    }
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        CString path = pApp->GetProfileString(m_strSectionName, entry, "");
        // A hand-edited or damaged store: skip blanks and repeats.
        if (!path.IsEmpty() && std::find(m_arrNames.begin(), m_arrNames.end(), path) == m_arrNames.end()) {
            m_arrNames.push_back(path);
        }
    }
}

void CRecentFileList::WriteList() {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) {
        return;
    }
    // FIXME: a store that cannot be written is not reported; the list stays right in memory and the
    // next change writes it again.
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        pApp->WriteProfileString(m_strSectionName, entry,
                                 i < GetCount() ? static_cast<LPCTSTR>((*this)[i]) : nullptr);
    }
}
