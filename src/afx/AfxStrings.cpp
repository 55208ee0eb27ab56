/*
 * Finds message texts by id, fills in their markers and splits command strings in two. A lookup
 * falls back to the built-in table when the program's resources give no text, so a program can
 * replace a built-in text by defining the same id. The formatting functions load through that same
 * lookup, and an id found in neither place formats to an empty string.
 */
#include "afx/AfxStrings.h"

#include "afx/afxres.h"
#include "win32/windows.h"

namespace {

struct BuiltInString {
    UINT nID;
    LPCTSTR lpszText;
};

// The framework's own string table.
constexpr BuiltInString s_builtInStrings[] = {
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {AFX_IDS_OPENFILE, "Open"},
    {AFX_IDS_SAVEFILE, "Save As"},
    {AFX_IDS_ALLFILTER, "All Files (*)"},
    {AFX_IDS_UNTITLED, "Untitled"},
    {AFX_IDS_TOOLBAR_TITLE, "Toolbar"},
    {AFX_IDP_FAILED_TO_OPEN_DOC, "Cannot open '%1': %2."},
    {AFX_IDP_FAILED_TO_SAVE_DOC, "Cannot save '%1': %2. The file on disk was not changed."},
    {AFX_IDP_FAILED_TO_READ_DOC, "Cannot read '%1': %2."},
    {AFX_IDP_ASK_TO_SAVE, "Save changes to %1?"},
    {AFX_IDP_FAILED_TO_CREATE_DOC, "Failed to create the document window."},
};

} // namespace

BOOL AfxLoadString(UINT nID, CString& rString) {
    LPCSTR pText = nullptr;
    // With a buffer size of 0, LoadString stores a pointer to the resource's own text in pText
    // instead of copying it. That text need not end in a null, so the returned length sets its
    // end.
    int length = ::LoadString(::GetModuleHandle(nullptr), nID, reinterpret_cast<LPSTR>(&pText), 0);
    if (length > 0 && pText != nullptr) {
        rString = CString(pText, length);
        return TRUE;
    }
    for (const BuiltInString& entry : s_builtInStrings) {
        if (entry.nID == nID) {
            rString = entry.lpszText;
            return TRUE;
        }
    }
    rString.Empty();
    return FALSE;
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1) {
    AfxFormatString2(rString, nIDS, lpsz1, "");
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2) {
    CString format;
    AfxLoadString(nIDS, format);
    // One pass, so that text put in for one marker is never taken for another.
    CString result;
    for (int i = 0; i < format.GetLength(); ++i) {
        char next = format.GetAt(i + 1);
        if (format.GetAt(i) == '%' && (next == '1' || next == '2')) {
            // For "Cannot open '%1': %2." with "a%2" and "not found" this gives "Cannot open
            // 'a%2': not found."
            result += next == '1' ? lpsz1 : lpsz2;
            ++i;
        } else {
            result += format.GetAt(i);
        }
    }
    // Assigned last, so lpsz1 or lpsz2 may point into rString's old text.
    rString = result;
}

CString AfxPromptPart(const CString& strCommand) {
    int newline = strCommand.Find('\n');
    return newline < 0 ? strCommand : strCommand.Left(newline);
}

CString AfxTooltipPart(const CString& strCommand) {
    // Splits at the first newline: "Open a file\nOpen" gives the tooltip "Open", and a string
    // without a newline gives none.
    int newline = strCommand.Find('\n');
    return newline < 0 ? CString() : strCommand.Mid(newline + 1);
}
