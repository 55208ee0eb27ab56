/*
 * Keeps the text in one std::string and leaves storage and growth to it. A null C string passed to
 * construction, assignment, appending or comparison counts as empty text. The substring calls end
 * in the two-argument Mid, which does the clamping. Code that writes through GetBuffer has to call
 * ReleaseBuffer afterwards, since that brings the stored length back in line with the text.
 */
#include "afx/CString.h"

#include "afx/AfxStrings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <strings.h>

CString::CString(LPCTSTR lpsz) : m_text(lpsz != nullptr ? lpsz : "") {}

// Takes nLength chars as they are: the source needs no terminator, and zeros inside it are kept.
CString::CString(LPCTSTR lpch, int nLength) {
    if (lpch != nullptr && nLength > 0) {
        m_text.assign(lpch, static_cast<size_t>(nLength));
    }
}

CString::CString(char ch, int nRepeat) {
    if (nRepeat > 0) {
        m_text.assign(static_cast<size_t>(nRepeat), ch);
    }
}

// Answering '\0' outside the text lets callers test the first char without checking for an empty
// string.
char CString::GetAt(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetLength()) {
        return '\0';
    }
    return m_text[static_cast<size_t>(nIndex)];
}

CString& CString::operator=(LPCTSTR lpsz) {
    m_text = lpsz != nullptr ? lpsz : "";
    return *this;
}

CString& CString::operator+=(const CString& string) {
    m_text += string.m_text;
    return *this;
}

CString& CString::operator+=(LPCTSTR lpsz) {
    if (lpsz != nullptr) {
        m_text += lpsz;
    }
    return *this;
}

CString& CString::operator+=(char ch) {
    m_text += ch;
    return *this;
}

int CString::Compare(LPCTSTR lpsz) const {
    return m_text.compare(lpsz != nullptr ? lpsz : "");
}

int CString::CompareNoCase(LPCTSTR lpsz) const {
    return strcasecmp(m_text.c_str(), lpsz != nullptr ? lpsz : "");
}

int CString::Find(char ch, int nStart) const {
    if (nStart < 0 || nStart > GetLength()) {
        return -1;
    }
    size_t index = m_text.find(ch, static_cast<size_t>(nStart));
    return index == std::string::npos ? -1 : static_cast<int>(index);
}

int CString::ReverseFind(char ch) const {
    size_t index = m_text.rfind(ch);
    return index == std::string::npos ? -1 : static_cast<int>(index);
}

CString CString::Left(int nCount) const {
    return Mid(0, nCount);
}

CString CString::Mid(int nFirst) const {
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const {
    // first is clamped before count, so the second upper bound can't go negative. On 6 chars,
    // Mid(4, 10) gives first 4 and count 2; Mid(-2, 3) gives the first three chars.
    int first = std::clamp(nFirst, 0, GetLength());
    int count = std::clamp(nCount, 0, GetLength() - first);
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int nCount) const {
    int count = std::clamp(nCount, 0, GetLength());
    return Mid(GetLength() - count, count);
}

BOOL CString::LoadString(UINT nID) {
    BOOL bFound = AfxLoadString(nID, *this);
    if (!bFound) {
        Empty();
    }
    return bFound;
}

void CString::Format(LPCTSTR lpszFormat, ...) {
    va_list args;
    va_start(args, lpszFormat);
    // Measuring uses up an argument list, so it works on a copy and leaves args for the real
    // formatting.
    va_list argsForLength;
    va_copy(argsForLength, args);
    int length = std::vsnprintf(nullptr, 0, lpszFormat, argsForLength);
    va_end(argsForLength);
    if (length < 0) {
        m_text.clear();
    } else {
        m_text.resize(static_cast<size_t>(length));
        // The extra 1 is the terminator's place, which std::string keeps behind its data.
        std::vsnprintf(m_text.data(), m_text.size() + 1, lpszFormat, args);
    }
    va_end(args);
}

// Growth is filled with zeros and a longer text is not shortened. The pointer holds until the
// string is next changed.
LPTSTR CString::GetBuffer(int nMinBufLength) {
    if (nMinBufLength > GetLength()) {
        m_text.resize(static_cast<size_t>(nMinBufLength));
    }
    return m_text.data();
}

void CString::ReleaseBuffer(int nNewLength) {
    if (nNewLength < 0) {
        m_text.resize(std::char_traits<char>::length(m_text.c_str()));
    } else {
        // Taking the smaller value means that this call can shorten the text but not extend it.
        m_text.resize(static_cast<size_t>(std::min(nNewLength, GetLength())));
    }
}

CString operator+(const CString& string1, const CString& string2) {
    return CString(string1.Str() + string2.Str());
}

CString operator+(const CString& string, LPCTSTR lpsz) {
    CString result = string;
    result += lpsz;
    return result;
}

bool operator==(const CString& s1, const CString& s2) {
    return s1.Str() == s2.Str();
}
bool operator==(const CString& s1, LPCTSTR s2) {
    return s1.Compare(s2) == 0;
}
bool operator!=(const CString& s1, const CString& s2) {
    return !(s1 == s2);
}
