// The recent-file list: the most recently opened or saved files, newest first, kept in the
// application's settings and shown in the File menu in place of its placeholder item.
#pragma once

#include "afx/CString.h"

#include <functional>
#include <vector>

class CCmdUI;

#define AFX_ABBREV_FILENAME_LEN 30

class CRecentFileList {
public:
    // Entries nStart+1.. are stored as lpszEntryFormat ("File%d") in lpszSection; at most nSize.
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                    int nMaxDispLen = AFX_ABBREV_FILENAME_LEN);
    virtual ~CRecentFileList() = default;

    int GetSize() const { return m_nSize; }
    // Number of files in the list.
    int GetCount() const { return static_cast<int>(m_arrNames.size()); }
    // The full path of entry nIndex, empty past the end.
    CString operator[](int nIndex) const;

    // Puts the file (made absolute) at the head; an entry for the same file moves there instead of
    // appearing twice; the oldest falls off when the list is full. Saved at once. A path of PATH_MAX
    // bytes or more, which no file has, is not added.
    virtual void Add(LPCTSTR lpszPathName);
    virtual void Remove(int nIndex);
    // The name shown in the menu, at most m_nMaxDisplayLength characters: the file name alone for a file
    // in lpszCurDir, else the path with "..." in place of middle folders ("/home/.../docs/a.txt"); a
    // name too long even so keeps its start and end around "...". Control characters and bytes that are
    // not UTF-8 show as escapes ("\n", "\x1B").
    BOOL GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir) const;
    // Replaces the placeholder item (or the previous entries) with "&1 name", "&2 name", ...; with an
    // empty list, the placeholder's own text, grayed.
    virtual void UpdateMenu(CCmdUI* pCmdUI);
    // Entries that cannot name a file (PATH_MAX bytes or more) and repeats are dropped.
    virtual void ReadList();
    // Stores the list as it is, all entries in one write.
    virtual void WriteList();

protected:
    // Applies change to the list as stored now (another instance may have changed it since it was
    // read), stores the result in one write and takes it as the list. When the store cannot be written,
    // the change is made to the list in memory alone.
    void StoreChange(const std::function<void(std::vector<CString>*)>& change);

    std::vector<CString> m_arrNames;
    int m_nSize;
    UINT m_nStart;
    int m_nMaxDisplayLength;
    CString m_strSectionName;
    CString m_strEntryFormat;
    CString m_strOriginal; // the placeholder item's text
};
