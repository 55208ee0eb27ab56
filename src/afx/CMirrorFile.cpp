/*
 * Directs a file's writing into a replacement that Open creates, Close commits and Abort abandons,
 * with m_hFile marking whether one is in progress.
 */
#include "afx/CMirrorFile.h"

#include <cerrno>

CMirrorFile::~CMirrorFile() {
    Abort();
}

BOOL CMirrorFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    // Reopening drops an unfinished replacement first, so its content never reaches the old file.
    Abort();
    m_nLastOsError = 0;
    BOOL bCreated =
        (nOpenFlags & modeCreate) && !(nOpenFlags & modeNoTruncate) && (nOpenFlags & 3) != modeRead;
    if (!bCreated || !m_replacement.Create(lpszFileName, 0666)) {
        return FailOpen(bCreated ? m_replacement.Error() : EINVAL, lpszFileName, pError);
    }
    // The descriptor stays the replacement's: Close and Abort give it back before the base would close it.
    m_hFile = m_replacement.Descriptor();
    m_strFileName = lpszFileName;
    return TRUE;
}

BOOL CMirrorFile::Close() {
    if (m_hFile == hFileNull) {
        return TRUE;
    }
    // Cleared before the commit, so even after a failed one a second Close returns TRUE without
    // committing again.
    m_hFile = hFileNull;
    if (!m_replacement.Commit()) {
        m_nLastOsError = m_replacement.Error();
        return FALSE;
    }
    return TRUE;
}

void CMirrorFile::Abort() {
    m_hFile = hFileNull;
    m_replacement.Abandon();
}
