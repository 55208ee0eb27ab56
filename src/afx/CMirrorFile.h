// A file that takes the place of another only once it is complete: what a document saves goes into a
// new file beside the old one, which Close puts in the old one's place and Abort throws away.
#pragma once

#include "afx/CFile.h"
#include "win32/AtomicFile.h"

class CMirrorFile : public CFile {
public:
    CMirrorFile() = default;
    // Abandons the new file unless Close has put it in place.
    ~CMirrorFile() override;

    // Starts the replacement of lpszFileName (always created and written; other modes are not taken).
    // A symbolic link is written through and stays a link; a file that is not a regular file, or that
    // the user may not write, is refused with pError saying why.
    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    // Flushes the new file to disk and renames it over the old one; FALSE (GetLastOsError) when that
    // failed, and the old file is then as it was.
    BOOL Close() override;
    void Abort() override;

private:
    win32::AtomicFile m_replacement;
};
