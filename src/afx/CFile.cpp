/*
 * Wraps a file descriptor in an object that reports failure through return values and keeps the
 * last errno in m_nLastOsError. Open translates its flags for the system, then hands the result
 * either to Attach, which stores the descriptor, or to FailOpen, which fills the caller's
 * CFileException. That class maps an errno to a cause and, on request, to words. Read, Write and
 * Flush need an open descriptor in m_hFile; Close and Abort reset it to hFileNull and may be
 * repeated.
 */
#include "afx/CFile.h"

#include "win32/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)

int CFileException::OsErrorToException(LONG lOsError) {
    switch (lOsError) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case ENOSPC:
    case EDQUOT:
        return diskFull;
    case EIO:
        return hardIO;
    case ESPIPE:
        return badSeek;
    default:
        return genericException;
    }
}

void CFileException::Set(LONG lOsError, LPCTSTR lpszFileName) {
    m_lOsError = lOsError;
    m_cause = OsErrorToException(lOsError);
    m_strFileName = lpszFileName;
}

CString CFileException::GetErrorMessage() const {
    // The errno's text wins over the cause. FailOpen stores error 0 for a file that is not
    // regular, so that case gets its words from m_cause.
    if (m_lOsError != 0) {
        return CString(std::strerror(m_lOsError));
    }
    switch (m_cause) {
    case endOfFile:
        return CString("Unexpected end of file");
    case invalidFile:
        return CString(win32::FileErrorText(win32::ErrorNotRegularFile));
    default:
        return CString("Unknown error");
    }
}

CFile::~CFile() {
    if (m_hFile != hFileNull) {
        // A virtual call made during destruction resolves to this class's Abort, not to an
        // override.
        Abort();
    }
}

static int OpenFlagsToSystem(UINT nOpenFlags) {
    int flags = 0;
    // modeRead is 0 and cannot be tested as a bit, so the two low bits are compared as a number.
    // For example modeCreate | modeWrite (0x1001) gives O_WRONLY | O_CREAT | O_TRUNC.
    switch (nOpenFlags & 3) {
    case CFile::modeWrite:
        flags |= O_WRONLY;
        break;
    case CFile::modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (nOpenFlags & CFile::modeCreate) {
        flags |= O_CREAT;
        if (!(nOpenFlags & CFile::modeNoTruncate)) {
            flags |= O_TRUNC;
        }
    }
    return flags;
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    if (m_hFile != hFileNull) {
        Abort();
    }
    m_nLastOsError = 0;
    int error = 0;
    int hFile = win32::OpenRegularFile(lpszFileName, OpenFlagsToSystem(nOpenFlags), 0666, &error);
    if (hFile < 0) {
        return FailOpen(error, lpszFileName, pError);
    }
    Attach(hFile, lpszFileName);
    return TRUE;
}

BOOL CFile::FailOpen(int nError, LPCTSTR lpszFileName, CFileException* pError) {
    BOOL bNotRegular = nError == win32::ErrorNotRegularFile;
    m_nLastOsError = bNotRegular ? 0 : nError;
    if (pError != nullptr) {
        pError->Set(m_nLastOsError, lpszFileName);
        if (bNotRegular) {
            // Set has just derived the cause none from error 0, so this must come after it.
            pError->m_cause = CFileException::invalidFile;
        }
    }
    return FALSE;
}

void CFile::Attach(int hFile, LPCTSTR lpszFileName) {
    m_hFile = hFile;
    m_strFileName = lpszFileName;
    m_nLastOsError = 0;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
    auto* pBytes = static_cast<char*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nCount) {
        ssize_t nRead = ::read(m_hFile, pBytes + nDone, nCount - nDone);
        if (nRead < 0 && errno == EINTR) {
            continue;
        }
        if (nRead < 0) {
            // Bytes read before the error are not reported, whereas the end of the file after some
            // bytes gives a short count.
            m_nLastOsError = errno;
            return 0;
        }
        if (nRead == 0) {
            break;
        }
        nDone += static_cast<UINT>(nRead);
    }
    return nDone;
}

BOOL CFile::Write(const void* lpBuf, UINT nCount) {
    const auto* pBytes = static_cast<const char*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nCount) {
        ssize_t nWritten = ::write(m_hFile, pBytes + nDone, nCount - nDone);
        if (nWritten < 0 && errno == EINTR) {
            continue;
        }
        if (nWritten <= 0) {
            // A write that returns 0 sets no errno, so EIO is recorded instead of a stale value.
            m_nLastOsError = nWritten < 0 ? errno : EIO;
            return FALSE;
        }
        nDone += static_cast<UINT>(nWritten);
    }
    return TRUE;
}

BOOL CFile::Flush() {
    // EINVAL means the descriptor does not support syncing, which is not counted as a failure.
    if (::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS) {
        m_nLastOsError = errno;
        return FALSE;
    }
    return TRUE;
}

BOOL CFile::Close() {
    if (m_hFile == hFileNull) {
        return TRUE;
    }
    int result = ::close(m_hFile);
    // Cleared before the result is examined, so a failed close is not repeated on a number the
    // system may have reused.
    m_hFile = hFileNull;
    if (result != 0 && errno != EINTR) {
        m_nLastOsError = errno;
        return FALSE;
    }
    return TRUE;
}

void CFile::Abort() {
    if (m_hFile != hFileNull) {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
}
