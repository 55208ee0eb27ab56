// The framework's text string: a growable array of chars that converts to a C string.
#pragma once

#include "win32/windef.h"

#include <string>

class CString {
public:
    CString() = default;
    CString(LPCTSTR lpsz);
    CString(LPCTSTR lpch, int nLength);
    CString(char ch, int nRepeat = 1);
    explicit CString(std::string text) : m_text(std::move(text)) {}

    int GetLength() const { return static_cast<int>(m_text.size()); }
    BOOL IsEmpty() const { return m_text.empty() ? TRUE : FALSE; }
    void Empty() { m_text.clear(); }
    operator LPCTSTR() const { return m_text.c_str(); }
    const std::string& Str() const { return m_text; }

    char GetAt(int nIndex) const;
    char operator[](int nIndex) const { return GetAt(nIndex); }

    CString& operator=(LPCTSTR lpsz);
    CString& operator+=(const CString& string);
    CString& operator+=(LPCTSTR lpsz);
    CString& operator+=(char ch);

    int Compare(LPCTSTR lpsz) const;
    int CompareNoCase(LPCTSTR lpsz) const;

    // Index of the first match at or after nStart, -1 when there is none.
    int Find(char ch, int nStart = 0) const;
    int ReverseFind(char ch) const;

    // Substrings; counts beyond either end are clamped.
    CString Left(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Right(int nCount) const;

    // The string with that id from the program's resources (or the framework's own); FALSE and empty
    // when there is none.
    BOOL LoadString(UINT nID);
    void Format(LPCTSTR lpszFormat, ...) __attribute__((format(printf, 2, 3)));

    // A writable buffer of at least nMinBufLength characters plus the terminator; ReleaseBuffer ends
    // the string at nNewLength, or at the first zero when nNewLength is -1.
    LPTSTR GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);

private:
    std::string m_text;
};

CString operator+(const CString& string1, const CString& string2);
CString operator+(const CString& string, LPCTSTR lpsz);

bool operator==(const CString& s1, const CString& s2);
bool operator==(const CString& s1, LPCTSTR s2);
bool operator!=(const CString& s1, const CString& s2);
