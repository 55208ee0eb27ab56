#include "afx/CRecentFileList.h"

#include "afx/CCmdUI.h"
#include "afx/CDocument.h"
#include "afx/CMenu.h"
#include "afx/CWinApp.h"

#include <algorithm>
#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nSize(std::clamp(nSize, 0, 16)), m_nStart(nStart), m_nMaxDisplayLength(nMaxDispLen),
      m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat) {}

CString CRecentFileList::operator[](int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_arrNames[static_cast<size_t>(nIndex)] : CString();
}

// FALSE for what cannot name a file: empty, or too long for the system to take.
static BOOL CanNameAFile(const CString& path) {
    return !path.IsEmpty() && path.GetLength() < PATH_MAX;
}

void CRecentFileList::Add(LPCTSTR lpszPathName) {
    if (m_nSize == 0 || lpszPathName == nullptr) {
        return;
    }
    CString fullPath = AfxFullPath(lpszPathName);
    if (!CanNameAFile(fullPath)) {
        return;
    }
    StoreChange([&](std::vector<CString>* names) {
        names->erase(std::remove(names->begin(), names->end(), fullPath), names->end());
        names->insert(names->begin(), fullPath);
    });
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex < 0 || nIndex >= GetCount()) {
        return;
    }
    CString removed = m_arrNames[static_cast<size_t>(nIndex)];
    StoreChange([&](std::vector<CString>* names) {
        names->erase(std::remove(names->begin(), names->end(), removed), names->end());
    });
}

