// A file on disk, opened, read and written without exceptions: failures are answered and described.
#pragma once

#include "afx/CObject.h"
#include "afx/CString.h"

// Why a file operation failed: the framework's cause and the system's error number.
class CFileException {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    int m_cause = none;
    LONG m_lOsError = 0;
    CString m_strFileName;

    static int OsErrorToException(LONG lOsError);
    void Set(LONG lOsError, LPCTSTR lpszFileName);
    // The system's reason in words, e.g. "No such file or directory".
    CString GetErrorMessage() const;
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)

public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000
    };
    static constexpr int hFileNull = -1;

    CFile() = default;
    ~CFile() override;

    // Opens a regular file without ever blocking: a folder, FIFO, device or socket is refused (the cause
    // invalidFile, "Not a regular file", for all but a folder). On failure pError (if given) says why.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    // Takes over an open descriptor (closed by Close or the destructor).
    void Attach(int hFile, LPCTSTR lpszFileName);

    // Bytes read, 0 at the end of the file or on error (then GetLastOsError is non-zero).
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual BOOL Write(const void* lpBuf, UINT nCount);
    // Forces written data to the disk.
    virtual BOOL Flush();
    virtual BOOL Close();
    // Closes without reporting errors.
    virtual void Abort();

    int GetLastOsError() const { return m_nLastOsError; }

    int m_hFile = hFileNull;

protected:
    // Records why an open failed (an error number or win32::ErrorNotRegularFile); returns FALSE.
    BOOL FailOpen(int nError, LPCTSTR lpszFileName, CFileException* pError);

    CString m_strFileName;
    int m_nLastOsError = 0;
};