namespace {

// The length of the valid UTF-8 sequence at text[at], 0 when there is none (a stray continuation byte,
// an overlong form, a surrogate, a code point past U+10FFFF or a cut sequence).
size_t Utf8SequenceLength(const std::string& text, size_t at) {
    auto byte = [&](size_t index) {
        return index < text.size() ? static_cast<unsigned char>(text[index]) : 0u;
    };
    unsigned lead = byte(at);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    // The second byte's range, narrower after the leads that could otherwise start a form not allowed.
    unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    for (size_t index = 1; index < length; ++index) {
        unsigned next = byte(at + index);
        if (next < (index == 1 ? low : 0x80) || next > (index == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

// A text as the menu shows it, a string for each character: valid UTF-8 as it stands; a control
// character (C0, DEL, C1) or a byte that is not valid UTF-8 as a visible escape ("\n", "\t", "\x1B").
// Widths count what is shown: one for a character, four for "\x1B".
class DisplayText {
public:
    explicit DisplayText(const std::string& text) {
        m_widthBefore.push_back(0);
        for (size_t at = 0; at < text.size();) {
            auto lead = static_cast<unsigned char>(text[at]);
            size_t length = Utf8SequenceLength(text, at);
            bool isC1 = length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
            if (length != 0 && lead >= 0x20 && lead != 0x7F && !isC1) {
                Add(text.substr(at, length), 1);
                at += length;
                continue;
            }
            for (size_t end = at + (isC1 ? 2 : 1); at < end; ++at) {
                std::string escape = Escape(static_cast<unsigned char>(text[at]));
                size_t width = escape.size();
                Add(std::move(escape), width);
            }
        }
    }

    size_t Count() const { return m_characters.size(); }
    bool IsSlash(size_t index) const { return m_characters[index] == "/"; }
    size_t Width(size_t first, size_t last) const { return m_widthBefore[last] - m_widthBefore[first]; }
    std::string Join(size_t first, size_t last) const {
        std::string text;
        for (size_t index = first; index < last; ++index) {
            text += m_characters[index];
        }
        return text;
    }

private:
    static std::string Escape(unsigned char c) {
        static const char s_digits[] = "0123456789ABCDEF";
        switch (c) {
        case '\n':
            return "\\n";
        case '\t':
            return "\\t";
        case '\r':
            return "\\r";
        default:
            return std::string("\\x") + s_digits[c >> 4] + s_digits[c & 0x0F];
        }
    }
    void Add(std::string character, size_t width) {
        m_widthBefore.push_back(m_widthBefore.back() + width);
        m_characters.push_back(std::move(character));
    }

    std::vector<std::string> m_characters;
    std::vector<size_t> m_widthBefore; // m_widthBefore[i]: the width of the first i characters
};

// Characters [first, end) within maxWidth: a longer name keeps its start and its end (where the
// extension is) around "...".
std::string ShortenName(const DisplayText& text, size_t first, size_t maxWidth) {
    size_t end = text.Count();
    if (text.Width(first, end) <= maxWidth) {
        return text.Join(first, end);
    }
    size_t room = maxWidth - 3;
    size_t headEnd = first;
    while (headEnd < end && text.Width(first, headEnd + 1) <= (room + 1) / 2) {
        ++headEnd;
    }
    size_t tailStart = end;
    while (tailStart > headEnd && text.Width(first, headEnd) + text.Width(tailStart - 1, end) <= room) {
        --tailStart;
    }
    return text.Join(first, headEnd) + "..." + text.Join(tailStart, end);
}

} // namespace

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir) const {
    strName.Empty();
    CString path = (*this)[nIndex];
    if (path.IsEmpty()) {
        return FALSE;
    }
    DisplayText text(path.Str());
    auto maxWidth = static_cast<size_t>(std::max(m_nMaxDisplayLength, 5));
    size_t count = text.Count();
    size_t nameStart = count;
    while (nameStart > 0 && !text.IsSlash(nameStart - 1)) {
        --nameStart;
    }
    std::string currentDirectory = lpszCurDir != nullptr ? lpszCurDir : "";
    if (!currentDirectory.empty() && currentDirectory.back() != '/') {
        currentDirectory += '/';
    }
    std::string folder = path.Left(path.ReverseFind('/') + 1).Str();
    if (nameStart == 0 || folder == currentDirectory) {
        strName = CString(ShortenName(text, nameStart, maxWidth));
        return TRUE;
    }
    if (text.Width(0, count) <= maxWidth) {
        strName = CString(text.Join(0, count));
        return TRUE;
    }
    // "/first/.../last folders/name": the first folder, then as many of the last ones as fit.
    size_t nameSlash = nameStart - 1;
    size_t headEnd = 1;
    while (headEnd < nameSlash && !text.IsSlash(headEnd)) {
        ++headEnd;
    }
    headEnd = headEnd < nameSlash ? headEnd + 1 : 1;
    size_t fixedWidth = text.Width(0, headEnd) + 3;
    if (fixedWidth + text.Width(nameSlash, count) > maxWidth) {
        strName = CString(ShortenName(text, nameStart, maxWidth)); // even "/.../name" is too long
        return TRUE;
    }
    size_t tailStart = nameSlash;
    for (size_t slash = nameSlash; slash > headEnd;) {
        --slash;
        if (!text.IsSlash(slash)) {
            continue;
        }
        if (fixedWidth + text.Width(slash, count) > maxWidth) {
            break;
        }
        tailStart = slash;
    }
    strName = CString(text.Join(0, headEnd) + "..." + text.Join(tailStart, count));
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

namespace {

// A hand-edited or damaged store: blanks, repeats and what is too long to name a file are skipped.
void AppendStoredName(const CString& path, std::vector<CString>* names) {
    if (CanNameAFile(path) && std::find(names->begin(), names->end(), path) == names->end()) {
        names->push_back(path);
    }
}

} // namespace

void CRecentFileList::ReadList() {
    CWinApp* pApp = AfxGetApp();
    m_arrNames.clear();
    if (pApp == nullptr) {
        return;
    }
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        AppendStoredName(pApp->GetProfileString(m_strSectionName, entry, ""), &m_arrNames);
    }
}

void CRecentFileList::WriteList() {
    std::vector<CString> names = m_arrNames;
    StoreChange([&](std::vector<CString>* stored) { *stored = names; });
}

void CRecentFileList::StoreChange(const std::function<void(std::vector<CString>*)>& change) {
    auto fit = [&](std::vector<CString>* names) {
        change(names);
        if (names->size() > static_cast<size_t>(m_nSize)) {
            names->resize(static_cast<size_t>(m_nSize));
        }
    };
    auto entryName = [&](int i) {
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        return entry;
    };
    auto isListEntry = [&](const std::string& name) {
        for (int i = 0; i < m_nSize; ++i) {
            if (entryName(i).CompareNoCase(name.c_str()) == 0) {
                return true;
            }
        }
        return false;
    };
    CWinApp* pApp = AfxGetApp();
    std::vector<CString> stored;
    // A store that cannot be written is reported by the settings layer; the list stays right in memory
    // and the next change writes it again.
    auto update = [&](SettingsEntries* entries) {
        stored.clear();
        for (int i = 0; i < m_nSize; ++i) {
            for (const auto& [name, value] : *entries) {
                if (entryName(i).CompareNoCase(name.c_str()) == 0) {
                    AppendStoredName(CString(value.c_str()), &stored);
                }
            }
        }
        fit(&stored);
        // The list's entries are written afresh; others in the section stay as they were.
        std::erase_if(*entries, [&](const auto& each) { return isListEntry(each.first); });
        for (size_t i = 0; i < stored.size(); ++i) {
            entries->emplace_back(entryName(static_cast<int>(i)).Str(), stored[i].Str());
        }
    };
    if (pApp != nullptr && pApp->UpdateProfileSection(m_strSectionName, update)) {
        m_arrNames = std::move(stored);
        return;
    }
    fit(&m_arrNames);
}
